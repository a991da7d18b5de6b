#include "platform/media/VideoSurfaceView.h"
#include "XServer.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/StraightDrawing.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WindowBufferDraw.h"
#include "tests/ui/PaintedSquare.h"
#include "tests/ui/PhasedMark.h"
#include "tests/ui/TurningMark.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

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

// With the straight drawing on, on an X server whose window buffer is shared with it (the run
// below), the draws after the first skip the buffer's wait; anywhere else none does.
void expectDrawsUnwaitedWhereTheBufferIsShared(qint64 unwaitedBefore) {
    const qint64 unwaited = ui::WindowBufferDraw::unwaitedCount() - unwaitedBefore;
    if (ui::StraightDrawing::isOn() && QGuiApplication::platformName() == QLatin1String("xcb") &&
        !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        EXPECT_GE(unwaited, 5);
    } else {
        EXPECT_EQ(unwaited, 0);
    }
}

// `n` when the straight drawing is on, none when everything is painted through Qt.
qint64 straight(qint64 n) {
    return ui::StraightDrawing::isOn() ? n : 0;
}

QImage onScreen(QWidget &window, const QRect &part) {
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .copy(part)
        .convertToFormat(QImage::Format_RGB32);
}

// What Qt's own repaint shows there.
QImage byQt(QWidget &window, const QRect &part) {
    return window.grab().toImage().copy(part).convertToFormat(QImage::Format_RGB32);
}

// A window with a player: its video, and whatever a test lays over it in `player`.
struct PlayerWindow {
    PlayerWindow(QSize windowSize, QRect playerPlace) {
        window.resize(windowSize);
        player.setGeometry(playerPlace);
        video = new VideoSurfaceView(frames, &player);
        video->setGeometry(player.rect());
    }
    QWidget window;
    QWidget player{&window};
    std::shared_ptr<media::FrameSlot> frames = std::make_shared<media::FrameSlot>();
    VideoSurfaceView *video;
};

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
    PlayerWindow p(QSize(300, 300), QRect(0, 0, 200, 100));
    QWidget &window = p.window, &player = p.player;
    VideoSurfaceView *video = p.video;
    const auto &frames = p.frames;
    auto *button = new PaintedSquare(&player);
    button->setGeometry(10, 10, 20, 20);
    auto *bar = new PaintedSquare(&player); // the width of the video, as the player's bars
    bar->colour = Qt::darkGreen;
    bar->setGeometry(0, 80, 200, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto show = [&](QColor colour) { showPicture(*frames, *video, colour); };
    const auto onScreenAt = [&](QPoint at) {
        return QColor(onScreen(window, QRect(at, QSize(1, 1))).pixel(0, 0));
    };

    for (int i = 0; i < 3; ++i)
        show(Qt::blue);
    const qint64 unwaitedBefore = ui::WindowBufferDraw::unwaitedCount();
    const int paintsBefore = button->paints;
    const qint64 aloneBefore = video->framesDrawnAlone();
    const qint64 copiedBefore = ui::StraightDrawing::counts().copied;
    for (int i = 0; i < 10; ++i)
        show(i % 2 ? Qt::yellow : Qt::blue);
    EXPECT_EQ(video->framesDrawnAlone() - aloneBefore, straight(10));
    // A picture of the view's size under a cover with nothing moving in it: copied, no painter.
    EXPECT_EQ(ui::StraightDrawing::counts().copied - copiedBefore, straight(10));
    if (ui::StraightDrawing::isOn()) {
        EXPECT_EQ(button->paints, paintsBefore);
    }
    EXPECT_EQ(onScreenAt(QPoint(15, 15)), QColor(Qt::red));
    EXPECT_EQ(onScreenAt(QPoint(199, 90)), QColor(Qt::darkGreen));
    EXPECT_EQ(onScreenAt(QPoint(100, 50)), QColor(Qt::yellow));
    expectDrawsUnwaitedWhereTheBufferIsShared(unwaitedBefore);

    button->colour = Qt::green;
    button->update();
    const int paintsThen = button->paints;
    for (int i = 0; i < 4; ++i)
        show(Qt::blue);
    EXPECT_EQ(onScreenAt(QPoint(15, 15)), QColor(Qt::green));
    EXPECT_EQ(onScreenAt(QPoint(100, 50)), QColor(Qt::blue));
    if (ui::StraightDrawing::isOn()) {
        EXPECT_LE(button->paints, paintsThen + 3);
    }

    // A sheet of the window's own over part of the video.
    PaintedSquare sheet(&window);
    sheet.colour = Qt::magenta;
    sheet.setGeometry(150, 50, 100, 100);
    sheet.show();
    const qint64 aloneThen = video->framesDrawnAlone();
    for (int i = 0; i < 3; ++i)
        show(Qt::yellow);
    EXPECT_EQ(video->framesDrawnAlone(), aloneThen);
    EXPECT_EQ(onScreenAt(QPoint(160, 60)), QColor(Qt::magenta));
    EXPECT_EQ(onScreenAt(QPoint(100, 50)), QColor(Qt::yellow));
}

