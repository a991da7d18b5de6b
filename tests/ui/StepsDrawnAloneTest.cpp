#include "platform/ui/views/StepsDrawnAlone.h"
#include "XServer.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/StepWorker.h"
#include "platform/ui/views/WindowBufferDraw.h"
#include "tests/ui/PaintedSquare.h"
#include "tests/ui/PhasedMark.h"
#include "tests/ui/TurningMark.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

// A turning mark over a still backdrop in a shown window, the backdrop painted once.
class StillScreen : public ::testing::Test {
protected:
    void show(QPoint markAt) {
        window.resize(200, 200);
        backdrop = new PaintedSquare(&window); // still, as a stalled video under the status
        backdrop->colour = Qt::blue;
        backdrop->setGeometry(window.rect());
        mark = new TurningMark(backdrop);
        mark->setGeometry(QRect(markAt, QSize(24, 24)));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return backdrop->paints > 0; }, 2000));
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }
    ManualClock clock;
    QWidget window;
    PaintedSquare *backdrop = nullptr;
    TurningMark *mark = nullptr;
};

} // namespace

// A step over a still screen puts only the mark on the screen, over what was painted under it,
// and shows exactly what Qt's own repaint would; anything that may have changed what lies under
// it, or what is over it, sends the step through Qt's repaint, after which steps draw alone again.
TEST_F(StillScreen, AStepOverAStillScreenDrawsOnlyTheMarkAndWhatMayHaveChangedGoesThroughQt) {
    ASSERT_NO_FATAL_FAILURE(show(QPoint(50, 50)));
    const auto settle = [] {
        QTest::qWait(1);
        QCoreApplication::processEvents();
    };
    settle();
    const auto onScreen = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().copy(mark->geometry());
    };
    // What Qt's own repaint shows at the mark's angle (the grab paints the mark again, so the
    // next step goes through Qt).
    const auto byQt = [&] {
        return window.grab().toImage().copy(mark->geometry()).convertToFormat(QImage::Format_RGB32);
    };

    // On an X server a step alone (a few kilobytes) goes to the window inside its request.
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    const auto stepsAlone = [&](int steps) {
        const qint64 alone = mark->steps.stepsDrawnAlone();
        const qint64 inRequest = ui::WindowBufferDraw::inRequestCount();
        const int paints = backdrop->paints;
        for (int i = 0; i < steps; ++i)
            mark->turn();
        settle();
        EXPECT_EQ(mark->steps.stepsDrawnAlone() - alone, steps);
        EXPECT_EQ(ui::WindowBufferDraw::inRequestCount() - inRequest, onX ? steps : 0);
        EXPECT_EQ(backdrop->paints, paints);
        const QImage shown = onScreen().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, byQt());
        settle();
        mark->turn(); // after the grab: through Qt, which keeps what lies under the mark again
        settle();
    };
    stepsAlone(5);

    struct Row {
        const char *what;
        std::function<void()> make, undo;
        int steps; // that go through Qt
    };
    QWidget cover(&window);
    cover.setGeometry(60, 60, 30, 30);
    cover.hide();
    QGraphicsOpacityEffect *fade = nullptr;
    const std::vector<Row> rows{
        {"a picture shown under it just now", [] { ui::FrameBeat::shared().beat(); },
         [&] { clock.advance(0.6); }, 3},
        {"something stacked over it", [&] { cover.show(); }, [&] { cover.hide(); }, 3},
        {"an effect on the way up",
         [&] {
             fade = new QGraphicsOpacityEffect;
             fade->setOpacity(0.5);
             backdrop->setGraphicsEffect(fade);
         },
         [&] { backdrop->setGraphicsEffect(nullptr); }, 3},
        // Only until Qt painted it at its new place.
        {"the mark moved", [&] { mark->move(80, 80); }, [] {}, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        const qint64 alone = mark->steps.stepsDrawnAlone();
        for (int i = 0; i < row.steps; ++i) {
            mark->turn();
            settle();
        }
        EXPECT_EQ(mark->steps.stepsDrawnAlone(), alone);
        row.undo();
        mark->turn(); // through Qt: what lies under it is kept again
        settle();
        stepsAlone(3);
    }
}

