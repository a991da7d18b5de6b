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
#include <QLabel>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kOpenLimit = 5.5, kPageLimit = 4.5, kLanesLimit = 3.5, kShakeLimit = 140;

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

// The anchor of the panel's figures: what a plain Qt program makes to show the same, a sheet at the
// bottom of the window with pages of eight tool buttons (a gift's picture above its name and price)
// in a content widget that slides, and the balances in labels below.
struct PlainGiftPanel {
    QWidget *sheet;
    QWidget *content;
    explicit PlainGiftPanel(QWidget *window) : sheet(new QWidget(window)) {
        sheet->setGeometry(0, 409, 375, 258);
        sheet->setAutoFillBackground(true);
        sheet->setPalette(QPalette(QColor(30, 30, 30)));
        content = new QWidget(sheet);
        content->setGeometry(0, 0, 375 * 6, 218);
        const QIcon picture(bench::picture(60, 60, 3));
        for (int i = 0; i < 48; ++i) {
            auto *button = new QToolButton(content);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIcon(picture);
            button->setIconSize(QSize(44, 44));
            button->setText(QStringLiteral("礼物%1\n%2 Zorv毛").arg(i).arg(i * 10));
            const int page = i / 8, k = i % 8;
            button->setGeometry(page * 375 + (k % 4) * 93, (k / 4) * 109, 93, 109);
        }
        (new QLabel(QStringLiteral("Zorv毛 1200  Zorv牙 30"), sheet))->setGeometry(10, 226, 250, 24);
        sheet->show();
    }
    ~PlainGiftPanel() { delete sheet; }
};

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

    Samples open, plainOpen;
    const int decodesBefore = ImageLoader::shared().decodeCount();
    for (int r = 0; r < std::max(20, runs / 10); ++r) {
        ZVPortraitGiftView *panel = nullptr;
        open.time([&] { panel = openPanel(); });
        panel->dismiss();
        wait(5);
        std::unique_ptr<PlainGiftPanel> plain;
        plainOpen.time([&] {
            plain = std::make_unique<PlainGiftPanel>(window);
            paint(window);
        });
        plain.reset();
        wait(5);
    }
    const int reopenDecodes = ImageLoader::shared().decodeCount() - decodesBefore;
    open.print("open", "to the panel's first frame");
    plainOpen.print("  anchor", "plain tool buttons made and painted");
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
    page.print("page", "a 12-point step of the pages' slide");
    panel->dismiss();
    wait(20);
    Samples plainPage;
    {
        PlainGiftPanel plain(window);
        for (int r = 0; int(plainPage.cpu.size()) < runs; ++r) {
            const qreal max = 375.0 * 5;
            const qreal x = std::fmod(r * 12.0, 2 * max);
            plainPage.time([&] {
                plain.content->move(-int(x <= max ? x : 2 * max - x), 0);
                paint(window);
            });
        }
    }
    plainPage.print("  anchor", "plain tool buttons slid");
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
    lanes.print("lanes", "a frame of both lanes");
    // The anchor: two plain labels (a picture and a line of text each) sliding in, as the lanes do.
    Samples plainLanes;
    {
        QLabel *lane[2];
        for (int k = 0; k < 2; ++k) {
            lane[k] = new QLabel(QStringLiteral("观众%1 送了 火箭%1").arg(k), window);
            lane[k]->setAutoFillBackground(true);
            lane[k]->setPalette(QPalette(QColor(0, 0, 0, 120)));
            lane[k]->show();
        }
        for (int r = 0; int(plainLanes.cpu.size()) < runs; ++r) {
            plainLanes.time([&] {
                for (int k = 0; k < 2; ++k)
                    lane[k]->setGeometry(-270 + (r * 8) % 270, 313 + k * 65, 270, 60);
                paint(window);
            });
        }
        delete lane[0];
        delete lane[1];
    }
    plainLanes.print("  anchor", "two plain labels sliding");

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
    shake.print("shake", "a frame of the reward's shake");
    // The anchor: a plain label of the reward's size showing a picture, repainted.
    Samples plainShake;
    {
        QLabel coin(window);
        coin.setPixmap(bench::picture(48, 54, 5));
        coin.setGeometry(325, 543, 48, 54);
        coin.show();
        for (int r = 0; r < runs; ++r)
            plainShake.time([&] {
                coin.move(325 + r % 3 - 1, 543);
                coin.repaint();
            });
    }
    plainShake.print("  anchor", "a plain label repainted");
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
    // The limits are the milliseconds these figures were held to (the open in 16, a page step at
    // worst in 8, a frame of the lanes at worst in 2, of the shake in 2) over the anchors' figures
    // on the 8-core VM.
    goals.ratioAtMost("open to the panel's first frame, CPU p50", cpu(open, 0.5), cpu(plainOpen, 0.5),
                      kOpenLimit, open.failed);
    goals.check("reopenings decode no picture", reopenDecodes == 0,
                QStringLiteral("%1 decoded on %2 reopenings").arg(reopenDecodes).arg(open.cpu.size()));
    goals.ratioAtMost("page step + repaint, CPU p95", cpu(page, 0.95), cpu(plainPage, 0.95), kPageLimit,
                      page.failed);
    goals.ratioAtMost("lanes frame, CPU p95", cpu(lanes, 0.95), cpu(plainLanes, 0.95), kLanesLimit,
                      lanes.failed);
    goals.ratioAtMost("reward shake frame, CPU p50", cpu(shake, 0.5), cpu(plainShake, 0.5), kShakeLimit,
                      shake.failed);
    goals.check("flood of 60,000 lines grows resident memory under 5 MB", growthMb < 5,
                QStringLiteral("%1 MB").arg(growthMb, 0, 'f', 2));
    bench::uptime();
    return goals.finish();
}
