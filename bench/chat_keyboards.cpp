// The chat keyboards: what a layout of 1,000 phrases on 4 rows costs, loading 50 phrases into a
// picker (fonts warmed first), a typed character in the chat bar, "弹" to the keyboard's first
// moving frame, one frame of the keyboard moving over a room-like screen, one frame of 20 simple
// barrage pills, and building a face theme of 200 faces. Each case runs its own steps from the
// same start point; the figures are medians and p95 of all steps, and failures are counted.
// A small program rather than Google Benchmark, for medians and p95.
//   bench_chat_keyboards [RUNS]      (default 5 runs of each case)
#include "BenchSupport.h"

#include "interaction/hotbarrage/HotBarrageCollectionFlow.h"
#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "interaction/keyboard/ChatKeyBoard.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/keyboard/FaceThemeView.h"
#include "interaction/keyboard/KSBarrageView.h"

#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::Stats;

double msSince(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

HotBarrageView::Hotwords phrases(int n) {
    HotBarrageView::Hotwords list;
    for (int i = 0; i < n; ++i) {
        auto word = std::make_shared<ZVHotword>();
        word->setWord(QStringLiteral("热词第%1条").arg(i) + QString(i % 7, QChar(0x54c8)));
        list << word;
    }
    return list;
}

// Shows the widget and waits until the platform exposed it, so that repaints reach the screen.
void showExposed(QWidget &w) {
    w.show();
    QElapsedTimer wait;
    wait.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    w.repaint();
}

// A room-like screen: a dark player area, a few chat lines and the portrait keyboard at rest.
struct RoomScreen {
    ui::View screen{QRectF(0, 0, 375, 667)};
    ChatKeyBoard *keyboard = nullptr;
    RoomScreen() {
        screen.setBackgroundColor(QColor(240, 240, 240));
        auto *player = new ui::View(QRectF(0, 0, 375, 211), &screen);
        player->setBackgroundColor(QColor(20, 20, 24));
        for (int i = 0; i < 12; ++i) {
            auto *l = new ui::Label(QStringLiteral("第 %1 行 聊天消息 主播666").arg(i), &screen);
            ui::setFrame(l, QRectF(10, 220 + i * 30, 355, 24));
        }
        keyboard = new ChatKeyBoard(QRectF(0, 618, 375, 275), &screen);
        keyboard->hotBarrageView()->loadHotwords(phrases(40));
        showExposed(screen);
    }
};

} // namespace