// A mark that names its looks draws each once over what lies under it; a step that shows one of
// them again puts its pixels back as they were drawn, alone or with a picture's draw, and the
// screen shows what Qt's repaint would.
TEST_F(StillScreen, AStepOverAStillScreenShowingALookAgainPutsItBackAsItWasDrawn) {
    ASSERT_NO_FATAL_FAILURE(show(QPoint(50, 50)));
    mark->steps.nameLooks([this] { return ui::StepsDrawnAlone::LookKey{0, qRound(mark->degrees)}; });
    const int draws = mark->draws;
    const qint64 alone = mark->steps.stepsDrawnAlone();
    const int paints = backdrop->paints;
    for (int round = 0; round < 3; ++round) {
        for (const double degrees : {10.0, 47.0, 84.0}) {
            mark->degrees = degrees;
            mark->steps.step();
            QTest::qWait(1);
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(mark->steps.stepsDrawnAlone() - alone, 9);
    EXPECT_EQ(mark->draws - draws, 3) << "each look drawn once";
    EXPECT_EQ(backdrop->paints, paints);
    // In device pixels, with the ratio set aside.
    const qreal ratio = window.devicePixelRatio();
    const QRect pixels(mark->geometry().topLeft() * ratio, mark->geometry().size() * ratio);
    const auto part = [&](const QImage &whole) {
        QImage image = whole.copy(pixels).convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        return image;
    };
    const QImage shown = part(window.screen()->grabWindow(window.winId()).toImage());
    // Joined to a picture's draw: the look put with the picture's painter on the window's buffer.
    QImage buffer(window.size() * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Qt::red);
    {
        QPainter painter(&buffer);
        mark->steps.drawInto(painter);
    }
    EXPECT_EQ(mark->draws - draws, 3);
    const QImage byQt = part(window.grab().toImage());
    EXPECT_EQ(shown, byQt);
    EXPECT_EQ(part(buffer), byQt);

    // Qt's repaint over the same pixels keeps the looks; over others it draws them again.
    const auto cycle = [&] {
        mark->update();
        QTest::qWait(1);
        QCoreApplication::processEvents();
        const int before = mark->draws;
        for (const double degrees : {10.0, 47.0, 84.0}) {
            mark->degrees = degrees;
            mark->steps.step();
            QTest::qWait(1);
            QCoreApplication::processEvents();
        }
        return mark->draws - before;
    };
    cycle(); // the grabs above painted it elsewhere: nothing was kept
    EXPECT_EQ(cycle(), 0) << "the same pixels under it";
    backdrop->colour = Qt::darkGreen;
    backdrop->update();
    EXPECT_EQ(cycle(), 3) << "other pixels under it";
    EXPECT_EQ(part(window.screen()->grabWindow(window.winId()).toImage()), part(window.grab().toImage()));
}

// The only mover of a still screen whose looks follow the time, once it put kept looks for a whole
// turn, is stepped by a worker: the main thread's clock stops and the screen shows the phases as
// Qt paints them. Whatever may change what lies under or over it takes the steps back onto the main
// thread before it reaches the screen; a look the worker has not got gives them back.
TEST_F(StillScreen, AStepOverAStillScreenOfTheOnlyMoverIsPutByAWorkerUntilAnythingAroundItMayChange) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "its steps go to an X server's window inside their requests";
    ASSERT_NO_FATAL_FAILURE(show(QPoint(10, 10)));
    clock.advance(3600); // no picture lately (a clock of an earlier test may have gone further)
    auto *phased = new PhasedMark(backdrop);
    phased->setGeometry(QRect(100, 100, 24, 24));
    auto *cover = new PaintedSquare(&window);
    cover->colour = Qt::darkGreen;
    cover->setGeometry(90, 90, 44, 44);
    cover->hide();
    phased->show();
    const auto settle = [] {
        QTest::qWait(1);
        QCoreApplication::processEvents();
    };
    settle();
    const qreal ratio = window.devicePixelRatio();
    const auto part = [&](const QImage &whole) {
        QImage image =
            whole.copy(QRect(phased->geometry().topLeft() * ratio, phased->geometry().size() * ratio))
                .convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        return image;
    };
    const auto onScreen = [&] { return part(window.screen()->grabWindow(window.winId()).toImage()); };
    // Each phase as Qt paints it, found before it moves.
    std::vector<QImage> byQt;
    for (phased->phase = 0; phased->phase < 12; ++phased->phase)
        byQt.push_back(part(window.grab().toImage()));
    phased->phase = 0;
    phased->update();
    settle();

    ui::FrameBeat &beat = ui::FrameBeat::shared();
    beat.addMover(phased, [phased] { phased->step(); });
    const auto handedOff = [&] { return QTest::qWaitFor([&] { return beat.handedOff(); }, 5000); };
    ASSERT_TRUE(handedOff());
    const int mainSteps = phased->mainSteps;
    const qint64 put = ui::StepWorker::steps();
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(40);
        EXPECT_NE(std::find(byQt.begin(), byQt.end(), onScreen()), byQt.end()) << "a phase as Qt paints it";
    }
    EXPECT_EQ(phased->mainSteps, mainSteps) << "the main thread's clock stood still";
    EXPECT_GE(ui::StepWorker::steps() - put, 4);
    EXPECT_TRUE(beat.handedOff());

    struct Row {
        const char *what;
        std::function<void()> make, undo;
    };
    const std::vector<Row> rows{
        {"an opaque square shown over it", [&] { cover->show(); }, [&] { cover->hide(); }},
        {"it moved", [&] { phased->move(130, 130); }, [] {}},
        {"a picture's beat", [&] { beat.beat(); }, [&] { clock.advance(0.6); }},
        {"another mover", [&] { beat.addMover(mark, [this] { mark->turn(); }); },
         [&] { beat.removeMover(mark); }},
        {"a repaint over it",
         [&] {
             backdrop->update();
             QCoreApplication::processEvents();
         },
         [] {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(handedOff());
        const int before = phased->mainSteps;
        row.make();
        EXPECT_FALSE(beat.handedOff()) << "taken back at once";
        EXPECT_TRUE(QTest::qWaitFor([&] { return phased->mainSteps > before; }, 2000))
            << "on the main thread";
        if (cover->isVisible()) {
            settle();
            QImage covered(onScreen().size(), QImage::Format_RGB32);
            covered.fill(cover->colour);
            EXPECT_EQ(onScreen(), covered) << "nothing of the mark over it";
        }
        row.undo();
    }

    ASSERT_TRUE(handedOff());
    phased->set->store(1); // looks never drawn
    EXPECT_TRUE(QTest::qWaitFor([&] { return !beat.handedOff(); }, 2000)) << "given back";
    const int before = phased->mainSteps;
    EXPECT_TRUE(QTest::qWaitFor([&] { return phased->mainSteps > before; }, 2000));
    EXPECT_TRUE(handedOff()) << "with the new looks kept";
    beat.removeMover(phased);
    EXPECT_FALSE(beat.handedOff());
}

// A step on the beat of a picture drawn alone elsewhere in the window joins the picture's draw,
// for the picture's drawer to send both to the screen at once; a picture of another window leaves
// the step to draw itself, and one under the step sends it through Qt's repaint.
TEST_F(StillScreen, AStepOnTheBeatOfAPictureElsewhereJoinsThePicturesDraw) {
    ASSERT_NO_FATAL_FAILURE(show(QPoint(150, 150)));
    QObject::connect(&ui::FrameBeat::shared(), &ui::FrameBeat::beaten, mark, [this] { mark->turn(); });
    ui::FrameBeat &beat = ui::FrameBeat::shared();
    const int paints = backdrop->paints;
    const QRect video(0, 0, 200, 100);

    std::vector<ui::StepsDrawnAlone *> joined = beat.beatGathering(&window, video);
    ASSERT_EQ(joined, std::vector<ui::StepsDrawnAlone *>{&mark->steps});
    EXPECT_EQ(mark->steps.area(), mark->geometry());
    EXPECT_EQ(mark->steps.stepsDrawnAlone(), 0) << "drawn before the picture's draw";
    joined.front()->drawNow();
    EXPECT_EQ(mark->steps.stepsDrawnAlone(), 1);
    EXPECT_EQ(backdrop->paints, paints);
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().copy(mark->geometry());
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              window.grab().toImage().copy(mark->geometry()).convertToFormat(QImage::Format_RGB32));
    QCoreApplication::processEvents();
    mark->turn(); // after the grab: through Qt, which keeps what lies under the mark again
    QTest::qWait(1);
    QCoreApplication::processEvents();

    QWidget other;
    const qint64 alone = mark->steps.stepsDrawnAlone();
    EXPECT_TRUE(beat.beatGathering(&other, video).empty());
    EXPECT_EQ(mark->steps.stepsDrawnAlone(), alone + 1) << "drew itself";

    const int paintsBefore = backdrop->paints;
    EXPECT_TRUE(beat.beatGathering(&window, QRect(140, 140, 60, 60)).empty());
    EXPECT_EQ(mark->steps.stepsDrawnAlone(), alone + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backdrop->paints > paintsBefore; }, 2000))
        << "repainted under it";
}

