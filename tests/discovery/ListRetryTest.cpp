// A home screen started while its service is away says so and loads by itself soon after the
// service returns: away refusing connections, and away on a link that answers nothing.
#include "tests/net/NetTestSupport.h"
#include "tests/support/NetworkWait.h"

#include "app/AppResources.h"
#include "app/net/ZVResponseCache.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "discovery/HomeViewModel.h"
#include "discovery/ZVHomeViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"

#include <QElapsedTimer>

using namespace nettest;

namespace {

class ListRetry : public SandboxTest {
protected:
    // Runs the manual clock `pace` times as fast as the real one (the stand-in's sockets and the
    // requests' silence limits run on real time) until `done` holds or `seconds` of the manual
    // clock have passed; returns how many seconds passed, or -1.
    double runUntil(double seconds, double pace, const std::function<bool()> &done) {
        QElapsedTimer real;
        real.start();
        double moved = 0;
        while (moved < seconds) {
            if (done())
                return moved;
            QTest::qWait(20);
            const double step = std::min(real.elapsed() / 1000.0 * pace - moved, seconds - moved);
            clock.advance(step);
            moved += step;
        }
        return done() ? moved : -1;
    }

    ManualClock clock;
};

} // namespace

TEST_F(ListRetry, AHomeStartedWhileTheServiceIsAwayLoadsWithinThirtySecondsOfItsReturn) {
    initAppResources();
    enum class Away { Refusing, Unanswering };
    const struct {
        const char *name;
        Away away;
        double pace; // the manual clock against the real one
    } cases[] = {{"refusing", Away::Refusing, 40}, {"unanswering", Away::Unanswering, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A stored home page would answer the failed requests: this home has none.
        ASSERT_TRUE(zorvtest::repliesHandled());
        ZVResponseCache::reopenForTesting();
        ZVResponseCache::sharedCache().removeAllObjects();
        const QMap<QString, quint16> ports = server.ports();
        if (c.away == Away::Refusing) {
            server.stop();
        } else {
            SandboxFaults::Fault silent;
            silent.path = QStringLiteral("/api/home");
            silent.kind = SandboxFaults::Kind::NoAnswer;
            silent.count = 1000;
            server.http().faults().add(silent);
        }
        ui::Window window;
        auto *home = new ZVHomeViewController;
        window.setRootViewController(new ui::NavigationController(home));
        window.makeKeyAndVisible();
        const auto overlay = [home] {
            return home->listScreen() ? home->listScreen()->statusView() : nullptr;
        };
        const auto says = [&](int status) { return overlay() && overlay()->status() == status; };
        const auto loaded = [&] {
            return says(ZVLoadStatusSuccess) && !home->viewModel()->items().isEmpty();
        };

        // It says so in its own time, whatever the link: no request waits out the common limit.
        EXPECT_GE(runUntil(8, c.pace, [&] { return says(ZVLoadStatusFail); }), 0);
        EXPECT_TRUE(overlay() && overlay()->isVisible());
        runUntil(c.away == Away::Refusing ? 120 : 4, c.pace, [] { return false; });
        EXPECT_FALSE(loaded());

        if (c.away == Away::Refusing)
            ASSERT_TRUE(server.start(ports));
        else
            server.http().faults().clear();
        const double after = runUntil(30, c.pace, loaded);
        EXPECT_GE(after, 0) << "not loaded within 30 s of the return";
        EXPECT_TRUE(after < 0 || overlay()->isHidden());
    }
}

// A home whose list the service refuses with words to show (busy) tries again at its spacing
// through two minutes of refusals: the words are shown at the first refusal, not at every try.
TEST_F(ListRetry, ARefusalRepeatedAtEveryTryIsShownOnce) {
    initAppResources();
    ASSERT_TRUE(zorvtest::repliesHandled());
    ZVResponseCache::reopenForTesting();
    ZVResponseCache::sharedCache().removeAllObjects();
    const QString homePath = QStringLiteral("/api/home");
    server.http().faults().add(SandboxFaults::Fault::busy(homePath, 1000));
    ui::Window window;
    auto *home = new ZVHomeViewController;
    window.setRootViewController(new ui::NavigationController(home));
    window.makeKeyAndVisible();
    runUntil(120, 40, [] { return false; });
    EXPECT_GT(server.requestLog().count(homePath), 10) << "tried again at its spacing";
    EXPECT_EQ(reactions(), QStringList{QStringLiteral("toast:服务繁忙")});

    server.http().faults().clear();
    EXPECT_GE(runUntil(30, 40, [&] { return !home->viewModel()->items().isEmpty(); }), 0);
}