namespace {

// A picture with every level of each colour in it, so that a cover blended over it meets them all.
QImage gradientPicture(QSize size, int shift) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 5 + shift) & 0xff, (y * 3 + shift) & 0xff, (x + y + shift) & 0xff);
    }
    return image;
}

// What lies over a video with soft edges: see-through fills and antialiased shapes and text.
class SoftCover : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int alpha = 1; alpha < 256; alpha += 36) { // every kind of coverage, faint to whole
            p.setBrush(QColor(255, 255, 255, alpha));
            p.drawEllipse(QRectF(alpha / 4.0 + 0.3, 2.5, 11.4, 11.4));
        }
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(QRectF(2.5, 18.5, width() - 5, 24), 8, 8);
        p.setPen(QColor(255, 200, 0, 220));
        p.drawText(QRectF(8, 18, width() - 16, 24), Qt::AlignVCenter, QStringLiteral("弹幕 Ag 01"));
    }
};

// `picture` with what lies over it (the video's siblings in the player) painted on its own over
// nothing and laid over it.
QImage withCoverLaidOver(const QImage &picture, const std::vector<QWidget *> &cover) {
    QImage layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(picture.devicePixelRatio());
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        for (QWidget *w : cover)
            w->render(&painter, w->pos(), QRegion(w->rect()), QWidget::DrawChildren);
    }
    QImage composed = picture.convertToFormat(QImage::Format_RGB32);
    QPainter(&composed).drawImage(QPointF(), layer);
    return composed.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A cover with soft edges over the video is blended over each picture copied into the window as
// Qt's painter blends the cover's kept picture, to the bit (also at two pixels a point: the run on
// an X server below).
TEST(VideoSurfaceView, ACoverWithSoftEdgesIsBlendedOverEachPictureAsQtPaintsIt) {
    PlayerWindow p(QSize(240, 160), QRect(10, 10, 200, 100));
    auto *cover = new SoftCover(&p.player);
    cover->setGeometry(30, 20, 110, 50);
    p.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    const qreal dpr = p.video->devicePixelRatioF();
    const QSize pixels = (QSizeF(p.video->size()) * dpr).toSize();
    QImage picture;
    const auto show = [&](int shift) {
        const qint64 before = p.video->framesShown();
        picture = gradientPicture(pixels, shift);
        picture.setDevicePixelRatio(dpr);
        p.frames->publish(picture);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.video->framesShown() > before; }, 2000));
        QTest::qWait(1);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 3; ++i)
        show(i);
    const qint64 copied = ui::StraightDrawing::counts().copied;
    for (int i = 0; i < 5; ++i)
        show(40 * i);
    EXPECT_EQ(ui::StraightDrawing::counts().copied - copied, straight(5));

    const QRect video(p.player.pos() * dpr, pixels);
    const QImage shown = onScreen(p.window, video);
    if (!ui::StraightDrawing::isOn()) {
        EXPECT_EQ(shown, byQt(p.window, video));
        return;
    }
    EXPECT_EQ(shown, withCoverLaidOver(picture, {cover}));
}

