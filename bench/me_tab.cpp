// Costs of the me tab on the phone screen (375 x 667 points, offscreen), against the stand-in
// service started in-process on loopback:
//   first frame   from selecting the fourth tab to its first painted frame, the screen made on
//                 that selection, logged in and logged out in alternate runs; the refresh the screen
//                 asks of the service on appearing is sent, never waited for
//   header        the header's refresh on the main thread: the same record again (every
//                 appearance), a changed record (new balances and name), and, for comparison in the
//                 same runs, blurring the avatar's backdrop on the main thread as a synchronous
//                 helper would
// Figures are the main thread's CPU time with the wall time beside it. A case with a failed run
// prints FAIL and the exit status is non-zero. Options: --runs N.
#include "BenchApp.h"
#include "BenchSupport.h"

#include "app/ZVTabBarController.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/BlurCache.h"
#include "platform/ui/views/Images.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/ProfileHeadView.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

struct Timed {
    bench::Stats cpu, wall;
    template <class F> void run(F &&f) {
        const double c0 = bench::threadCpuMs(), w0 = bench::wallMs();
        f();
        cpu.add(bench::threadCpuMs() - c0);
        wall.add(bench::wallMs() - w0);
    }
    void print(const char *name) const {
        const std::string c = std::string(name) + " (cpu)";
        const std::string w = std::string(name) + " (wall)";
        cpu.print(c.c_str());
        wall.print(w.c_str());
    }
};

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool logIn() {
    bool done = false;
    UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                   SandboxSessions::kSamplePassword,
                                                   [&](const std::optional<ZVError> &) { done = true; });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return UserViewModel::sharedInstance().isLogin();
}

std::shared_ptr<UserAllItem> record(int seed) {
    const QString json = QStringLiteral(R"({"user": {"id": "7", "nick_name": "观众%1", "coin": %2, "cash": %3,
        "is_master": %4, "follow_number": %5}, "room": {"id": "10001"}})")
                             .arg(seed)
                             .arg(25000 + seed)
                             .arg(900 + seed)
                             .arg(seed % 2)
                             .arg(seed * 3);
    return ZVJSONMapper::modelWithJSON<UserAllItem>(QJsonDocument::fromJson(json.toUtf8()).object());
}

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int runs = bench::runsOption(argc, argv, 30);
    bench::uptime();

    SandboxServer server;
    if (!bench::startSandbox(server))
        return 1;
    if (!logIn()) {
        std::printf("the sample user could not log in\n");
        return 1;
    }
    const std::shared_ptr<UserAllItem> loggedIn = UserViewModel::sharedInstance().curUserAll();

    // --- first frame
    Timed firstIn, firstOut;
    for (int i = 0; i < 2 * runs; ++i) {
        const bool in = i % 2 == 0;
        UserViewModel::sharedInstance().setCurUserAll(in ? loggedIn : nullptr);
        ui::Window window;
        auto *tabs = new ZVTabBarController;
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        tabs->setSelectedIndex(0);
        settle(150); // the home tab's first answer is in; the me tab has not been shown yet
        Timed &side = in ? firstIn : firstOut;
        bool painted = false;
        side.run([&] {
            tabs->setSelectedIndex(3);
            painted = !window.grab().isNull();
        });
        if (!painted)
            ++side.cpu.failures;
        settle(50);
    }
    UserViewModel::sharedInstance().setCurUserAll(loggedIn);

    // --- header
    QWidget screen;
    screen.resize(375, 667);
    screen.show();
    ProfileHeadView head(&screen);
    head.setFrame(QRectF(0, 0, 375, ProfileHeadView::headHight()));
    head.setItem(loggedIn);
    ui::BlurCache::shared().waitForJobs();
    settle(200);
    Timed same, changed, syncBlur;
    const qreal dpr = head.devicePixelRatioF();
    const QSize backdrop = (QSizeF(88, 88) * dpr).toSize();
    const QImage avatar = ui::imageNamed(UserItem::defaultAvatar()).toImage();
    for (int i = 0; i < runs * 4; ++i) {
        switch (i % 3) {
        case 0:
            same.run([&] { head.setItem(loggedIn); });
            break;
        case 1:
            changed.run([&] { head.setItem(record(i)); });
            break;
        default:
            syncBlur.run([&] {
                if (ui::BlurCache::blur(avatar, backdrop, ProfileHeadView::kBlurRadius * dpr,
                                        ui::BlurStyle::None)
                        .isNull())
                    ++syncBlur.cpu.failures;
            });
        }
        ui::BlurCache::shared().waitForJobs();
        QCoreApplication::processEvents();
    }

    firstIn.print("me tab first frame, logged in");
    firstOut.print("me tab first frame, logged out");
    same.print("header refresh, same record");
    changed.print("header refresh, changed record");
    syncBlur.print("backdrop blurred on the main thread");
    std::printf("blurs asked %d, stale results dropped %d\n", head.blursRequested(),
                head.staleBlursDropped());

    bench::Goals goals;
    goals.runs("me tab first frame, logged in", firstIn.cpu.failures, runs);
    goals.runs("me tab first frame, logged out", firstOut.cpu.failures, runs);
    goals.runs("backdrop blurred on the main thread", syncBlur.cpu.failures,
               qsizetype(syncBlur.cpu.ms.size()));
    bench::uptime();
    UserViewModel::sharedInstance().setCurUserAll(nullptr);
    return goals.finish();
}
