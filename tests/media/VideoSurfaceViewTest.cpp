#include "platform/media/VideoSurfaceView.h"

#include <QTest>

#include <gtest/gtest.h>

// The picture is shown whole, centred, with its proportions kept; never cropped or stretched.
TEST(VideoSurfaceView, FitsThePictureInsideItsBoundsWithBlackBars) {
    auto frames = std::make_shared<media::FrameSlot>();
    VideoSurfaceView view(frames);
    QImage red(160, 90, QImage::Format_RGB32);
    red.fill(Qt::red);
    frames->publish(red); // wakes the view through the event loop, as the decoder thread does
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.framesShown() == 1; }, 2000));

    const struct {
        QSize bounds;
        QPoint bar;     // inside a black bar
        QPoint picture; // inside the picture
    } cases[] = {
        {QSize(300, 300), QPoint(150, 20), QPoint(150, 150)}, // taller: bars above and below
        {QSize(400, 100), QPoint(20, 50), QPoint(200, 50)},   // wider: bars left and right
        {QSize(375, 211), QPoint(-1, -1), QPoint(2, 2)},      // same shape: no bars
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bounds.width());
        view.resize(c.bounds);
        const QImage shot = view.grab().toImage();
        if (c.bar.x() >= 0) {
            EXPECT_EQ(QColor(shot.pixel(c.bar)), QColor(Qt::black));
        }
        EXPECT_EQ(QColor(shot.pixel(c.picture)), QColor(Qt::red));
    }
}