namespace {

// Pictures of a view's size published as the decoder publishes them, from a thread of their own,
// some 100 a second: each a gradient shifted by `shift`.
class Feeder {
public:
    Feeder(media::FrameSlot &frames, QSize pixels, qreal dpr)
        : m_frames(frames), m_pixels(pixels), m_dpr(dpr) {}
    ~Feeder() { stop(); }
    void start() {
        stop();
        m_done = false;
        m_thread = std::thread([this] {
            while (!m_done.load()) {
                QImage picture = gradientPicture(m_pixels, shift.load());
                picture.setDevicePixelRatio(m_dpr);
                m_frames.publish(std::move(picture));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void stop() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<int> shift{0};

private:
    media::FrameSlot &m_frames;
    const QSize m_pixels;
    const qreal m_dpr;
    std::atomic<bool> m_done{true};
    std::thread m_thread;
};

} // namespace

// Once a run of pictures went as copies, the pictures go to the screen from the decoder's thread
// with the cover blended over them as Qt paints it, the main thread drawing none, and a mover
// elsewhere whose looks follow the time steps with them. Whatever may change what lies over or
// under the video takes them back before it shows, and Qt's own buffer then holds the newest
// picture; a change elsewhere in the window leaves them be; pictures that stop give them back.
TEST(VideoSurfaceView, PicturesGoFromTheDecodersThreadUntilWhatLiesOverThemMayChange) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the pictures go to an X server's window from the decoder's thread";
    PlayerWindow p(QSize(300, 300), QRect(10, 10, 200, 100));
    auto *cover = new SoftCover(&p.player);
    cover->setGeometry(30, 20, 110, 50);
    auto *button = new PaintedSquare(&p.player);
    button->setGeometry(170, 10, 20, 20);
    auto *aside = new PaintedSquare(&p.window); // a chat line below the player
    aside->colour = Qt::gray;
    aside->setGeometry(0, 200, 100, 30);
    auto *phased = new PhasedMark(&p.window); // the reward's shake, over a still part of the window
    phased->setGeometry(250, 250, 24, 24);
    auto *sheet = new PaintedSquare(&p.window);
    sheet->colour = Qt::magenta;
    sheet->setGeometry(150, 50, 100, 100);
    sheet->hide();
    p.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    const qreal dpr = p.video->devicePixelRatioF();
    const QSize pixels = (QSizeF(p.video->size()) * dpr).toSize();
    const QRect video(p.player.pos() * dpr, pixels);
    const auto at = [&](QPoint point) {
        return QColor(onScreen(p.window, QRect(point * dpr, QSize(1, 1))).pixel(0, 0));
    };
    const auto settle = [] {
        QTest::qWait(20);
        QCoreApplication::processEvents();
    };
    ui::FrameBeat &beat = ui::FrameBeat::shared();
    beat.addMover(phased, [phased] { phased->step(); });
    ui::StepWorker &worker = ui::StepWorker::shared();
    Feeder feeder(*p.frames, pixels, dpr);
    const auto handedOver = [&] {
        const qint64 put = ui::StraightDrawing::picturesByWorker();
        return QTest::qWaitFor(
            [&] { return worker.running() && ui::StraightDrawing::picturesByWorker() > put; }, 8000);
    };
    feeder.start();
    if (!ui::StraightDrawing::isOn() || qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        // Painted through Qt, or a window buffer sent over the connection: every picture is the
        // main thread's.
        const qint64 shown = p.video->framesShown();
        const qint64 put = ui::StraightDrawing::picturesByWorker();
        QTest::qWait(600);
        EXPECT_GE(p.video->framesShown() - shown, 25);
        EXPECT_EQ(ui::StraightDrawing::picturesByWorker(), put);
        EXPECT_FALSE(worker.running());
        beat.removeMover(phased);
        return;
    }
    ASSERT_TRUE(handedOver());

    const qint64 drawnByMain = p.video->framesDrawnAlone();
    const qint64 shown = p.video->framesShown();
    const int mainSteps = phased->mainSteps;
    const qint64 stepsPut = ui::StepWorker::steps();
    QTest::qWait(300);
    EXPECT_TRUE(worker.running());
    EXPECT_EQ(p.video->framesDrawnAlone(), drawnByMain) << "no picture drawn by the main thread";
    EXPECT_GE(p.video->framesShown() - shown, 5);
    EXPECT_EQ(phased->mainSteps, mainSteps) << "the mover stepped off the main thread";
    EXPECT_GE(ui::StepWorker::steps() - stepsPut, 2);

    // The newest picture with the cover blended over it to the bit as the copies on the main
    // thread blend it; taken back, Qt's repaint shows the newest picture too, not the last the
    // view drew itself.
    feeder.shift = 77;
    QTest::qWait(100);
    feeder.stop();
    ASSERT_TRUE(worker.running());
    QImage newest = gradientPicture(pixels, 77);
    newest.setDevicePixelRatio(dpr);
    EXPECT_EQ(onScreen(p.window, video), withCoverLaidOver(newest, {cover, button}));
    cover->repaint();
    EXPECT_FALSE(worker.running()) << "taken back at once";
    settle();
    EXPECT_EQ(onScreen(p.window, video), byQt(p.window, video));
    EXPECT_EQ(p.video->currentFrame(), newest);

    struct Row {
        const char *what;
        std::function<void()> make, undo;
    };
    const std::vector<Row> overTheVideo{
        {"a sheet shown over it", [&] { sheet->show(); }, [&] { sheet->hide(); }},
        {"a button over it painted anew",
         [&] {
             button->colour = button->colour == Qt::red ? Qt::green : Qt::red;
             button->repaint();
         },
         [] {}},
        {"the video resized", [&] { p.video->resize(200, 90); }, [&] { p.video->resize(200, 100); }},
        {"a picture's beat", [&] { beat.beat(); }, [] {}},
        {"the mover's looks forgotten", [&] { phased->steps.forgetLooks(); }, [] {}},
    };
    feeder.start();
    ASSERT_TRUE(handedOver());
    aside->move(0, 210);
    aside->colour = Qt::darkGray;
    aside->repaint();
    aside->hide();
    aside->show();
    settle();
    EXPECT_TRUE(worker.running()) << "a change elsewhere leaves the pictures where they go";
    EXPECT_EQ(at(QPoint(5, 215)), QColor(Qt::darkGray));

    feeder.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.running(); }, 2000)) << "given back";
    const int stepsThen = phased->mainSteps;
    EXPECT_TRUE(QTest::qWaitFor([&] { return phased->mainSteps > stepsThen; }, 2000))
        << "the mover back on the clock";

