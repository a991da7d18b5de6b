// What the screen shows of a playing room while it moves: filmed walks found the video at the
// wrong size for a few pictures while the room shrank into the small window or grew back, stale
// pixels beside the small window's video, and a black column at the video's right edge. The
// screen's own pixels (the X server's, or the offscreen window's buffer) are read back and set
// against Qt's own paint of the window; the tests run again on an X server of their own at twice
// the pixels a point and with the straight drawing off.

#include "RoomScreenFixture.h"
#include "XServer.h"

#include "platform/media/VideoSurfaceView.h"
#include "platform/ui/views/StraightDrawing.h"

#include <QScreen>

using namespace roomtest;

namespace {

class RoomDrawing : public RoomScreen {
protected:
    // Room 10001 playing in the phone window.
    ZVLivingRoomViewController *openPlaying() {
        ZVLivingRoomViewController *room = open(QStringLiteral("10001"));
        if (!room)
            return nullptr;
        QVPlayerView *player = room->playerView();
        const bool playing = QTest::qWaitFor(
            [&] {
                return player->state() == QVPlayerView::StatePlaying && video(room) &&
                       shownPictures(room) > 3;
            },
            15000);
        animateFor(0.6);
        return playing ? room : nullptr;
    }
    static VideoSurfaceView *video(ZVLivingRoomViewController *room) {
        return room->playerView()->findChild<VideoSurfaceView *>();
    }
    static qint64 shownPictures(ZVLivingRoomViewController *room) {
        VideoSurfaceView *v = video(room);
        return v ? v->framesShown() : 0;
    }
    // Lets `n` more pictures come.
    static void pictures(ZVLivingRoomViewController *room, int n) {
        const qint64 until = shownPictures(room) + n;
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownPictures(room) >= until; }, 5000));
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }
    static QWidget *top() { return ui::Screen::mainScreen().window(); }
    // The window as the screen shows it, and as Qt paints it, in device pixels.
    static QImage onScreen() {
        return top()->screen()->grabWindow(top()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QImage byQt() { return top()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Where two pictures of the window differ (device pixels): nothing when they are the same.
    static QRect differing(const QImage &a, const QImage &b) {
        if (a.size() != b.size())
            return a.rect() | b.rect();
        QRect where;
        for (int y = 0; y < a.height(); ++y) {
            const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                if (la[x] != lb[x])
                    where |= QRect(x, y, 1, 1);
        }
        return where;
    }
    // The finger dragging the video by `by` (points) from `from` (the room's coordinates).
    void drag(ZVLivingRoomViewController *room, QPoint from, QPoint by) {
        QWindow *window = top()->windowHandle();
        const QPoint start = top()->mapFromGlobal(room->view()->mapToGlobal(from));
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int i = 1; i <= 10; ++i) {
            clock->advance(0.016);
            QTest::mouseMove(window, start + by * i / 10);
            QTest::qWait(5);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + by);
    }
    // The room's moves in steps of a twentieth of a second, as a film of the screen sees them.
    template <typename Check> void film(double seconds, const Check &check) {
        for (double t = 0; t <= seconds + 0.1; t += 0.05) {
            clock->advance(0.05);
            QTest::qWait(20);
            check();
        }
    }
};

} // namespace

// The room sliding into the small window (as the anchor page pushes in) and back (a tap on the
// window): the video fills its player at every frame, never at its new size inside the old one
// or at the old inside the new.
TEST_F(RoomDrawing, TheVideoFillsItsPlayerAtEveryFrameOfTheRoomsMoves) {
    ZVLivingRoomViewController *room = openPlaying();
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    VideoSurfaceView *v = video(room);
    const auto fills = [&] { EXPECT_EQ(v->geometry(), player->rect()) << player->width(); };
    presenter().moveToWindowModeWithCompletionBlock({});
    film(ZVDraggableManager::kProgrammaticMoveSeconds, fills);
    EXPECT_EQ(player->size(), QSize(182, 99));
    presenter().moveToFullModeWithCompletionBlock({});
    film(ZVDraggableManager::kProgrammaticMoveSeconds, fills);
    EXPECT_EQ(player->width(), 375);
}

