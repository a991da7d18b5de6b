// The login family's speed goals: the login sheet's first frame after the call that raises it and
// the frames of its slide (beside a plain screen presented with the same animator), one keystroke
// in the mobile-number field (beside a plain line edit), and the account screen built from the
// cached list while the service does not answer. A small program rather than Google Benchmark,
// for medians and p95 of alternated runs. A case with a failed run (a raise with no frame, a
// reformat gone wrong, an account screen without rows) prints FAIL and the exit status is non-zero.
//   bench_login_sheet [RUNS]      (default 15 runs of each side, alternated)
#include "bench/BenchApp.h"
#include "bench/BenchSupport.h"

#include "app/ZVBaseViewController.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/version/FadeAnimator.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/ZVAccountBindViewController.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::Stats;
using bench::uptime;

template <class F> bool waitFor(F done, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeout_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// One typed character, as the keyboard delivers it.
void type(QWidget *field, QChar c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
    QCoreApplication::sendEvent(field, &release);
}

// Times every paint of the phone window: how long each update request takes to handle.
class TimingApp : public QApplication {
public:
    using QApplication::QApplication;
    QObject *watched = nullptr;
    std::vector<std::pair<qint64, double>> frames; // end (ns since start), duration (ms)
    QElapsedTimer clock;
    bool notify(QObject *receiver, QEvent *event) override {
        if (receiver != watched || event->type() != QEvent::UpdateRequest)
            return QApplication::notify(receiver, event);
        const qint64 begin = clock.nsecsElapsed();
        const bool r = QApplication::notify(receiver, event);
        const qint64 end = clock.nsecsElapsed();
        frames.emplace_back(end, double(end - begin) / 1e6);
        return r;
    }
};

class PlainSheet : public ZVBaseViewController, public ui::TransitioningDelegate {
public:
    PlainSheet() {
        setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
        setTransitioningDelegate(this);
    }
    ui::AnimatedTransitioning *animationControllerForPresented(ui::ViewController *,
                                                               ui::ViewController *) override {
        return &present;
    }
    ui::AnimatedTransitioning *animationControllerForDismissed(ui::ViewController *) override {
        return &dismiss;
    }
    FadeAnimator present{0}, dismiss{1};
};

// One raise: first frame after the call, and every frame of the 0.3 s slide.
void raise(TimingApp &app, ui::ViewController &root, bool login, Stats &first, Stats &slide) {
    app.frames.clear();
    const qint64 start = app.clock.nsecsElapsed();
    QPointer<ui::ViewController> sheet;
    if (login) {
        sheet = ZVLoginPanelViewController::showOnViewController(&root);
    } else {
        sheet = new PlainSheet;
        root.presentViewController(sheet, true);
    }
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 450)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (app.frames.empty()) {
        ++first.failures;
    } else {
        first.add(double(app.frames.front().first - start) / 1e6);
        for (const auto &f : app.frames)
            slide.add(f.second);
    }
    if (auto *panel = qobject_cast<ZVLoginPanelViewController *>(sheet.data()))
        panel->dismiss();
    else
        root.dismissViewControllerAnimated(false);
    wait.restart();
    while (wait.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp app(argc, argv);
    app.clock.start();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    uptime();

    SandboxServer server;
    if (!bench::startSandbox(server))
        return 1;
    UserViewModel::sharedInstance().setCurUserAll(nullptr);

    ui::Window window;
    auto *root = new ui::NavigationController(new ui::ViewController);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    waitFor(
        [] {
            return ui::Screen::mainScreen().windowHandle() &&
                   ui::Screen::mainScreen().windowHandle()->isExposed();
        },
        5000);
    app.watched = &ui::Screen::mainScreen(); // widgets repaint on the top-level widget's update request

    Stats loginFirst, loginSlide, plainFirst, plainSlide;
    for (int r = 0; r < runs; ++r) {
        raise(app, *root, true, loginFirst, loginSlide);
        raise(app, *root, false, plainFirst, plainSlide);
    }
    loginFirst.print("login sheet: call to first frame");
    plainFirst.print("plain screen, same animator: call to first frame");
    loginSlide.print("login sheet: one frame of the slide");
    plainSlide.print("plain screen: one frame of the slide");

    // Keystrokes: eleven digits typed, then cleared, alternating the two fields.
    Stats phone, plain;
    ZVPhoneTextField phoneField;
    QLineEdit plainField;
    for (int r = 0; r < runs * 10; ++r) {
        for (QLineEdit *field : {static_cast<QLineEdit *>(&phoneField), &plainField}) {
            field->clear();
            for (const QChar c : QStringLiteral("13800138000")) {
                QElapsedTimer t;
                t.start();
                type(field, c);
                (field == &plainField ? plain : phone).add(double(t.nsecsElapsed()) / 1e6);
            }
        }
    }
    if (phoneField.text() != QStringLiteral("138-0013-8000"))
        ++phone.failures;
    phone.print("phone field: one keystroke with the reformat");
    plain.print("plain line edit: one keystroke");

    // The account screen from the cached list: log in, load once, then the service stops answering.
    bool done = false;
    UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                   SandboxSessions::kSamplePassword,
                                                   [&](const std::optional<ZVError> &) { done = true; });
    waitFor([&] { return done; }, 10000);
    Stats cached, live;
    for (int r = 0; r < runs * 2; ++r) {
        const bool offline = r % 2 == 1;
        if (offline) {
            SandboxFaults::Fault down;
            down.path = QStringLiteral("/passport/user/getBindList");
            down.kind = SandboxFaults::Kind::Status;
            server.http().faults().add(down);
        }
        QElapsedTimer t;
        t.start();
        auto *screen = new ZVAccountBindViewController;
        root->pushViewController(screen, false);
        if (waitFor([screen] { return screen->tableView()->sectionCount() > 0; }, 5000))
            (offline ? cached : live).add(double(t.nsecsElapsed()) / 1e6);
        else
            ++(offline ? cached : live).failures;
        root->popViewControllerAnimated(false);
        QCoreApplication::processEvents();
    }
    live.print("account screen: push to rows, list from the service");
    cached.print("account screen: push to rows, service down, cache");

    bench::Goals goals;
    goals.runs("login sheet: call to first frame", loginFirst.failures, runs);
    goals.runs("plain screen: call to first frame", plainFirst.failures, runs);
    goals.runs("phone field: the typed number reformatted", phone.failures, 1);
    goals.runs("account screen from the service", live);
    goals.runs("account screen from the cache", cached);
    uptime();
    return goals.finish();
}