    feeder.start();
    for (const Row &row : overTheVideo) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(handedOver());
        row.make();
        EXPECT_FALSE(worker.running()) << "taken back at once";
        settle();
        if (sheet->isVisible()) {
            EXPECT_EQ(at(QPoint(160, 60)), QColor(Qt::magenta));
        }
        EXPECT_EQ(at(button->mapTo(&p.window, QPoint(5, 5))), button->colour);
        row.undo();
    }

    beat.removeMover(phased);
}

// A mark turning on the pictures' beat elsewhere in the window goes to the screen with each
// picture, with nothing under it repainted; turning over the video, it is drawn with each picture
// in its place.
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
    EXPECT_EQ(video->framesDrawnAlone() - picturesAlone, straight(10));
    EXPECT_EQ(mark->steps.stepsDrawnAlone() - alone, straight(10));
    if (ui::StraightDrawing::isOn()) {
        EXPECT_EQ(backdrop->paints, paints);
    }
    EXPECT_EQ(QColor(onScreen(window, window.rect()).pixel(100, 50)), QColor(Qt::yellow));
    EXPECT_EQ(onScreen(window, mark->geometry()), byQt(window, mark->geometry()));
    expectDrawsUnwaitedWhereTheBufferIsShared(unwaitedBefore);

    mark->setGeometry(150, 50, 24, 24); // over the video
    show(Qt::blue);
    show(Qt::blue);
    const qint64 aloneOver = mark->steps.stepsDrawnAlone();
    const qint64 picturesOver = video->framesDrawnAlone();
    for (int i = 0; i < 3; ++i)
        show(Qt::yellow);
    EXPECT_EQ(mark->steps.stepsDrawnAlone() - aloneOver, straight(3));
    EXPECT_EQ(video->framesDrawnAlone() - picturesOver, straight(3));
    EXPECT_EQ(onScreen(window, video->geometry()), byQt(window, video->geometry()));
}