// Once the room has moved, the screen shows what Qt paints: beside the small window's video the
// screen beneath the room, not pixels left from the room's earlier frames; and, back at full size,
// the picture to the last column of the video (no column left black for the picture's even width,
// or for a 16:9 picture in the 375 x 210 player).
TEST_F(RoomDrawing, TheScreenShowsWhatQtPaintsOnceTheRoomHasMoved) {
    ZVLivingRoomViewController *room = openPlaying();
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    const auto lastColumnShowsThePicture = [&] {
        pictures(room, 3);
        const QImage shown = onScreen();
        const qreal dpr = top()->devicePixelRatioF();
        const QRect video = QRect(player->mapTo(top(), QPoint()), player->size());
        const int right = int((video.right() + 1) * dpr) - 1;
        int black = 0;
        for (int y = int(video.top() * dpr) + 4; y < int((video.bottom() + 1) * dpr) - 4; ++y)
            black += QColor(shown.pixel(right, y)) == QColor(Qt::black) &&
                     QColor(shown.pixel(right - 2, y)) != QColor(Qt::black);
        EXPECT_EQ(black, 0) << "rows black at the last column beside the picture";
    };
    lastColumnShowsThePicture();

    const auto sameAsQt = [&](const char *where) {
        // The picture held still and the bars' fades over, so that the two can be set side by
        // side.
        player->pause();
        animateFor(1.0);
        // Qt's passes for the pause may still be on their way; stale pixels never go.
        QImage shown;
        QImage painted;
        QRect differs;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                shown = onScreen();
                painted = byQt();
                differs = differing(shown, painted);
                return differs.isEmpty();
            },
            2000));
        EXPECT_TRUE(differs.isEmpty()) << where << ": differs at " << differs.x() << "," << differs.y() << " "
                                       << differs.width() << "x" << differs.height();
        if (!differs.isEmpty() && qEnvironmentVariableIsSet("ZORV_SCREENSHOT_DIR")) {
            shown.save(qEnvironmentVariable("ZORV_SCREENSHOT_DIR") + "/drawing-shown.png");
            painted.save(qEnvironmentVariable("ZORV_SCREENSHOT_DIR") + "/drawing-painted.png");
        }
        player->play();
    };
    // Dragged down into the small window, its video shown beside what lay under the room.
    drag(room, QPoint(200, 100), QPoint(0, 300));
    animateFor(ZVDraggableManager::kPanEndSeconds + 0.1);
    ASSERT_TRUE(presenter().isSmall());
    pictures(room, 3);
    sameAsQt("the small window");
    presenter().moveToFullModeWithCompletionBlock({});
    animateFor(ZVDraggableManager::kProgrammaticMoveSeconds + 0.1);
    lastColumnShowsThePicture();
    sameAsQt("back at full size");
}

// The two above on an X server of this program's own, at one and two pixels a point, with the
// straight drawing on and off.
TEST(RoomDrawingOnX, AtOneAndTwoPixelsAPointDrawnStraightOrThroughQt) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "already on an X server";
    zorvtest::XServer x(QSize(1280, 1440)); // the phone window at two pixels a point is 1334 high
    ASSERT_TRUE(x.start()) << x.errors().toStdString();
    for (const char *scale : {"1", "2"}) {
        for (const bool drawStraight : {true, false}) {
            SCOPED_TRACE(scale);
            SCOPED_TRACE(drawStraight ? "straight" : "through Qt");
            QProcessEnvironment env = x.environment();
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
            if (!drawStraight)
                env.insert(QStringLiteral("ZORV_DRAW_THROUGH_QT"), QStringLiteral("1"));
            const QString failures = zorvtest::failuresOfThisProgram(env, QStringLiteral("RoomDrawing.*"));
            EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
        }
    }
}
