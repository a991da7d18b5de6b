// The live room's screen against the in-process stand-in service, on the real clock unless
// said otherwise. It prints the machine's load average first, then:
//   open:   a tap to the room screen built (the synchronous part of opening, ms) and to the
//           first played frame (state "playing"), the first room apart (the media module loads
//           alongside it), then rooms 10001-10004 in turn;
//   line:   the main thread's cost of one chat line at a full pool (171 lines) with the chat
//           list on screen: the hop, the list's update, the scrolling rule and the repaint of
//           what changed (manual clock, the scroll to the end finished between lines); once
//           with the list following the end, once with the user reading the first lines (each
//           trim takes them from under the reader);
//   flood:  200 lines a second for ZORV_BENCH_SECONDS (10 by default): each frame's main-thread
//           time (events plus a repaint of the room) and the cell widgets alive against those
//           on screen;
//   drag:   each step of a drag on the playing video (the presenter's move plus a repaint) and
//           each frame of the move into the window;
//   rooms:  50 rooms opened and left: widgets, observers, delayed calls, sockets, threads and
//           resident memory before and after (counted from after a first room; see benchRooms).
// ZORV_BENCH_ONLY (a comma-separated list of the part names above) runs only those parts.
// Failures (a room that never played, a line that did not reach the list) are counted and
// printed, never dropped: a part with one prints FAIL and the exit status is non-zero.
#include "BenchApp.h"
#include "BenchSupport.h"
#include "app/im/RCRichMessage.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/im/RCIMClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerView.h"
#include "room/LivingRoomViewModel.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomViewController.h"
#include "room/im/GlobalRongManager.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void report(const char *what, const std::vector<double> &ms) {
    std::printf("%-28s runs %4zu  p50 %8.3f ms  p95 %8.3f ms  max %8.3f ms\n", what, ms.size(),
                bench::Samples::pct(ms, 0.5), bench::Samples::pct(ms, 0.95),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

using bench::waitFor;

void pump(int ms) {
    waitFor([] { return false; }, ms);
}

qint64 statusField(const char *field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

std::shared_ptr<RCRichMessage> chatLine(int n) {
    auto line = RCRichMessage::messageWithContent(QStringLiteral("主播这波操作可以 %1").arg(n));
    line->setItemID(QStringLiteral("100"));
    line->setSenderUserInfo(std::make_shared<RCUserInfo>(
        RCUserInfo{QString::number(20000 + n % 500), QStringLiteral("路人%1").arg(n % 500), {}}));
    return line;
}

class RootScreen : public ui::ViewController {};

ZVLivingRoomViewController *room() {
    return ZVLivingRoomViewController::currentRoom();
}

bool leave() {
    if (room())
        room()->leaveLivingRoom();
    return waitFor([] { return room() == nullptr; }, 3000);
}

int failures = 0;

void benchOpen(int rooms) {
    std::vector<double> built, played;
    double firstBuilt = 0, firstPlayed = 0;
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    for (int i = 0; i < rooms; ++i) {
        const QString id = QString::number(10001 + i % 4);
        const auto begin = Clock::now();
        ZVLivingRoomViewController::presentRoom(id);
        const double b = msSince(begin);
        const bool ok = waitFor([&] { return player->state() == QVPlayerView::StatePlaying; }, 15000);
        const double p = msSince(begin);
        if (!ok)
            ++failures;
        if (i == 0) {
            firstBuilt = b;
            firstPlayed = p;
        } else {
            built.push_back(b);
            if (ok)
                played.push_back(p);
        }
        if (!leave())
            ++failures;
    }
    std::printf("first room: built %.3f ms, first frame %.1f ms\n", firstBuilt, firstPlayed);
    report("open: screen built", built);
    report("open: first frame", played);
}

// `following`: the list shows the end and follows each line; otherwise it shows the first lines
// (the user reads them, the trims take them away).
void benchLineAtFullPool(int lines, bool following) {
    ManualClock clock(1'700'000'000.0);
    ZVLivingRoomViewController::presentRoom(QStringLiteral("10001"));
    clock.advance(1);
    if (!waitFor([] { return LivingRoomViewModel::manager().anchorModel() != nullptr; }, 5000))
        ++failures;
    LivingRoomViewModel &model = LivingRoomViewModel::manager();
    for (int n = 0; n < LivingRoomViewModel::kMaxPoolLines; ++n)
        model.addToLocalPool(chatLine(n));
    clock.advance(LivingRoomViewModel::kPoolDelaySeconds);
    QCoreApplication::processEvents();
    ui::ListView *list = room()->tableView();
    if (following) {
        list->scrollToBottom(false);
        room()->stoppedScrolling();
    } else {
        list->setContentOffset({0, 0});
    }
    clock.advance(1);
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (int n = 0; n < lines; ++n) {
        const auto line = chatLine(1000 + n);
        const auto begin = Clock::now();
        model.addToLocalPool(line);
        clock.advance(LivingRoomViewModel::kPoolDelaySeconds);
        // The posted work: the scrolling rule, the scroll's frames and the repaint of what changed.
        QCoreApplication::processEvents();
        ms.push_back(msSince(begin));
        if (!model.messageArray() || model.messageArray()->last() != line)
            ++failures;
        // The scroll to the end finishes before the next line (its frames are the flood's).
        clock.advance(0.3);
        QCoreApplication::processEvents();
    }
    const bool atEnd = list->contentOffset().y() >= list->maximumContentOffset().y() - 1;
    if (atEnd != following)
        ++failures;
    report(following ? "line at a full pool, end" : "line at a full pool, top", ms);
    room()->leaveLivingRoom();
    clock.advance(1);
    QCoreApplication::processEvents();
}

void benchFlood(double seconds) {
    ZVLivingRoomViewController::presentRoom(QStringLiteral("10001"));
    if (!waitFor([] { return LivingRoomViewModel::manager().anchorModel() != nullptr; }, 5000))
        ++failures;
    LivingRoomViewModel &model = LivingRoomViewModel::manager();
    ui::ListView *list = room()->tableView();
    std::vector<double> frames;
    int maxCells = 0, maxVisible = 0, n = 0;
    const auto start = Clock::now();
    auto next = start;
    while (msSince(start) < seconds * 1000) {
        next += std::chrono::milliseconds(5); // 200 lines a second
        model.addToLocalPool(chatLine(n++));
        const auto begin = Clock::now();
        QCoreApplication::processEvents();
        room()->view()->repaint();
        frames.push_back(msSince(begin));
        maxCells = std::max(maxCells, list->cellWidgetCount());
        maxVisible = std::max(maxVisible, int(list->visibleCells().size()));
        std::this_thread::sleep_until(next);
    }
    report("flood: frame", frames);
    std::printf("flood: %d lines, cell widgets at most %d, on screen at most %d\n", n, maxCells, maxVisible);
    leave();
}

void benchDrag() {
    ZVLivingRoomViewController::presentRoom(QStringLiteral("10001"));
    if (!waitFor([] { return QVPlayerView::sharedPlayerView()->state() == QVPlayerView::StatePlaying; },
                 15000))
        ++failures;
    pump(300);
    ZVDraggableManager &presenter = ZVDraggableManager::manager();
    ui::PanGestureRecognizer *pan = presenter.dragRecognizer();
    std::vector<double> steps, frames;
    for (int rep = 0; rep < 5; ++rep) {
        for (int i = 1; i <= 60; ++i) {
            const auto begin = Clock::now();
            pan->setTranslation(QPointF(0, i * 3));
            presenter.move(pan);
            room()->view()->window()->repaint();
            steps.push_back(msSince(begin));
            QCoreApplication::processEvents();
        }
        // Into the window and back, timing each frame of the moves.
        for (bool toWindow : {true, false}) {
            if (toWindow)
                presenter.moveToWindowModeWithCompletionBlock({});
            else
                presenter.moveToFullModeWithCompletionBlock({});
            const auto start = Clock::now();
            while (msSince(start) < 400) {
                const auto begin = Clock::now();
                QCoreApplication::processEvents();
                room()->view()->window()->repaint();
                frames.push_back(msSince(begin));
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
            }
            if (presenter.isSmall() != toWindow)
                ++failures;
        }
    }
    report("drag: step", steps);
    report("drag: move frame", frames);
    leave();
}

// Sockets the process has open.
int openSockets() {
    int n = 0;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        char target[64] = {};
        const QByteArray path = QByteArrayLiteral("/proc/self/fd/") + fd.toLatin1();
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 &&
            std::strncmp(target, "socket:", 7) == 0)
            ++n;
    }
    return n;
}

struct Census {
    int widgets = 0, observers = 0, delayed = 0, sockets = 0;
    qint64 threads = 0, rss_kB = 0;
    static Census take() {
        return {int(QApplication::allWidgets().size()),
                NotificationCenter::defaultCenter().observerCount(),
                DelayedCalls::pendingCount(),
                openSockets(),
                statusField("Threads:"),
                statusField("VmRSS:")};
    }
};

bool openAndLeave(const QString &roomId) {
    ZVLivingRoomViewController::presentRoom(roomId);
    const bool played = waitFor(
        [] { return QVPlayerView::sharedPlayerView()->state() == QVPlayerView::StatePlaying; }, 15000);
    // Room information and hot words in, as when a viewer stays a moment.
    const bool loaded = waitFor(
        [&] {
            const auto anchor = LivingRoomViewModel::manager().anchorModel();
            return anchor && anchor->jump_id() == roomId;
        },
        5000);
    pump(300);
    return leave() && played && loaded;
}

// The first room loads the media module and makes the shared player view and keyboards, and the
// chat connection stays up between rooms: the count starts after one round of the four rooms,
// in the order the loop ends with (the landscape keyboard keeps the last hot words a room's game
// had). Flying comments of a room that has gone end within 15 s; the count is taken after that.
void benchRooms(int rooms) {
    for (int i = rooms - 4; i < rooms; ++i)
        if (!openAndLeave(QString::number(10001 + i % 4)))
            ++failures;
    pump(16000);
    const Census before = Census::take();
    for (int i = 0; i < rooms; ++i) {
        if (!openAndLeave(QString::number(10001 + i % 4)))
            ++failures;
        if (i % 10 == 9)
            std::printf("after %2d rooms: RSS %lld kB\n", i + 1, statusField("VmRSS:"));
    }
    pump(16000);
    const Census after = Census::take();
    std::printf("delayed calls now: player %d, room model %d, presenter %d\n",
                DelayedCalls::pendingCount(QVPlayerView::sharedPlayerView()),
                DelayedCalls::pendingCount(&LivingRoomViewModel::manager()),
                DelayedCalls::pendingCount(&ZVDraggableManager::manager()));
    std::printf("rooms %d: widgets %d -> %d, observers %d -> %d, delayed calls %d -> %d, sockets %d -> %d, "
                "threads %lld -> %lld, RSS %lld -> %lld kB (+%.1f MB)\n",
                rooms, before.widgets, after.widgets, before.observers, after.observers, before.delayed,
                after.delayed, before.sockets, after.sockets, before.threads, after.threads, before.rss_kB,
                after.rss_kB, double(after.rss_kB - before.rss_kB) / 1024.0);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readAll().constData());

    SandboxServer sandbox;
    if (!bench::startSandbox(sandbox))
        return 1;
    RCIMClient chat;
    chat.initWithAppKey(QStringLiteral("q4zx9nd2vkw6p"));
    chat.setServerUrl(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(sandbox.port(QStringLiteral("chat")))));
    GlobalRongManager::manager().setClientForTesting(&chat);
    QVMediaModule::media();

    auto *window = new ui::Window;
    window->setRootViewController(new RootScreen);
    window->makeKeyAndVisible();
    ui::Application::shared().setDelegateWindow(window);
    ui::Screen::mainScreen().show();

    const double seconds = qEnvironmentVariableIsSet("ZORV_BENCH_SECONDS")
                               ? qEnvironmentVariable("ZORV_BENCH_SECONDS").toDouble()
                               : 10.0;
    // ZORV_BENCH_ONLY=line,rooms runs those parts alone (all of them by default).
    const QStringList only = qEnvironmentVariable("ZORV_BENCH_ONLY").split(',', Qt::SkipEmptyParts);
    bench::Goals goals;
    // Runs a part when it is wanted, its failures the verdict of its `runs` runs.
    const auto part = [&](const char *name, int runs, const std::function<void()> &body) {
        if (!only.isEmpty() && !only.contains(QLatin1String(name)))
            return;
        const int before = failures;
        body();
        goals.runs(QLatin1String(name), failures - before, runs);
    };
    part("open", 12, [] { benchOpen(12); });
    part("line", 600, [] {
        benchLineAtFullPool(300, true);
        benchLineAtFullPool(300, false);
    });
    part("flood", 1, [seconds] { benchFlood(seconds); });
    part("drag", 5, [] { benchDrag(); });
    part("rooms", 54, [] { benchRooms(50); });
    std::printf("failures: %d\n", failures);
    GlobalRongManager::manager().setClientForTesting(nullptr);
    delete window;
    return goals.finish();
}
