/*
 * Builds the phone's display from nested widgets: Screen is the one fixed-size desktop widget, and
 * Window layers are its children. A Window holds a root controller's view, tells that controller
 * when it appears or disappears, and reports moves of its direct children while it is the key
 * window. Application keeps the window list that stacking and layout walk, so a Window registers
 * there before it joins the Screen. Size overrides and orientation changes both go through
 * layoutForOrientation, which resizes everything from bounds().
 */
#include "platform/ui/system/Window.h"

#include "platform/foundation/PlatformLogging.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/system/SystemKeyboard.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <iterator>

namespace ui {

Window::Window(qreal level) : View(&Screen::mainScreen()), m_level(level) {
    setFrame(Screen::mainScreen().bounds());
    // An explicit hide keeps Qt from showing this child along with the Screen; it waits for its
    // own show().
    hide();
    Application::shared().registerWindow(this);
    Screen::mainScreen().addWindow(this);
}

Window::~Window() {
    // Unparented first, or Qt would delete the view with the window's other children while its
    // controller may live on.
    if (m_root && m_root->viewIfLoaded() && m_root->viewIfLoaded()->parentWidget() == this)
        m_root->viewIfLoaded()->setParent(nullptr);
    Application::shared().unregisterWindow(this);
}

void Window::setWindowLevel(qreal level) {
    m_level = level;
    Screen::mainScreen().restack();
}

void Window::setRootViewController(ViewController *vc) {
    if (vc == m_root)
        return;
    // Read once up front: a hidden window sends no appearance calls here and leaves them to
    // showEvent.
    const bool visible = isVisible();
    if (m_root) {
        if (visible)
            m_root->beginAppearanceTransition(false, false);
        if (QWidget *old = m_root->viewIfLoaded())
            old->hide();
        if (visible)
            m_root->endAppearanceTransition();
    }
    m_root = vc;
    if (!vc)
        return;
    QWidget *v = vc->view();
    // setParent hides a widget, hence the show() below.
    v->setParent(this);
    ui::setFrame(v, bounds());
    setAutoresizingMask(v, FlexibleSize);
    // Goes beneath views already laid on the window, which must stay above the root's.
    v->lower();
    if (visible)
        vc->beginAppearanceTransition(true, false);
    v->show();
    if (visible)
        vc->endAppearanceTransition();
    Application::shared().updateStatusBarAppearance();
}

void Window::makeKeyAndVisible() {
    Application::shared().setKeyWindow(this);
    if (windowLevel() == WindowLevelNormal) {
        StatusBar::shared();
        SystemKeyboard::shared(); // starts watching for text inputs taking focus
    }
    show();
    raise();
    // Has the last word over raise(): the final order is that of Application's window list.
    Screen::mainScreen().restack();
    if (!Screen::mainScreen().isVisible())
        Screen::mainScreen().show();
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

void Window::layoutSubviews() {
    if (m_root && m_root->viewIfLoaded())
        ui::setFrame(m_root->viewIfLoaded(), bounds());
}

void Window::showEvent(QShowEvent *e) {
    View::showEvent(e);
    // The state check prevents a second appearance when setRootViewController has already sent
    // one.
    if (m_root && m_root->appearance() == ViewController::Appearance::Disappeared) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent *e) {
    View::hideEvent(e);
    if (m_root && m_root->appearance() == ViewController::Appearance::Appeared) {
        m_root->beginAppearanceTransition(false, false);
        m_root->endAppearanceTransition();
    }
}

void Window::childEvent(QChildEvent *e) {
    View::childEvent(e);
    QObject *child = e->child();
    if (e->added() && child->isWidgetType())
        child->installEventFilter(this);
    else if (e->removed())
        child->removeEventFilter(this);
}

bool Window::eventFilter(QObject *obj, QEvent *e) {
    // Only watches: the event still reaches the child, whose geometry has already changed by now.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && obj->parent() == this && isKeyWindow())
        Application::shared().screensMoved();
    return View::eventFilter(obj, e);
}

namespace {
QSizeF &portraitOverride() {
    static QSizeF size;
    return size;
}
} // namespace

QSizeF Screen::portraitSize() {
    const QSizeF s = portraitOverride();
    return s.isEmpty() ? QSizeF(375, 667) : s;
}

bool Screen::setPortraitSizeOverride(const QSizeF &size) {
    static const QSizeF phones[] = {{320, 480}, {320, 568}, {375, 667}, {414, 736}};
    // Sizes must be given upright: 667 x 375 is refused although 375 x 667 is listed.
    if (!size.isEmpty() && std::find(std::begin(phones), std::end(phones), size) == std::end(phones)) {
        qCWarning(lcPlatform, "Screen: no phone is %gx%g points", size.width(), size.height());
        return false;
    }
    // Stored before the layout below, which reads it back through portraitSize().
    portraitOverride() = size.isEmpty() ? QSizeF() : size;
    Screen &screen = mainScreen();
    screen.layoutForOrientation(screen.m_orientation);
    return true;
}

Screen &Screen::mainScreen() {
    // Never deleted, so no widget is destroyed after QApplication at exit; the first call needs a
    // QApplication.
    static Screen *screen = new Screen;
    return *screen;
}

Screen::Screen() : QWidget(nullptr) {
    setWindowTitle(QStringLiteral("Zorv"));
    setFixedSize(portraitSize().toSize());
    setAttribute(Qt::WA_QuitOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    // The turn keys work whatever has focus inside the phone, text inputs included.
    qApp->installEventFilter(this);
}

QRectF Screen::bounds() const {
    const QSizeF s = portraitSize();
    // Landscape swaps the sides: 375 x 667 becomes 667 x 375.
    return isLandscape(m_orientation) ? QRectF(0, 0, s.height(), s.width()) : QRectF(QPointF(0, 0), s);
}

void Screen::layoutForOrientation(InterfaceOrientation o) {
    // Set first, because bounds() depends on it.
    m_orientation = o;
    setFixedSize(bounds().size().toSize());
    for (Window *w : Application::shared().windows()) {
        if (w->fillsScreen())
            w->setFrame(bounds());
    }
    Application::shared().updateStatusBarAppearance();
}

void Screen::addWindow(Window *w) {
    if (w->parentWidget() != this)
        w->setParent(this);
    restack();
}

void Screen::restack() {
    // Each raise goes above the one before, so the last window listed ends on top.
    for (Window *w : Application::shared().windows())
        w->raise();
}

bool Screen::event(QEvent *e) {
    return QWidget::event(e);
}

void Screen::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    if (windowState() & Qt::WindowMinimized)
        Application::shared().resignActive();
    else
        Application::shared().becomeActive();
}

void Screen::closeEvent(QCloseEvent *e) {
    Application::shared().terminate();
    QWidget::closeEvent(e);
}

} // namespace ui

namespace ui {

bool Screen::eventFilter(QObject *obj, QEvent *e) {
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(obj);
    // The filter sits on the whole application, so keys meant for other desktop windows are let
    // through here.
    if (w->window() != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    // Ctrl+Shift+Left, for one, still reaches a text input to select by word.
    if (!(key->modifiers() & Qt::ControlModifier) ||
        (key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)))
        return false;
    if (key->key() == Qt::Key_Left) {
        Device::currentDevice().rotateLeft();
        // Consumed, so a focused input doesn't also move its cursor.
        return true;
    }
    if (key->key() == Qt::Key_Right) {
        Device::currentDevice().rotateRight();
        return true;
    }
    return false;
}

} // namespace ui
