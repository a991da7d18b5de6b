// The chat keyboards: what a layout of 1,000 phrases on 4 rows costs, loading 50 phrases into a
// picker (fonts warmed first), a typed character in the chat bar, "弹" to the keyboard's first
// moving frame, one frame of the keyboard moving over a room-like screen, one frame of 20 simple
// barrage pills, and building a face theme of 200 faces. Each case runs its own steps from the
// same start point, in turns with its anchor: plain Qt doing the same (Qt's box layouts laying the
// same phrases out; push buttons, a plain text edit, labels and tool buttons over a room-like screen
// of plain widgets). The figures are medians and p95 of all steps, failures are counted, and each
// goal is a ratio to its anchor's same figure.
// A small program rather than Google Benchmark, for medians and p95.
//   bench_chat_keyboards [RUNS]      (default 5 runs of each case)
#include "BenchSupport.h"
#include "PlainQt.h"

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
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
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

// The same room-like screen in plain Qt widgets: the dark player area, the chat lines as labels and
// a plain text edit where the chat bar is.
struct PlainRoomScreen {
    QWidget screen;
    QPlainTextEdit *text;
    PlainRoomScreen() {
        screen.resize(375, 667);
        screen.setAutoFillBackground(true);
        screen.setPalette(QPalette(QColor(240, 240, 240)));
        auto *player = new QWidget(&screen);
        player->setGeometry(0, 0, 375, 211);
        player->setAutoFillBackground(true);
        player->setPalette(QPalette(QColor(20, 20, 24)));
        for (int i = 0; i < 12; ++i)
            (new QLabel(QStringLiteral("第 %1 行 聊天消息 主播666").arg(i), &screen))
                ->setGeometry(10, 220 + i * 30, 355, 24);
        text = new QPlainTextEdit(&screen);
        text->setGeometry(10, 625, 300, 36);
        showExposed(screen);
    }
};

// Phrases as plain push buttons at the frames the picker's flow gives them, in a widget of the
// picker's size: what a plain Qt program makes to show the same.
QWidget *plainPicker(const HotBarrageView::Hotwords &words, QWidget *parent, QRect area) {
    auto *panel = new QWidget(parent);
    panel->setGeometry(area);
    QList<QSizeF> sizes;
    for (int i = 0; i < words.size(); ++i)
        sizes << QSizeF(40 + (i * 37) % 120, 32);
    HotBarrageCollectionFlow flow;
    flow.kColCount = 4;
    flow.prepareLayout(sizes, area.height() - 50, QMarginsF(15, 10, 15, 10));
    for (int i = 0; i < words.size(); ++i)
        (new QPushButton(words[i]->word(), panel))->setGeometry(flow.frames()[i].toRect());
    panel->show();
    return panel;
}