int main(int argc, char **argv) {
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::uptime();
    std::printf("platform %s, %d runs of each case\n", qPrintable(QGuiApplication::platformName()), runs);

    auto user = std::make_shared<UserItem>();
    user->setId(QStringLiteral("bench"));
    auto record = std::make_shared<UserAllItem>();
    record->setUser(user);
    UserViewModel::sharedInstance().setCurUserAll(record);

    Stats layout, load, typed, firstFrame, moveFrame, pills, faces;
    QList<QSizeF> sizes;
    for (int i = 0; i < 1000; ++i)
        sizes << QSizeF(40 + (i * 37) % 120, 32);
    const QMarginsF insets(15, 10, 15, 10);

    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 50; ++i) {
            HotBarrageCollectionFlow flow;
            flow.kColCount = 4;
            QElapsedTimer t;
            t.start();
            flow.prepareLayout(sizes, 166, insets);
            layout.add(msSince(t));
            if (flow.frames().size() != 1000)
                ++layout.failures;
        }

        {
            HotBarrageView picker(QRectF(0, 0, 375, 226));
            picker.loadHotwords(phrases(50)); // warms the fonts
            for (int i = 0; i < 10; ++i) {
                const auto words = phrases(50);
                QElapsedTimer t;
                t.start();
                picker.loadHotwords(words);
                load.add(msSince(t));
                if (picker.cells().size() != 50)
                    ++load.failures;
            }
        }

        {
            RoomScreen room;
            RFTextView *text = room.keyboard->chatToolBar()->textView();
            ui::becomeFirstResponder(text);
            for (int i = 0; i < 60; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("字"));
                QElapsedTimer t;
                t.start();
                QCoreApplication::sendEvent(text, &press);
                room.screen.repaint();
                typed.add(msSince(t));
            }
            if (!text->toPlainText().startsWith(QStringLiteral("字")))
                ++typed.failures;
            ui::resignFirstResponder(text);
            room.keyboard->chatToolBar()->clearTextViewContent();
        }

        {
            ManualClock clock;
            for (int i = 0; i < 10; ++i) {
                RoomScreen room;
                ChatToolBar *bar = room.keyboard->chatToolBar();
                QElapsedTimer t;
                t.start();
                bar->toolbarBtnClick(bar->faceBtn());
                clock.advance(0.016);
                room.screen.repaint();
                firstFrame.add(msSince(t));
                if (room.keyboard->frame().y() >= 618)
                    ++firstFrame.failures;
                // Each later frame of the 0.25-s move over the room.
                for (int f = 0; f < 15; ++f) {
                    QElapsedTimer step;
                    step.start();
                    clock.advance(0.016);
                    room.screen.repaint();
                    moveFrame.add(msSince(step));
                }
            }
        }

        {
            ManualClock clock;
            ui::View screen(QRectF(0, 0, 375, 667));
            screen.setBackgroundColor(QColor(20, 20, 24));
            KSBarrageView barrage(QRectF(0, 0, 375, 400), &screen);
            // Each post draws a row, then a speed: twenty posts take twenty different rows.
            int draw = 0;
            barrage.setRandomSource([&draw] { return quint32(draw++ / 2); });
            for (int i = 0; i < 20; ++i)
                barrage.shotMessage(QStringLiteral("弹幕第%1条 主播666").arg(i));
            for (int i = 0; i < 20; ++i)
                barrage.postView();
            showExposed(screen);
            for (int f = 0; f < 60; ++f) {
                QElapsedTimer t;
                t.start();
                clock.advance(0.016);
                screen.repaint();
                pills.add(msSince(t));
            }
            if (barrage.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size() < 20)
                ++pills.failures;
        }

        for (int i = 0; i < 10; ++i) {
            auto theme = std::make_shared<FaceThemeModel>();
            theme->setThemeStyle(FaceThemeStyleCustomEmoji);
            FaceModels list;
            for (int f = 0; f < 200; ++f)
                list << std::make_shared<FaceModel>(QStringLiteral("[f%1]").arg(f),
                                                    QStringLiteral("face_001"));
            theme->setFaceModels(list);
            FaceThemeView view(QRectF(0, 0, 375, 186));
            QElapsedTimer t;
            t.start();
            view.loadFaceTheme(theme);
            faces.add(msSince(t));
            if (view.pageViews().size() != 9)
                ++faces.failures;
        }
    }
    layout.print("layout, 1,000 phrases on 4 rows (goal 0.5 ms)");
    load.print("load 50 phrases into a picker (goal 5 ms)");
    typed.print("typed character and repaint (p95 goal 2 ms)");
    firstFrame.print("弹 to the first moving frame (goal 16 ms)");
    moveFrame.print("keyboard move frame (goal 4, p95 8 ms)");
    pills.print("a frame of 20 simple-barrage pills (goal 2 ms)");
    faces.print("200 faces built (goal 20 ms)");

    bench::Goals goals;
    goals.atMost("layout of 1,000 phrases, p50", layout.at(0.5), 0.5, layout.failures);
    goals.atMost("load 50 phrases into a picker, p50", load.at(0.5), 5, load.failures);
    goals.atMost("typed character and repaint, p95", typed.at(0.95), 2, typed.failures);
    goals.atMost("弹 to the first moving frame, p50", firstFrame.at(0.5), 16, firstFrame.failures);
    goals.atMost("keyboard move frame, p50", moveFrame.at(0.5), 4, moveFrame.failures);
    goals.atMost("keyboard move frame, p95", moveFrame.at(0.95), 8, moveFrame.failures);
    goals.atMost("a frame of 20 barrage pills, p50", pills.at(0.5), 2, pills.failures);
    goals.atMost("200 faces built, p50", faces.at(0.5), 20, faces.failures);
    bench::uptime();
    return goals.finish();
}
