#include "platform/ui/system/SystemKeyboard.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/system/KeyboardKeys.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Fonts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextEdit>

#include <limits>
#include <vector>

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

constexpr Qt::InputMethodHints kNumericHints =
    Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly | Qt::ImhDialableCharactersOnly;

SystemKeyboard::Layout layoutFor(const QWidget *input) {
    const bool numeric =
        qobject_cast<const QAbstractSpinBox *>(input) || (input->inputMethodHints() & kNumericHints);
    return numeric ? SystemKeyboard::Layout::NumberPad : SystemKeyboard::Layout::Letters;
}

// The characters a numeric line edit takes, by its hint.
QString allowedPattern(Qt::InputMethodHints hints) {
    if (hints & Qt::ImhDigitsOnly)
        return QStringLiteral("[0-9]*");
    if (hints & Qt::ImhFormattedNumbersOnly)
        return QStringLiteral("[0-9.,+-]*");
    if (hints & Qt::ImhDialableCharactersOnly)
        return QStringLiteral("[0-9+*#]*");
    return {};
}

// A line edit marked numeric and without a validator of its own gets one, so that letters reach it
// neither from the physical keyboard nor by pasting.
void restrictToItsHint(QWidget *input) {
    auto *line = qobject_cast<QLineEdit *>(input);
    if (!line || line->validator())
        return;
    const QString pattern = allowedPattern(line->inputMethodHints());
    if (!pattern.isEmpty())
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
}

bool hidesItsText(const QLineEdit *line) {
    return line->echoMode() == QLineEdit::Password || line->echoMode() == QLineEdit::NoEcho;
}

// A line edit that hides its text keeps its caret at the end, as a phone's secure field does: a
// tap anywhere in it gives it the caret there, a drag selects nothing, and an arrow key that leaves
// no selection puts the caret back. Otherwise characters the user cannot see would stay after the
// caret, and a backspace would erase one of the middle. The right button keeps its menu (paste).
class SecureCaret : public QObject {
public:
    static void keep(QWidget *input) {
        auto *line = qobject_cast<QLineEdit *>(input);
        if (!line || line->property(kKeptProp).toBool())
            return;
        line->setProperty(kKeptProp, true);
        auto *keeper = new SecureCaret(line);
        line->installEventFilter(keeper);
        connect(line, &QLineEdit::cursorPositionChanged, keeper, [line] {
            if (hidesItsText(line) && !line->hasSelectedText())
                toEnd(line);
        });
        if (hidesItsText(line) && !line->hasSelectedText())
            toEnd(line);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *line = static_cast<QLineEdit *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            break;
        default:
            return false;
        }
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!hidesItsText(line) || !((mouse->buttons() | mouse->button()) & Qt::LeftButton))
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            if (!line->hasFocus() && (line->focusPolicy() & Qt::ClickFocus))
                line->setFocus(Qt::MouseFocusReason);
            line->deselect();
            toEnd(line);
        }
        return true;
    }

private:
    static constexpr const char *kKeptProp = "_ui_secureCaret";
    explicit SecureCaret(QLineEdit *line) : QObject(line) {}
    static void toEnd(QLineEdit *line) {
        if (line->cursorPosition() != line->text().size())
            line->end(false);
    }
};

const char *const kReturnTypeProp = "_ui_returnKeyType";
const char *const kReturnAutoProp = "_ui_returnKeyAuto";

bool isMultiLine(const QWidget *input) {
    return qobject_cast<const QTextEdit *>(input) || qobject_cast<const QPlainTextEdit *>(input);
}

QString inputText(const QWidget *input) {
    if (auto *line = qobject_cast<const QLineEdit *>(input))
        return line->text();
    if (auto *text = qobject_cast<const QTextEdit *>(input))
        return text->toPlainText();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(input))
        return plain->toPlainText();
    return {};
}

QString returnCaptionFor(const QWidget *input) {
    switch (returnKeyType(input)) {
    case ReturnKeyType::Go:
        return QStringLiteral("前往");
    case ReturnKeyType::Next:
        return QStringLiteral("下一项");
    case ReturnKeyType::Search:
        return QStringLiteral("搜索");
    case ReturnKeyType::Send:
        return QStringLiteral("发送");
    case ReturnKeyType::Done:
        return QStringLiteral("完成");
    case ReturnKeyType::Default:
        break;
    }
    return isMultiLine(input) ? QStringLiteral("换行") : QStringLiteral("完成");
}

