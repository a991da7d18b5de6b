#include "platform/ui/system/Application.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/View.h"

#include <QCoreApplication>

#include <algorithm>

namespace ui {

Application &Application::shared() {
    static auto *app = new Application;
    return *app;
}

Application::Application() {
    if (auto *core = QCoreApplication::instance())
        connect(core, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
}

QList<Window *> Application::windows() const {
    QList<Window *> list;
    for (const auto &w : m_windows)
        if (w)
            list << w.data();
    std::stable_sort(list.begin(), list.end(),
                     [](Window *a, Window *b) { return a->windowLevel() < b->windowLevel(); });
    return list;
}

Window *Application::keyWindow() const {
    return m_keyWindow;
}

Window *Application::delegateWindow() const {
    return m_delegateWindow;
}

void Application::setDelegateWindow(Window *w) {
    m_delegateWindow = w;
}

ViewController *Application::rootViewController() const {
    return m_keyWindow ? m_keyWindow->rootViewController() : nullptr;
}

ViewController *Application::topViewController() const {
    return ViewController::topViewControllerWithRootViewController(rootViewController());
}

void Application::registerWindow(Window *w) {
    m_windows.append(w);
}

void Application::unregisterWindow(Window *w) {
    m_windows.removeIf([w](const QPointer<Window> &p) { return !p || p == w; });
}

void Application::setKeyWindow(Window *w) {
    m_keyWindow = w;
    updateStatusBarAppearance();
}

void Application::resignActive() {
    if (m_state != State::Active)
        return;
    auto &center = NotificationCenter::defaultCenter();
    m_state = State::Inactive;
    center.post(kApplicationWillResignActiveNotification, this);
    m_state = State::Background;
    center.post(kApplicationDidEnterBackgroundNotification, this);
}

void Application::becomeActive() {
    if (m_state == State::Active || m_terminated)
        return;
    auto &center = NotificationCenter::defaultCenter();
    if (m_state == State::Background) {
        m_state = State::Inactive;
        center.post(kApplicationWillEnterForegroundNotification, this);
    }
    m_state = State::Active;
    center.post(kApplicationDidBecomeActiveNotification, this);
}

void Application::terminate() {
    if (m_terminated)
        return;
    // Quitting from the front passes through "resign active" first, as on the phone, so whatever is
    // saved on resigning is saved on quitting too.
    resignActive();
    m_terminated = true;
    NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification, this);
}

namespace {

// The front-most of the window's screens whose view reaches into the status strip where it is drawn
// now: the views of the root, of what is presented and of a screen laid over the window by itself
// are the window's children, front-most last. A screen sliding in takes the strip as its edge
// passes under it, and one sliding out gives it back as its edge leaves it, so that the strip never
// shows over a screen that hides it, nor is missing over one laid out for it. A view that stays
// clear of the strip (a small floating video) has no say; nor has a screen on its way out.
ViewController *frontScreen(Window *window) {
    const QRectF strip(0, 0, ui::bounds(window).width(), StatusBar::kHeight);
    const QObjectList children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (!(*it)->isWidgetType())
            continue;
        auto *view = static_cast<QWidget *>(*it);
        ViewController *vc = ViewController::owning(view);
        if (view->isHidden() || !vc || vc->viewIfLoaded() != view || vc->isBeingDismissed())
            continue;
        if (detail::presentationFrame(view).intersects(strip))
            return vc;
    }
    return window->rootViewController();
}

ViewController *statusBarOwner(bool forHidden) {
    Window *window = Application::shared().keyWindow();
    ViewController *vc = window ? frontScreen(window) : nullptr;
    if (!vc)
        return nullptr;
    while (vc->presentedViewController() && !vc->presentedViewController()->isBeingDismissed())
        vc = vc->presentedViewController();
    for (int guard = 0; guard < 64; ++guard) {
        ViewController *child = forHidden ? vc->childViewControllerForStatusBarHidden()
                                          : vc->childViewControllerForStatusBarStyle();
        if (!child || child == vc)
            break;
        vc = child;
    }
    return vc;
}

} // namespace

bool Application::isStatusBarHidden() const {
    if (isLandscape(m_orientation))
        return true; // a phone shows no status bar in landscape
    ViewController *vc = statusBarOwner(true);
    return vc && vc->prefersStatusBarHidden();
}

StatusBarStyle Application::statusBarStyle() const {
    ViewController *vc = statusBarOwner(false);
    return vc ? vc->preferredStatusBarStyle() : StatusBarStyle::Default;
}

void Application::updateStatusBarAppearance() {
    m_shownHidden = isStatusBarHidden();
    m_shownStyle = statusBarStyle();
    emit statusBarAppearanceChanged();
}

void Application::screensMoved() {
    if (isStatusBarHidden() != m_shownHidden || statusBarStyle() != m_shownStyle)
        updateStatusBarAppearance();
}

} // namespace ui
