// Costs of the gift panels, the gift flashes and the watching reward on the phone screen
// (375 x 667 points, offscreen), against an in-process stand-in service for the room and the
// gift pictures:
//   open       the press on the gift button to the portrait panel's first painted frame, with 48
//              gifts (goal 16 ms); reopening decodes no picture
//   page       one 12-point step of sliding the pages and its repaint (goal p95 8 ms)
//   lanes      one 16 ms frame of two lanes flying in and fading out, repainted (goal p95 2 ms)
//   shake      one frame of the reward's shake, repainted (goal 2 ms)
//   flood      1,000 gift lines a second for 60 s of the flash display's time: resident memory
//              before and after (goal under 5 MB growth)
// Each figure is the thread's CPU time with the wall time beside it; the machine's load (uptime) is
// printed first. Each goal prints PASS or FAIL (on the CPU time: the median, or the p95 where said),
// and the exit status is non-zero on any FAIL. Options: --runs N (default 200 for the per-frame
// figures).
#include "BenchSupport.h"
#include "app/im/RCRichMessage.h"
#include "app/im/RichMessageExtra.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "interaction/gift/GiftFlashPanelView.h"
#include "interaction/gift/ZVGiftDataManager.h"
#include "interaction/gift/ZVPortraitGiftView.h"
#include "interaction/reward/WatchingRewardModel.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/foundation/ManualClock.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "room/LivingRoomViewModel.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using bench::Samples;
using bench::threadCpuMs;
using bench::wallMs;

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void wait(int ms) {
    waitFor([] { return false; }, ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void paint(QWidget *w) {
    QCoreApplication::processEvents();
    w->repaint();
}

std::shared_ptr<RCRichMessage> giftLine(int i, const QString &base) {
    auto action = std::make_shared<ZVRichMessageGiftAction>();
    action->setAnimate(1 + i % 2);
    action->setAnimate_time_min(3000);
    auto gift = std::make_shared<GiftModel>();
    gift->setName(QStringLiteral("火箭%1").arg(i));
    gift->setPic(base + QStringLiteral("/static/gift/%1.png").arg(i % 18 + 1));
    action->setGift(gift);
    auto sender = std::make_shared<GiftSenderModel>();
    sender->setNick_name(QStringLiteral("观众%1").arg(i));
    action->setFrom_user(sender);
    auto extra = std::make_shared<RichMessageExtra>();
    extra->setGiftAction(action);
    auto line = RCRichMessage::messageWithContent(gift->name());
    line->setMessageExtra(extra);
    return line;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int runs = bench::runsOption(argc, argv, 200);
    bench::uptime();

    SandboxServer server;
    if (!server.start({})) {
        std::fprintf(stderr, "the stand-in service did not start\n");
        return 1;
    }
    const QString base = server.baseUrl();
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(base));
    auto *window = new ui::Window;
    ui::Application::shared().setDelegateWindow(window);
    window->makeKeyAndVisible();

    // The room and a list of 48 gifts with the stand-in's pictures.
    LivingRoomViewModel &room = LivingRoomViewModel::manager();
    room.setRoomID(QStringLiteral("10003"));
    bool loaded = false;
    room.getRoomInfo([&](const std::optional<ZVError> &) { loaded = true; });
    if (!waitFor([&] { return loaded && room.giftDataManager().giftList().size() == 16; }, 10000)) {
        std::fprintf(stderr, "the room did not load\n");
        return 1;
    }
    ZVGiftDataManager::Gifts gifts;
    for (int i = 0; i < 48; ++i) {
        auto gift = std::make_shared<GiftModel>(*room.giftDataManager().giftList().at(i % 16));
        gift->setGiftID(100 + i);
        gifts << gift;
    }
    room.giftDataManager().setGiftList(gifts);

    // First opening: the pictures arrive and are decoded; the panel closes again.
    auto openPanel = [&] {
        auto *panel = new ZVPortraitGiftView;
        panel->showWithModel(&room);
        paint(window);
        return panel;
    };
    ZVPortraitGiftView *first = openPanel();
    wait(1500);
    first->dismiss();
    wait(50);

    Samples open;
    const int decodesBefore = ImageLoader::shared().decodeCount();
    for (int r = 0; r < std::max(20, runs / 10); ++r) {
        ZVPortraitGiftView *panel = nullptr;
        open.time([&] { panel = openPanel(); });
        panel->dismiss();
        wait(5);
    }
    const int reopenDecodes = ImageLoader::shared().decodeCount() - decodesBefore;
    open.print("open", "goal 16 ms");
    std::printf("%-10s pictures decoded on %zu reopenings: %d (goal 0)\n", "reopen", open.cpu.size(),
                reopenDecodes);

    ZVPortraitGiftView *panel = openPanel();
    wait(300);
    Samples page;
    for (int r = 0; int(page.cpu.size()) < runs; ++r) {
        const qreal max = 375.0 * 5;
        const qreal x = std::fmod(r * 12.0, 2 * max);
        page.time([&] {
            panel->collectionView()->setContentOffset(QPointF(x <= max ? x : 2 * max - x, 0));
            paint(window);
        });
    }
    page.print("page", "goal p95 8 ms");
    panel->dismiss();
    wait(20);

    // The rest runs on the manual clock: frames are 16 ms of the display's time.
    ManualClock clock(1'700'000'000.0);
    auto *flashes = new GiftFlashPanelView(QRectF(0, 313, 270, 130), window);
    flashes->show();
    Samples lanes;
    for (int r = 0; int(lanes.cpu.size()) < runs; ++r) {
        if (!flashes->leftGiftFlash()->active() || !flashes->rightGiftFlash()->active()) {
            flashes->addFlashMessage(giftLine(r, base));
            flashes->checkFlahMessage();
            QCoreApplication::processEvents();
        }
        lanes.time([&] {
            clock.advance(0.016);
            paint(window);
        });
        // Frames of flying in, then the end of the hold, then frames of fading out.
        if (r % 30 == 20)
            clock.advance(5.9);
    }
    lanes.print("lanes", "goal p95 2 ms");

    auto *reward = new ZVWatchingRewardView(window);
    ui::setFrame(reward, QRectF(325, 543, 48, 54));
    reward->show();
    reward->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(
        QJsonObject{{"enable", true}, {"next_time", 1000}, {"reward_value", 10}, {"server_time", 1000}}));
    reward->startService();
    Samples shake;
    for (int r = 0; r < runs; ++r)
        shake.time([&] {
            clock.advance(0.016);
            reward->repaint();
        });
    shake.print("shake", "goal 2 ms");
    reward->stopService();

    // 1,000 lines a second for 60 s: each line queued and the lanes checked, as the room does.
    const long before = bench::residentKb();
    for (int second = 0; second < 60; ++second) {
        for (int i = 0; i < 1000; ++i) {
            flashes->addFlashMessage(giftLine(second * 1000 + i, base));
            flashes->checkFlahMessage();
            clock.advance(0.001);
        }
        QCoreApplication::processEvents();
    }
    const long after = bench::residentKb();
    const double growthMb = double(after - before) / 1024.0;
    std::printf(
        "%-10s 60,000 lines: resident %ld kB -> %ld kB, growth %.2f MB, queued %zu (goal under 5 MB)\n",
        "flood", before, after, growthMb, flashes->flashList().size());
    delete window;

    bench::Goals goals;
    const auto cpu = [](const Samples &s, double q) { return Samples::pct(s.cpu, q); };
    goals.atMost("open to the panel's first frame, CPU p50", cpu(open, 0.5), 16, open.failed);
    goals.check("reopenings decode no picture", reopenDecodes == 0,
                QStringLiteral("%1 decoded on %2 reopenings").arg(reopenDecodes).arg(open.cpu.size()));
    goals.atMost("page step + repaint, CPU p95", cpu(page, 0.95), 8, page.failed);
    goals.atMost("lanes frame, CPU p95", cpu(lanes, 0.95), 2, lanes.failed);
    goals.atMost("reward shake frame, CPU p50", cpu(shake, 0.5), 2, shake.failed);
    goals.check("flood of 60,000 lines grows resident memory under 5 MB", growthMb < 5,
                QStringLiteral("%1 MB").arg(growthMb, 0, 'f', 2));
    bench::uptime();
    return goals.finish();
}