// Qt's own layouts placing the same sizes in four rows, each item in the row that is shortest so far:
// box layouts of spacer items, laid out at once.
void plainLayout(const QList<QSizeF> &sizes) {
    QWidget host;
    auto *rows = new QVBoxLayout(&host);
    QHBoxLayout *row[4];
    double length[4] = {0, 0, 0, 0};
    for (QHBoxLayout *&r : row) {
        r = new QHBoxLayout;
        rows->addLayout(r);
    }
    for (const QSizeF &size : sizes) {
        const int shortest = int(std::min_element(length, length + 4) - length);
        row[shortest]->addItem(
            new QSpacerItem(int(size.width()), int(size.height()), QSizePolicy::Fixed, QSizePolicy::Fixed));
        length[shortest] += size.width();
    }
    rows->setGeometry(QRect(0, 0, int(*std::max_element(length, length + 4)) + 30, 166));
}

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
    // The anchors, each of the same steps in plain Qt.
    Stats plainLayoutMs, plainLoad, plainTyped, plainFirstFrame, plainMoveFrame, plainPills, plainFaces;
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
            QElapsedTimer plain;
            plain.start();
            plainLayout(sizes);
            plainLayoutMs.add(msSince(plain));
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
                QWidget host;
                host.resize(375, 226);
                QElapsedTimer plain;
                plain.start();
                plainPicker(words, &host, QRect(0, 0, 375, 226));
                plainLoad.add(msSince(plain));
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
            PlainRoomScreen room;
            room.text->setFocus();
            for (int i = 0; i < 60; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("字"));
                QElapsedTimer t;
                t.start();
                QCoreApplication::sendEvent(room.text, &press);
                room.screen.repaint();
                plainTyped.add(msSince(t));
            }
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
                // The same in plain Qt: a panel of the phrases made and moved over the screen.
                PlainRoomScreen plain;
                const auto words = phrases(40);
                QElapsedTimer p;
                p.start();
                QWidget *panel = plainPicker(words, &plain.screen, QRect(0, 618, 375, 275));
                panel->move(0, 618 - 275 / 15);
                plain.screen.repaint();
                plainFirstFrame.add(msSince(p));
                for (int f = 2; f <= 16; ++f) {
                    QElapsedTimer step;
                    step.start();
                    panel->move(0, 618 - 275 * std::min(f, 15) / 15);
                    plain.screen.repaint();
                    plainMoveFrame.add(msSince(step));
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
        {
            // Twenty pills as plain labels on a dark screen, each moved a step left a frame.
            QWidget screen;
            screen.resize(375, 667);
            screen.setAutoFillBackground(true);
            screen.setPalette(QPalette(QColor(20, 20, 24)));
            std::vector<QLabel *> labels;
            for (int i = 0; i < 20; ++i) {
                auto *label = new QLabel(QStringLiteral("弹幕第%1条 主播666").arg(i), &screen);
                label->setAutoFillBackground(true);
                label->setPalette(QPalette(QColor(255, 255, 255, 200)));
                label->setGeometry(375 - i * 10, i * 20, 150, 18);
                labels.push_back(label);
            }
            showExposed(screen);
            for (int f = 0; f < 60; ++f) {
                QElapsedTimer t;
                t.start();
                for (QLabel *label : labels)
                    label->move(label->x() - 2, label->y());
                screen.repaint();
                plainPills.add(msSince(t));
            }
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
            // The same in plain Qt: nine pages of tool buttons showing the face's picture.
            QWidget plain;
            plain.resize(375, 186);
            const QIcon face(ui::imageNamed(QStringLiteral("face_001")));
            QElapsedTimer p;
            p.start();
            for (int page = 0; page < 9; ++page) {
                auto *pageView = new QWidget(&plain);
                pageView->setGeometry(page * 375, 0, 375, 186);
                for (int f = page * 23; f < std::min(200, page * 23 + 23); ++f) {
                    auto *button = new QToolButton(pageView);
                    button->setIcon(face);
                    button->setIconSize(QSize(30, 30));
                    const int k = f - page * 23;
                    button->setGeometry(10 + (k % 8) * 45, 10 + (k / 8) * 55, 40, 40);
                }
            }
            plainFaces.add(msSince(p));
        }
    }
    layout.print("layout, 1,000 phrases on 4 rows");
    plainLayoutMs.print("  anchor: Qt's box layouts, the same");
    load.print("load 50 phrases into a picker");
    plainLoad.print("  anchor: 50 plain push buttons made");
    typed.print("typed character and repaint");
    plainTyped.print("  anchor: plain text edit, the same");
    firstFrame.print("弹 to the first moving frame");
    plainFirstFrame.print("  anchor: plain panel made and moved");
    moveFrame.print("keyboard move frame");
    plainMoveFrame.print("  anchor: plain panel moved a step");
    pills.print("a frame of 20 simple-barrage pills");
    plainPills.print("  anchor: 20 plain labels moved");
    faces.print("200 faces built");
    plainFaces.print("  anchor: 200 plain tool buttons");

    // The limits are the goals these figures had in milliseconds (a layout in 0.5 ms, a typed
    // character in 2, a frame of the keyboard's move in 4 and at worst 8, 弹's first frame in 16, a
    // picker's 50 phrases in 5, 200 faces in 20) over the anchors' figures on the 8-core VM.
    bench::Goals goals;
    goals.ratioAtMost("layout of 1,000 phrases, p50", layout.at(0.5), plainLayoutMs.at(0.5), 2.0,
                      layout.failures);
    goals.ratioAtMost("load 50 phrases into a picker, p50", load.at(0.5), plainLoad.at(0.5), 9.0,
                      load.failures);
    goals.ratioAtMost("typed character and repaint, p95", typed.at(0.95), plainTyped.at(0.95), 2.0,
                      typed.failures);
    goals.ratioAtMost("弹 to the first moving frame, p50", firstFrame.at(0.5), plainFirstFrame.at(0.5), 8.0,
                      firstFrame.failures);
    goals.ratioAtMost("keyboard move frame, p50", moveFrame.at(0.5), plainMoveFrame.at(0.5), 3.0,
                      moveFrame.failures);
    goals.ratioAtMost("keyboard move frame, p95", moveFrame.at(0.95), plainMoveFrame.at(0.95), 4.0,
                      moveFrame.failures);
    goals.ratioAtMost("a frame of 20 barrage pills, p50", pills.at(0.5), plainPills.at(0.5), 2.0,
                      pills.failures);
    goals.ratioAtMost("200 faces built, p50", faces.at(0.5), plainFaces.at(0.5), 15.0, faces.failures);
    bench::uptime();
    return goals.finish();
}