// What moves on its own over the video (a turning icon, flying comments) is drawn straight in its
// place among what lies over the video, as Qt stacks it: over what is under it, under what is over
// it, with the pictures while they come and by itself over a still picture.
TEST(VideoSurfaceView, WhatMovesOverThePictureIsDrawnInItsPlaceAmongWhatLiesOverIt) {
    ManualClock clock;
    PlayerWindow p(QSize(300, 200), QRect(0, 0, 300, 200));
    QWidget &window = p.window, &player = p.player;
    VideoSurfaceView *video = p.video;
    const auto &frames = p.frames;
    auto *overlay = new QWidget(&player); // the player's bars and buttons, over the video
    overlay->setGeometry(player.rect());
    auto *under = new PaintedSquare(overlay); // a bar under the mark
    under->colour = QColor(0, 128, 0);
    under->setGeometry(0, 40, 300, 40);
    auto *mark = new TurningMark(overlay);
    mark->setGeometry(100, 50, 24, 24);
    auto *over = new PaintedSquare(overlay); // a button over half of it
    over->colour = QColor(200, 0, 0);
    over->setGeometry(112, 40, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // It turns on each picture's beat, and by itself (a step) while they stop.
    QObject::connect(&ui::FrameBeat::shared(), &ui::FrameBeat::beaten, mark, [mark] { mark->turn(); });
    const auto show = [&](QColor colour) {
        clock.advance(0.04);
        showPicture(*frames, *video, colour);
    };
    for (int i = 0; i < 3; ++i)
        show(Qt::blue);
    const auto unrepainted = [&](int paints) {
        if (ui::StraightDrawing::isOn()) {
            EXPECT_EQ(under->paints + over->paints, paints) << "repainted under or over the mark";
        }
    };
    int paints = under->paints + over->paints;
    const qint64 alone = mark->steps.stepsDrawnAlone();
    for (int i = 0; i < 6; ++i)
        show(i % 2 ? Qt::yellow : Qt::blue);
    EXPECT_EQ(mark->steps.stepsDrawnAlone() - alone, straight(6));
    unrepainted(paints);
    EXPECT_EQ(onScreen(window, player.geometry()), byQt(window, player.geometry()));
    show(Qt::blue); // after the grab, which painted them all again

    // The pictures stop: the steps are drawn over the still picture.
    QObject::disconnect(&ui::FrameBeat::shared(), &ui::FrameBeat::beaten, mark, nullptr);
    paints = under->paints + over->paints;
    const qint64 still = mark->steps.stepsDrawnAlone();
    for (int i = 0; i < 4; ++i) {
        mark->turn();
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(mark->steps.stepsDrawnAlone() - still, straight(4));
    unrepainted(paints);
    EXPECT_EQ(onScreen(window, player.geometry()), byQt(window, player.geometry()));
}

// Something faded out all the way over the video (the landscape reward while the bars are hidden,
// its shaking button inside) paints nothing there: the pictures still go straight, and once it
// fades in it shows over them as Qt paints it.
TEST(VideoSurfaceView, AFadedOutOverlayWithAMoverInsideLeavesThePicturesStraight) {
    PlayerWindow p(QSize(300, 200), QRect(0, 0, 300, 200));
    QWidget &window = p.window, &player = p.player;
    VideoSurfaceView *video = p.video;
    auto *overlay = new QWidget(&player);
    overlay->setGeometry(player.rect());
    auto *bar = new PaintedSquare(overlay);
    bar->colour = Qt::darkGreen;
    bar->setGeometry(0, 170, 300, 30);
    auto *reward = new PaintedSquare(overlay);
    reward->setGeometry(220, 100, 60, 60);
    auto *shake = new TurningMark(reward);
    shake->setGeometry(18, 18, 24, 24);
    ui::setAlpha(reward, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto show = [&](QColor colour) { showPicture(*p.frames, *video, colour); };
    for (int i = 0; i < 3; ++i)
        show(Qt::blue);
    const qint64 alone = video->framesDrawnAlone();
    for (int i = 0; i < 6; ++i)
        show(i % 2 ? Qt::yellow : Qt::blue);
    EXPECT_EQ(video->framesDrawnAlone() - alone, straight(6));
    EXPECT_EQ(onScreen(window, player.geometry()), byQt(window, player.geometry()));
    EXPECT_EQ(QColor(onScreen(window, QRect(225, 105, 1, 1)).pixel(0, 0)), QColor(Qt::yellow));

    ui::setAlpha(reward, 1);
    for (int i = 0; i < 4; ++i) {
        shake->turn();
        show(i % 2 ? Qt::yellow : Qt::blue);
    }
    EXPECT_EQ(onScreen(window, player.geometry()), byQt(window, player.geometry()));
    EXPECT_EQ(QColor(onScreen(window, QRect(225, 105, 1, 1)).pixel(0, 0)), QColor(Qt::red));
}

// A picture that comes after the video moved or was resized, before Qt painted it there, goes with
// Qt's repaint: drawn straight, it would show at a place where the window still shows the old
// layout around it (a small picture in the corner of a large black one, a full picture cut by a
// still small window).
TEST(VideoSurfaceView, APictureBeforeQtPaintedTheNewLayoutGoesWithQtsRepaint) {
    QWidget window;
    window.resize(300, 300);
    auto *room = new PaintedSquare(&window);
    room->colour = Qt::white;
    room->setGeometry(0, 0, 300, 300);
    auto frames = std::make_shared<media::FrameSlot>();
    auto *video = new VideoSurfaceView(frames, room);
    video->setGeometry(0, 0, 300, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 3; ++i)
        showPicture(*frames, *video, Qt::blue);

    struct Move {
        const char *what;
        QRect room, video;
    } moves[] = {
        {"the video shrinks", QRect(0, 0, 300, 300), QRect(0, 0, 150, 75)},
        {"the room moves", QRect(100, 150, 300, 300), QRect(0, 0, 150, 75)},
        {"both grow back", QRect(0, 0, 300, 300), QRect(0, 0, 300, 150)},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.what);
        room->setGeometry(m.room);
        video->setGeometry(m.video);
        // The picture's wake comes before Qt's repaint of the new layout.
        const qint64 alone = video->framesDrawnAlone();
        frames->publish(pictureOf(Qt::yellow));
        QCoreApplication::sendPostedEvents(video, QEvent::MetaCall);
        EXPECT_EQ(video->framesDrawnAlone(), alone) << "drawn straight where Qt had not painted it";
        QTest::qWait(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(onScreen(window, window.rect()), byQt(window, window.rect()));
        showPicture(*frames, *video, Qt::blue);
        showPicture(*frames, *video, Qt::blue);
        EXPECT_EQ(video->framesDrawnAlone(), alone + straight(2)) << "straight again once Qt painted it";
    }
}

// A window with a widget drawn through OpenGL in it (a web view) is composed by Qt from textures,
// and a picture written into its buffer would show only with Qt's next pass: there every picture
// goes through Qt's repaint.
TEST(VideoSurfaceView, InAWindowQtComposesThroughOpenGLPicturesGoThroughQtsRepaint) {
    if (!QOpenGLContext().create())
        GTEST_SKIP() << "no OpenGL on this platform";
    PlayerWindow w(QSize(300, 200), QRect(0, 0, 300, 150));
    auto *texture = new QOpenGLWidget(&w.window);
    texture->setGeometry(0, 170, 20, 20);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_NE(w.window.windowHandle()->surfaceType(), QSurface::RasterSurface);
    using Fallback = ui::StraightDrawing::Fallback;
    const qint64 unsupported = ui::StraightDrawing::counts().fallbacks[int(Fallback::Unsupported)];
    const qint64 alone = w.video->framesDrawnAlone();
    for (const QColor colour : {Qt::blue, Qt::yellow, Qt::blue, Qt::yellow})
        showPicture(*w.frames, *w.video, colour);
    EXPECT_EQ(w.video->framesDrawnAlone(), alone);
    EXPECT_EQ(ui::StraightDrawing::counts().fallbacks[int(Fallback::Unsupported)] - unsupported, straight(4));
    EXPECT_EQ(onScreen(w.window, w.player.geometry()), byQt(w.window, w.player.geometry()));
}

// The pixel tests above, run again by this program on an X server of its own: with the window's
// buffer shared with the server (pictures and steps drawn without the buffer's wait) and sent over
// the connection (every draw through the buffer's beginPaint), the straight drawing on and off:
// what the server shows is what Qt paints.
TEST(VideoSurfaceView, OnAnXServerWithTheWindowBufferSharedOrSentAndTheStraightDrawingOnOrOff) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "already on an X server";
    zorvtest::XServer x;
    ASSERT_TRUE(x.start()) << x.errors().toStdString();
    for (const bool shared : {true, false}) {
        for (const bool drawStraight : {true, false}) {
            SCOPED_TRACE(shared ? "shared" : "sent");
            SCOPED_TRACE(drawStraight ? "straight" : "through Qt");
            QProcessEnvironment env = x.environment();
            if (!shared)
                env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
            if (!drawStraight)
                env.insert(QStringLiteral("ZORV_DRAW_THROUGH_QT"), QStringLiteral("1"));
            const QString failures = zorvtest::failuresOfThisProgram(
                env, "VideoSurfaceView.Draws*:VideoSurfaceView.AStep*:VideoSurfaceView.WhatMoves*:"
                     "VideoSurfaceView.APicture*:VideoSurfaceView.InAWindow*:VideoSurfaceView.ACover*:"
                     "VideoSurfaceView.PicturesGo*");
            EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
        }
    }
    QProcessEnvironment twice = x.environment();
    twice.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const QString failures =
        zorvtest::failuresOfThisProgram(twice, "VideoSurfaceView.ACover*:VideoSurfaceView.PicturesGo*");
    EXPECT_TRUE(failures.isEmpty()) << "at two pixels a point: " << failures.toStdString();
}
