#pragma once

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Orientation.h"
#include "platform/ui/views/View.h"

#include <QPointer>

namespace ui {

// Window levels: windows stack by level, then by the order they were made.
constexpr qreal WindowLevelNormal = 0;
constexpr qreal WindowLevelStatusBar = 1000;
constexpr qreal WindowLevelAlert = 2000;

// A window of the phone: a layer over the whole screen (unless given another frame) inside the one
// desktop window that is the phone's screen. The key window holds the root controller's view and
// the views screens add "to the key window" (the room, panels, sheets, toasts) above it.
class Window : public View {
    Q_OBJECT
public:
    explicit Window(qreal level = WindowLevelNormal);
    ~Window() override;

    qreal windowLevel() const { return m_level; }
    void setWindowLevel(qreal level);

    ViewController *rootViewController() const { return m_root; }
    void setRootViewController(ViewController *vc);

    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Follows the screen's bounds when it turns (on by default).
    bool fillsScreen() const { return m_fillsScreen; }
    void setFillsScreen(bool f) { m_fillsScreen = f; }

protected:
    void layoutSubviews() override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    // The screens laid on the window are watched as they move: the status strip follows them.
    void childEvent(QChildEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    qreal m_level;
    QPointer<ViewController> m_root;
    bool m_fillsScreen = true;
};

// The desktop window that is the phone's screen: 375 x 667 points in portrait, 667 x 375 in landscape.
// Windows live inside it. It turns the emulated device on Ctrl+Left / Ctrl+Right (as a simulator's
// rotate left / rotate right), and its minimise, restore and close are the application's states.
class Screen : public QWidget {
    Q_OBJECT
public:
    static Screen &mainScreen();
    // 375 x 667 unless a test asked for another phone's size.
    static QSizeF portraitSize();
    // Tests lay screens out on the other phones the app runs on: 320 x 480, 320 x 568, 375 x 667 and
    // 414 x 736. Any other size is refused with a warning; an empty size goes back to 375 x 667. The
    // screen and its windows are laid out again at once.
    static bool setPortraitSizeOverride(const QSizeF &size);

    QRectF bounds() const; // follows the interface orientation
    // Re-lays the screen and every window out for the orientation, synchronously.
    void layoutForOrientation(InterfaceOrientation o);
    void addWindow(Window *w);
    void restack();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    Screen();
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
};

} // namespace ui