bool returnEnabledFor(const QWidget *input) {
    return !input || !input->property(kReturnAutoProp).toBool() || !inputText(input).isEmpty();
}

} // namespace

// The picture of the keyboard and its keys. It takes no focus: a click on a key sends the key to the
// focused input as the physical keyboard would, so the input and its owner cannot tell them apart.
//
// A key acts once, on the keyboard it was pressed on. When the focus moves to another input while
// the keyboard is up (a number field full after its eleventh digit hands the caret to the password),
// the new keys take the old ones' place under the user's finger: a press made before the user can
// have seen them (before they were drawn, or within SystemKeyboard::kKeysSettleSeconds after) was aimed at
// the old keys and takes nothing, and a press the change caught half-way takes nothing when it lifts.
// When a press was made is its event's own time, not the time it is handled: on a busy machine a
// press made on the old keys may wait in the queue until the new ones have long been drawn.
class KeyboardPanel : public View {
public:
    using View::View;

    // `replacing`: the keys of another input were in sight until now.
    void setInput(QWidget *input, SystemKeyboard::Layout layout, bool replacing) {
        m_input = input;
        m_state.layout = layout;
        m_state.hints = input ? input->inputMethodHints() : Qt::InputMethodHints();
        m_state.shifted = false;
        ++m_keys;
        if (!replacing) { // nothing else was under a finger: the keys take presses as they rise
            m_drawnKeys = m_keys;
            m_drawnAt = -std::numeric_limits<double>::infinity();
        }
        update();
    }
    // The keys in sight are the focused input's, and have been long enough to be aimed at.
    bool keysInSight() const { return takesPressMadeAt(Clock::monotonicSeconds()); }
    SystemKeyboard::Layout layout() const { return m_state.layout; }
    KeyboardState state() const {
        KeyboardState s = m_state;
        s.returnCaption = returnCaptionFor(m_input);
        return s;
    }
    bool returnEnabled() const { return returnEnabledFor(m_input); }
    std::vector<Key> keys() const { return keysFor(state(), width(), height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_drawnKeys != m_keys) {
            m_drawnKeys = m_keys;
            m_drawnAt = Clock::monotonicSeconds();
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(209, 212, 217));
        const QFont keyFont = systemFont(m_state.layout == SystemKeyboard::Layout::NumberPad ? 24 : 20);
        const QFont wordFont = systemFont(15);
        const bool returnOn = returnEnabled();
        for (const Key &key : keys()) {
            const bool special = key.kind != Key::Kind::Type || key.code == Qt::Key_Space;
            const bool lit = key.caption == m_pressed || (key.kind == Key::Kind::Shift && m_state.shifted);
            const bool off = key.kind == Key::Kind::Return && !returnOn;
            const QRectF face = key.rect.adjusted(3, 5, -3, -5);
            p.setPen(Qt::NoPen);
            QColor faceColour =
                special && key.code != Qt::Key_Space ? QColor(172, 179, 188) : QColor(255, 255, 255);
            if (key.kind == Key::Kind::Return && returnOn && returnKeyType(m_input) != ReturnKeyType::Default)
                faceColour = QColor(0, 122, 255); // an action key is blue, as on the phone
            p.setBrush(lit && !off ? QColor(160, 165, 174) : faceColour);
            p.drawRoundedRect(face, 5, 5);
            p.setPen(off                                 ? QColor(140, 140, 140)
                     : faceColour == QColor(0, 122, 255) ? QColor(255, 255, 255)
                                                         : QColor(0, 0, 0));
            p.setFont(key.caption.size() > 1 ? wordFont : keyFont);
            p.drawText(face, Qt::AlignCenter, key.caption);
        }
    }
    void mousePressEvent(QMouseEvent *e) override {
        const double madeAt = m_eventTimes.madeAt(e->timestamp(), Clock::monotonicSeconds());
        m_pressed = takesPressMadeAt(madeAt) ? captionAt(e->position()) : QString();
        m_pressedKeys = m_keys;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        m_eventTimes.madeAt(e->timestamp(), Clock::monotonicSeconds()); // learns the clock from it too
        const QString pressed = std::exchange(m_pressed, QString());
        update();
        if (pressed.isEmpty() || m_pressedKeys != m_keys || captionAt(e->position()) != pressed)
            return;
        for (const Key &key : keys())
            if (key.caption == pressed) {
                press(key);
                return;
            }
    }

private:
    // Whether the keys in sight take a press made at `madeAt`: drawn, and in sight long enough then
    // when they took another input's keys' place.
    bool takesPressMadeAt(double madeAt) const {
        if (m_drawnKeys != m_keys)
            return false;
        // A time before the drawing is another clock's (a test's): the keys have been there all along.
        if (Clock::monotonicSeconds() < m_drawnAt)
            return true;
        return pressTakesReplacedKeys(madeAt, m_drawnAt);
    }
    QString captionAt(const QPointF &pos) const {
        for (const Key &key : keys())
            if (key.rect.contains(pos))
                return key.caption;
        return {};
    }
    void press(const Key &key) {
        switch (key.kind) {
        case Key::Kind::Shift:
            m_state.shifted = !m_state.shifted;
            update();
            return;
        case Key::Kind::Page:
            m_state.layout = key.page;
            m_state.shifted = false;
            update();
            return;
        case Key::Kind::Return:
            if (!returnEnabled())
                return;
            break;
        case Key::Kind::Type:
        case Key::Kind::Delete:
            break;
        }
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, key.code, Qt::NoModifier, key.text);
        QApplication::sendEvent(target, &press);
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, key.code, Qt::NoModifier, key.text);
            QApplication::sendEvent(guard, &release);
        }
        if (m_state.shifted && !key.text.isEmpty()) {
            m_state.shifted = false; // one capital, as on the phone
            update();
        }
    }

    KeyboardState m_state;
    QPointer<QWidget> m_input;
    QString m_pressed;
    int m_keys = 0;        // counts the inputs whose keys took the panel
    int m_pressedKeys = 0; // the keys the current press came down on
    int m_drawnKeys = 0;   // the keys last drawn on screen
    double m_drawnAt = 0;  // when they were first drawn (monotonic seconds)
    InputEventTimes m_eventTimes;
};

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

