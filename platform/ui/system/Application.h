#pragma once

#include "platform/ui/system/Orientation.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace ui {

class ViewController;
class Window;

// The phone application object: its windows, the key window, the status bar, the application state
// and the icon badge. State changes post the platform's notifications (Notifications.h) through the
// NotificationCenter. Minimising the phone window is "resign active" then "enter background";
// restoring it is "enter foreground" then "become active"; quitting is "terminate". Focus changes
// are not application states.
class Application : public QObject {
    Q_OBJECT
public:
    enum class State { Active = 0, Inactive = 1, Background = 2 };

    static Application &shared();

    QList<Window *> windows() const; // back to front: by level, then by age
    Window *keyWindow() const;
    // The application delegate's window (the one the shell lives in).
    Window *delegateWindow() const;
    void setDelegateWindow(Window *w);
    ViewController *rootViewController() const; // of the key window
    ViewController *topViewController() const;

    State applicationState() const { return m_state; }
    void resignActive(); // the window was minimised
    void becomeActive(); // the window was restored
    void terminate();    // the program is quitting (posted once)

    InterfaceOrientation statusBarOrientation() const { return m_orientation; }
    // Asked of the screen in front: of the key window's screens (its root, what is presented, a
    // screen laid over the window by itself), the front-most whose view covers the strip, and
    // through it the child it names. A screen that wants the strip hidden thus has it hidden only
    // while nothing is raised over it; whatever is raised has its own say.
    bool isStatusBarHidden() const;
    StatusBarStyle statusBarStyle() const;
    // The screens' answers may have changed, or which screen is in front.
    void updateStatusBarAppearance();
    // A screen of the key window moved on screen (a step of a slide, a drag): tells the change only
    // when the strip's answer is another one now.
    void screensMoved();

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int n) { m_badge = n; }

    // Used by the window machinery.
    void registerWindow(Window *w);
    void unregisterWindow(Window *w);
    void setKeyWindow(Window *w);
    void setStatusBarOrientation(InterfaceOrientation o) { m_orientation = o; }

signals:
    void statusBarAppearanceChanged();

private:
    Application();
    QList<QPointer<Window>> m_windows;
    QPointer<Window> m_keyWindow;
    QPointer<Window> m_delegateWindow;
    State m_state = State::Active;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    bool m_terminated = false;
    int m_badge = 0;
    // The answer last told, so that moves tell only a change.
    bool m_shownHidden = false;
    StatusBarStyle m_shownStyle = StatusBarStyle::Default;
};

} // namespace ui
