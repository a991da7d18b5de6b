#include "platform/ui/SystemKeyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/Window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

namespace {

bool isTextInput(const QWidget *w) {
    if (!w)
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}

// The picture of a keyboard: grey keys on a light panel. It takes no focus and does nothing with
// clicks, so typing goes on in the input that raised it.
class KeyboardPanel : public View {
public:
    using View::View;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(209, 212, 217));
        const int rows[] = {10, 9, 7, 3};
        const qreal rowH = height() / 4.0;
        p.setPen(Qt::NoPen);
        for (int r = 0; r < 4; ++r) {
            const int keys = rows[r];
            const qreal keyW = r == 3 ? width() / 5.0 : width() / 10.0;
            const qreal total = r == 3 ? width() : keyW * keys;
            qreal x = (width() - total) / 2;
            for (int k = 0; k < keys; ++k) {
                const qreal w = r == 3 && k == 1 ? keyW * 3 : keyW;
                p.setBrush(QColor(255, 255, 255));
                p.drawRoundedRect(QRectF(x + 3, r * rowH + 6, w - 6, rowH - 12), 5, 5);
                x += w;
            }
        }
    }
    void mousePressEvent(QMouseEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *) override {}
};

} // namespace

SystemKeyboard &SystemKeyboard::shared() {
    static auto *k = new SystemKeyboard;
    return *k;
}

SystemKeyboard::SystemKeyboard() {
    connect(qApp, &QApplication::focusChanged, this, &SystemKeyboard::focusChanged);
}

QRectF SystemKeyboard::shownFrame() const {
    const QRectF screen = Screen::mainScreen().bounds();
    const qreal h = screen.width() > screen.height() ? kLandscapeHeight : kPortraitHeight;
    return QRectF(0, screen.height() - h, screen.width(), h);
}

QRectF SystemKeyboard::hiddenFrame() const {
    const QRectF screen = Screen::mainScreen().bounds();
    const QRectF shown = shownFrame();
    return QRectF(0, screen.height(), screen.width(), shown.height());
}

QRectF SystemKeyboard::frame() const {
    return m_visible ? shownFrame() : hiddenFrame();
}

void SystemKeyboard::focusChanged(QWidget *, QWidget *now) {
    const bool inPhone = now && now->window() == &Screen::mainScreen();
    if (inPhone && isTextInput(now)) {
        show(now);
        return;
    }
    if (m_visible)
        hide();
}

void SystemKeyboard::ensureWindow() {
    if (m_window)
        return;
    // Above the app's windows, below alerts.
    m_window = new Window(WindowLevelStatusBar - 1);
    m_window->setFillsScreen(false);
    m_window->setObjectName(QStringLiteral("SystemKeyboard"));
    auto *panel = new KeyboardPanel(m_window);
    panel->setFocusPolicy(Qt::NoFocus);
    setAutoresizingMask(panel, FlexibleSize);
    m_window->setFocusPolicy(Qt::NoFocus);
}

void SystemKeyboard::post(const QString &name, const QRectF &begin, const QRectF &end) {
    NotificationCenter::defaultCenter().post(name, nullptr,
                                             {{kKeyboardFrameBeginUserInfoKey, begin},
                                              {kKeyboardFrameEndUserInfoKey, end},
                                              {kKeyboardAnimationDurationUserInfoKey, kAnimationSeconds},
                                              {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve}});
}

void SystemKeyboard::show(QWidget *input) {
    m_input = input;
    if (m_visible)
        return;
    ensureWindow();
    const QRectF begin = hiddenFrame(), end = shownFrame();
    m_visible = true;
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardWillShowNotification, begin, end);
    m_window->setFrame(begin);
    if (QWidget *panel = m_window->findChild<QWidget *>())
        ui::setFrame(panel, ui::bounds(m_window));
    m_window->show();
    Screen::mainScreen().restack();
    QPointer<SystemKeyboard> self(this);
    Animator::animate(kAnimationSeconds, {Change::frameTo(m_window, end)}, [this, begin, end](bool) {
        if (!m_visible)
            return;
        post(kKeyboardDidShowNotification, begin, end);
        post(kKeyboardDidChangeFrameNotification, begin, end);
    });
}

void SystemKeyboard::hide() {
    m_input = nullptr;
    if (!m_visible)
        return;
    const QRectF begin = shownFrame(), end = hiddenFrame();
    m_visible = false;
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardWillHideNotification, begin, end);
    Animator::animate(kAnimationSeconds, {Change::frameTo(m_window, end)}, [this, begin, end](bool) {
        if (m_visible)
            return;
        if (m_window)
            m_window->hide();
        post(kKeyboardDidHideNotification, begin, end);
        post(kKeyboardDidChangeFrameNotification, begin, end);
    });
}

void SystemKeyboard::screenDidTurn() {
    if (!m_window)
        return;
    const QRectF end = frame();
    const QRectF begin = m_window->frame();
    Animator::removeAllAnimations(m_window);
    m_window->setFrame(end);
    if (m_visible && begin != end) {
        post(kKeyboardWillChangeFrameNotification, begin, end);
        post(kKeyboardDidChangeFrameNotification, begin, end);
    }
}

} // namespace ui
