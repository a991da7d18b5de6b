#include "platform/media/VideoSurfaceView.h"
#include "XServer.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/WindowBufferDraw.h"
#include "tests/ui/PaintedSquare.h"
#include "tests/ui/TurningMark.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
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

namespace {

QImage pictureOf(QColor colour) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// On an X server whose window buffer is shared with it (the run below), the draws after the
// first skip the buffer's wait; anywhere else none does.
void expectDrawsUnwaitedWhereTheBufferIsShared(qint64 unwaitedBefore) {
    const qint64 unwaited = ui::WindowBufferDraw::unwaitedCount() - unwaitedBefore;
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        EXPECT_GE(unwaited, 5);
    } else {
        EXPECT_EQ(unwaited, 0);
    }
}

// Hands the view a picture as the decoder does and waits until it is shown and any repaint it
// asked for is painted.
void showPicture(media::FrameSlot &frames, const VideoSurfaceView &video, QColor colour) {
    const qint64 before = video.framesShown();
    frames.publish(pictureOf(colour));
    EXPECT_TRUE(QTest::qWaitFor([&] { return video.framesShown() > before; }, 2000));
    QTest::qWait(1);
    QCoreApplication::processEvents();
}

} // namespace

// Pictures are drawn with what lies over them without repainting it, and what lies over them
// is shown as it changes; something from outside the player over the video sends each picture
// through Qt's repaint instead.
TEST(VideoSurfaceView, DrawsEachPictureUnderWhatLiesOverItWithoutRepaintingIt) {
    QWidget window;
    window.resize(300, 300);
    QWidget player(&window);
    player.setGeometry(0, 0, 200, 100);
    auto frames = std::make_shared<media::FrameSlot>();
    auto *video = new VideoSurfaceView(frames, &player);
    video->setGeometry(0, 0, 200, 100);
    auto *button = new PaintedSquare(&player);
    button->setGeometry(10, 10, 20, 20);
    auto *bar = new PaintedSquare(&player); // the width of the video, as the player's bars
    bar->colour = Qt::darkGreen;
    bar->setGeometry(0, 80, 200, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto show = [&](QColor colour) { showPicture(*frames, *video, colour); };
    const auto onScreen = [&](QPoint at) {
        return QColor(window.screen()->grabWindow(window.winId()).toImage().pixel(at));
    };

    for (int i = 0; i < 3; ++i)
        show(Qt::blue);
    const qint64 unwaitedBefore = ui::WindowBufferDraw::unwaitedCount();
    const int paintsBefore = button->paints;
    const qint64 aloneBefore = video->framesDrawnAlone();
    for (int i = 0; i < 10; ++i)
        show(i % 2 ? Qt::yellow : Qt::blue);
    EXPECT_EQ(video->framesDrawnAlone() - aloneBefore, 10);
    EXPECT_EQ(button->paints, paintsBefore);
    EXPECT_EQ(onScreen(QPoint(15, 15)), QColor(Qt::red));
    EXPECT_EQ(onScreen(QPoint(199, 90)), QColor(Qt::darkGreen));
    EXPECT_EQ(onScreen(QPoint(100, 50)), QColor(Qt::yellow));
    expectDrawsUnwaitedWhereTheBufferIsShared(unwaitedBefore);

    button->colour = Qt::green;
    button->update();
    for (int i = 0; i < 4; ++i)
        show(Qt::blue);
    EXPECT_EQ(onScreen(QPoint(15, 15)), QColor(Qt::green));
    EXPECT_EQ(onScreen(QPoint(100, 50)), QColor(Qt::blue));
    EXPECT_LE(button->paints, paintsBefore + 3);

    // A sheet of the window's own over part of the video.
    PaintedSquare sheet(&window);
    sheet.colour = Qt::magenta;
    sheet.setGeometry(150, 50, 100, 100);
    sheet.show();
    const qint64 aloneThen = video->framesDrawnAlone();
    for (int i = 0; i < 3; ++i)
        show(Qt::yellow);
    EXPECT_EQ(video->framesDrawnAlone(), aloneThen);
    EXPECT_EQ(onScreen(QPoint(160, 60)), QColor(Qt::magenta));
    EXPECT_EQ(onScreen(QPoint(100, 50)), QColor(Qt::yellow));
}

// A mark turning on the pictures' beat elsewhere in the window goes to the screen with each
// picture, with nothing under it repainted; while it turns over the video, the video's pictures
// change what lies under it and each step goes through Qt's repaint.
TEST(VideoSurfaceView, AStepOnThePicturesBeatGoesToTheScreenWithThePicture) {
    QWidget window;
    window.resize(300, 300);
    auto *backdrop = new PaintedSquare(&window); // the chat rows under a shaking button
    backdrop->colour = Qt::white;
    backdrop->setGeometry(window.rect());
    auto frames = std::make_shared<media::FrameSlot>();
    auto *video = new VideoSurfaceView(frames, backdrop);
    video->setGeometry(0, 0, 200, 100);
    auto *mark = new TurningMark(backdrop);
    mark->setGeometry(250, 250, 24, 24);
    QObject::connect(&ui::FrameBeat::shared(), &ui::FrameBeat::beaten, mark, [mark] { mark->turn(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto show = [&](QColor colour) { showPicture(*frames, *video, colour); };
    for (int i = 0; i < 3; ++i)
        show(Qt::blue);
    const int paints = backdrop->paints;
    const qint64 alone = mark->steps.stepsDrawnAlone();
    const qint64 picturesAlone = video->framesDrawnAlone();
    const qint64 unwaitedBefore = ui::WindowBufferDraw::unwaitedCount();
    for (int i = 0; i < 10; ++i)
        show(i % 2 ? Qt::yellow : Qt::blue);
    EXPECT_EQ(video->framesDrawnAlone() - picturesAlone, 10);
    EXPECT_EQ(mark->steps.stepsDrawnAlone() - alone, 10);
    EXPECT_EQ(backdrop->paints, paints);
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(QColor(screen.pixel(100, 50)), QColor(Qt::yellow));
    EXPECT_EQ(screen.copy(mark->geometry()).convertToFormat(QImage::Format_RGB32),
              window.grab().toImage().copy(mark->geometry()).convertToFormat(QImage::Format_RGB32));
    expectDrawsUnwaitedWhereTheBufferIsShared(unwaitedBefore);

    mark->setGeometry(150, 50, 24, 24); // over the video
    show(Qt::blue);
    const qint64 aloneOver = mark->steps.stepsDrawnAlone();
    for (int i = 0; i < 3; ++i)
        show(Qt::yellow);
    EXPECT_EQ(mark->steps.stepsDrawnAlone(), aloneOver);
}

// The two tests above, run again by this program on an X server of its own: with the window's
// buffer shared with the server (pictures and steps drawn without the buffer's wait) and sent
// over the connection (every draw through the buffer's beginPaint), what the server shows is
// what was drawn.
TEST(VideoSurfaceView, OnAnXServerWithTheWindowBufferSharedOrSent) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "already on an X server";
    zorvtest::XServer x;
    ASSERT_TRUE(x.start()) << x.errors().toStdString();
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "sent");
        QProcessEnvironment env = x.environment();
        if (!shared)
            env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
        const QString failures = zorvtest::failuresOfThisProgram(
            env, "VideoSurfaceView.DrawsEachPicture*:VideoSurfaceView.AStepOnThePictures*");
        EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
    }
}