QWidget *SystemKeyboard::panel() const {
    return m_panel;
}

QStringList SystemKeyboard::keyCaptions() const {
    QStringList captions;
    if (m_panel)
        for (const Key &key : m_panel->keys())
            captions << key.caption;
    return captions;
}

QString SystemKeyboard::returnKeyCaption() const {
    return m_input ? returnCaptionFor(m_input) : QString();
}

bool SystemKeyboard::areKeysInSight() const {
    return m_visible && m_panel && m_panel->keysInSight();
}

bool SystemKeyboard::isReturnKeyEnabled() const {
    return returnEnabledFor(m_input);
}

SystemKeyboard::Layout SystemKeyboard::layout() const {
    return m_panel ? m_panel->layout() : m_layout;
}

QRectF SystemKeyboard::keyFrame(const QString &caption) const {
    if (m_panel)
        for (const Key &key : m_panel->keys())
            if (key.caption == caption)
                return key.rect;
    return {};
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
    m_panel = new KeyboardPanel(m_window);
    m_panel->setFocusPolicy(Qt::NoFocus);
    setAutoresizingMask(m_panel, FlexibleSize);
    m_window->setFocusPolicy(Qt::NoFocus);
}

void SystemKeyboard::post(const QString &name, const QRectF &begin, const QRectF &end, QWidget *input) {
    NotificationCenter::defaultCenter().post(
        name, nullptr,
        {{kKeyboardFrameBeginUserInfoKey, begin},
         {kKeyboardFrameEndUserInfoKey, end},
         {kKeyboardAnimationDurationUserInfoKey, kAnimationSeconds},
         {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve},
         {kKeyboardTextInputUserInfoKey, QVariant::fromValue<QObject *>(input)}});
}