// Two marks moving on the movers' clock over a still screen: each frame's steps of both go to the
// screen in one draw of the window's buffer.
TEST_F(StillScreen, MarksMovingOnOneFrameAreDrawnTogether) {
    ASSERT_NO_FATAL_FAILURE(show(QPoint(20, 20)));
    auto *other = new TurningMark(backdrop);
    other->setGeometry(QRect(120, 120, 24, 24));
    other->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->steps.area().isValid(); }, 2000));
    clock.advance(3600); // no picture lately (a clock of an earlier test may have gone further)
    ui::FrameBeat &beat = ui::FrameBeat::shared();
    const int paints = backdrop->paints;
    const qint64 draws = ui::WindowBufferDraw::drawCount();
    beat.addMover(mark, [this] { mark->turn(); });
    beat.addMover(other, [other] { other->turn(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return mark->steps.stepsDrawnAlone() >= 5; }, 2000));
    beat.removeMover(mark);
    beat.removeMover(other);
    EXPECT_EQ(other->steps.stepsDrawnAlone(), mark->steps.stepsDrawnAlone());
    EXPECT_EQ(ui::WindowBufferDraw::drawCount() - draws, mark->steps.stepsDrawnAlone());
    EXPECT_EQ(backdrop->paints, paints);
    const QRect both = mark->geometry().united(other->geometry());
    EXPECT_EQ(window.screen()
                  ->grabWindow(window.winId())
                  .toImage()
                  .copy(both)
                  .convertToFormat(QImage::Format_RGB32),
              window.grab().toImage().copy(both).convertToFormat(QImage::Format_RGB32));
}

// The steps above, run again by this program on an X server of its own, at one and two pixels a
// point, where the window's buffer is shared with the server, steps after the first are drawn
// without the buffer's wait and go to the window inside their requests: what the server shows is
// what Qt's repaint would.
TEST(StepsDrawnAloneOnX, AStepOverAStillScreenShowsOnTheServerAsQtWouldPaintIt) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "already on an X server";
    zorvtest::XServer x;
    ASSERT_TRUE(x.start()) << x.errors().toStdString();
    for (const char *scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        const QString failures = zorvtest::failuresOfThisProgram(env, "StillScreen.AStepOverAStillScreen*");
        EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
    }
}