void SystemKeyboard::show(QWidget *input) {
    const bool switching = m_visible && m_input != input;
    m_input = input;
    restrictToItsHint(input);
    SecureCaret::keep(input);
    ensureWindow();
    m_layout = layoutFor(input);
    m_panel->setInput(input, m_layout, switching);
    // A send key that depends on the text follows it.
    QObject::disconnect(m_textWatch);
    QPointer<KeyboardPanel> panel(m_panel);
    auto repaint = [panel] {
        if (panel)
            panel->update();
    };
    if (auto *line = qobject_cast<QLineEdit *>(input))
        m_textWatch = connect(line, &QLineEdit::textChanged, m_panel, repaint);
    else if (auto *text = qobject_cast<QTextEdit *>(input))
        m_textWatch = connect(text, &QTextEdit::textChanged, m_panel, repaint);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(input))
        m_textWatch = connect(plain, &QPlainTextEdit::textChanged, m_panel, repaint);
    if (switching) {
        // Another input took the focus with the keyboard up: it stays where it is, and the new input
        // hears about it as on the phone, with equal begin and end frames.
        const QRectF shown = shownFrame();
        post(kKeyboardWillChangeFrameNotification, shown, shown, input);
        post(kKeyboardWillShowNotification, shown, shown, input);
        post(kKeyboardDidShowNotification, shown, shown, input);
        post(kKeyboardDidChangeFrameNotification, shown, shown, input);
        return;
    }
    if (m_visible)
        return;
    const QRectF begin = hiddenFrame(), end = shownFrame();
    m_visible = true;
    post(kKeyboardWillChangeFrameNotification, begin, end, input);
    post(kKeyboardWillShowNotification, begin, end, input);
    m_window->setFrame(begin);
    ui::setFrame(m_panel, ui::bounds(m_window));
    m_window->show();
    Screen::mainScreen().restack();
    QPointer<QWidget> shownFor(input);
    Animator::animate(kAnimationSeconds, {Change::frameTo(m_window, end)},
                      [this, begin, end, shownFor](bool) {
                          if (!m_visible || m_input != shownFor)
                              return;
                          post(kKeyboardDidShowNotification, begin, end, shownFor);
                          post(kKeyboardDidChangeFrameNotification, begin, end, shownFor);
                      });
}

void SystemKeyboard::hide() {
    QObject::disconnect(m_textWatch);
    QPointer<QWidget> hiddenFor = std::exchange(m_input, nullptr);
    if (!m_visible)
        return;
    const QRectF begin = shownFrame(), end = hiddenFrame();
    m_visible = false;
    post(kKeyboardWillChangeFrameNotification, begin, end, hiddenFor);
    post(kKeyboardWillHideNotification, begin, end, hiddenFor);
    Animator::animate(kAnimationSeconds, {Change::frameTo(m_window, end)},
                      [this, begin, end, hiddenFor](bool) {
                          if (m_visible)
                              return;
                          if (m_window)
                              m_window->hide();
                          post(kKeyboardDidHideNotification, begin, end, hiddenFor);
                          post(kKeyboardDidChangeFrameNotification, begin, end, hiddenFor);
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
        post(kKeyboardWillChangeFrameNotification, begin, end, m_input);
        post(kKeyboardDidChangeFrameNotification, begin, end, m_input);
    }
}

void setReturnKeyType(QWidget *input, ReturnKeyType type) {
    if (!input)
        return;
    input->setProperty(kReturnTypeProp, int(type));
    if (SystemKeyboard::shared().input() == input)
        if (QWidget *panel = SystemKeyboard::shared().panel())
            panel->update();
}

ReturnKeyType returnKeyType(const QWidget *input) {
    return input ? ReturnKeyType(input->property(kReturnTypeProp).toInt()) : ReturnKeyType::Default;
}

void setEnablesReturnKeyAutomatically(QWidget *input, bool on) {
    if (input)
        input->setProperty(kReturnAutoProp, on);
}

QWidget *keyboardTextInput(const QVariantMap &userInfo) {
    return qobject_cast<QWidget *>(userInfo.value(kKeyboardTextInputUserInfoKey).value<QObject *>());
}

} // namespace ui
