/*
 * Raises and lowers an on-screen keyboard as focus moves between text inputs, and turns clicks on
 * its keys into key events. QApplication's focus signal drives it: focusChanged() calls show() or
 * hide(), which post the notifications and slide the window. The panel computes its keys afresh
 * from layout, hints, shift and size whenever it paints, tests a click or answers a query, so
 * these agree. m_visible flips before the slide starts, and the callbacks at the end of a slide
 * check it to find out whether they are still current.
 */
#include "platform/ui/SystemKeyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/Window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextEdit>

#include <vector>

namespace ui {

namespace {

// Read-only editors do not count, so focusing one brings no keyboard up and takes a visible one
// down. Spin boxes count even when read-only.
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
    // The input must not be null here; show() gets it from focusChanged(), which has tested it.
    const bool numeric =
        qobject_cast<const QAbstractSpinBox *>(input) || (input->inputMethodHints() & kNumericHints);
    return numeric ? SystemKeyboard::Layout::NumberPad : SystemKeyboard::Layout::Letters;
}

// The characters a numeric line edit takes, by its hint.
QString allowedPattern(Qt::InputMethodHints hints) {
    // The first matching hint wins, so an input with both the digits and the formatted hint takes
    // digits alone. The empty result means no restriction.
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
    // This runs at every show(), and the check for a validator keeps later calls from adding
    // another. The line edit is the validator's parent because setValidator() takes no ownership.
    auto *line = qobject_cast<QLineEdit *>(input);
    if (!line || line->validator())
        return;
    const QString pattern = allowedPattern(line->inputMethodHints());
    if (!pattern.isEmpty())
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
}

// One key for painting, hit testing and typing. The caption also identifies it, so captions within
// a layout must differ.
struct Key {
    QString caption;
    int code;
    QString text; // what the key types; empty for keys that type nothing (shift, delete)
    QRectF rect;
};

const QString kShift = QStringLiteral("⇧");
const QString kDelete = QStringLiteral("⌫");
const QString kSpace = QStringLiteral("空格");
const QString kReturn = QStringLiteral("换行");

Key charKey(QChar c, bool upper, const QRectF &rect) {
    const QChar typed = upper ? c.toUpper() : c;
    // Qt's key codes for digits and ASCII punctuation equal their character codes, but letters
    // have one code for both cases. So c and C both give Key_A + 2, and only the text carries the
    // case. Letters outside a to z would get a wrong code.
    int code = c.unicode();
    if (c.isLetter())
        code = Qt::Key_A + (c.toLower().unicode() - 'a');
    return {QString(typed), code, QString(typed), rect};
}

// The keys of a layout over a panel of the given size: a letter keyboard of four rows, or the phone's
// number pad of three columns.
std::vector<Key> keysFor(SystemKeyboard::Layout layout, bool shifted, Qt::InputMethodHints hints, qreal width,
                         qreal height) {
    std::vector<Key> keys;
    const qreal rowH = height / 4;
    if (layout == SystemKeyboard::Layout::NumberPad) {
        const qreal keyW = width / 3;
        auto at = [&](int row, int col) { return QRectF(col * keyW, row * rowH, keyW, rowH); };
        // Digits fill rows from the top left: 5 goes to row 4 / 3 = 1, column 4 % 3 = 1, the
        // middle.
        for (int n = 1; n <= 9; ++n)
            keys.push_back(charKey(QChar('0' + n), false, at((n - 1) / 3, (n - 1) % 3)));
        // Without one of these hints, as with a digits-only input, the place left of 0 stays
        // empty.
        if (hints & Qt::ImhFormattedNumbersOnly)
            keys.push_back(charKey(QChar('.'), false, at(3, 0)));
        else if (hints & Qt::ImhDialableCharactersOnly)
            keys.push_back(charKey(QChar('+'), false, at(3, 0)));
        keys.push_back(charKey(QChar('0'), false, at(3, 1)));
        keys.push_back({kDelete, Qt::Key_Backspace, {}, at(3, 2)});
        return keys;
    }
    const qreal keyW = width / 10;
    const char *rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    for (int r = 0; r < 3; ++r) {
        const QLatin1String letters(rows[r]);
        // Shorter rows are centred. At width 320 a key is 32 wide, so the nine letters start at 16
        // and the seven at 48, which leaves exactly 1.5 keys on either side for shift and delete.
        qreal x = (width - keyW * letters.size()) / 2;
        for (QChar c : letters) {
            keys.push_back(charKey(c, shifted, QRectF(x, r * rowH, keyW, rowH)));
            x += keyW;
        }
    }
    keys.push_back({kShift, Qt::Key_Shift, {}, QRectF(0, 2 * rowH, keyW * 1.5, rowH)});
    keys.push_back({kDelete, Qt::Key_Backspace, {}, QRectF(width - keyW * 1.5, 2 * rowH, keyW * 1.5, rowH)});
    // The last row adds up to ten key widths: 1 + 6 + 1 + 2.
    keys.push_back(charKey(QChar(','), false, QRectF(0, 3 * rowH, keyW, rowH)));
    keys.push_back({kSpace, Qt::Key_Space, QStringLiteral(" "), QRectF(keyW, 3 * rowH, keyW * 6, rowH)});
    keys.push_back(charKey(QChar('.'), false, QRectF(keyW * 7, 3 * rowH, keyW, rowH)));
    keys.push_back(
        {kReturn, Qt::Key_Return, QStringLiteral("\r"), QRectF(keyW * 8, 3 * rowH, keyW * 2, rowH)});
    return keys;
}

} // namespace

// The picture of the keyboard and its keys. It takes no focus: a click on a key sends the key to the
// focused input as the physical keyboard would, so the input and its owner cannot tell them apart.
class KeyboardPanel : public View {
public:
    using View::View;

    void setLayout(SystemKeyboard::Layout layout, Qt::InputMethodHints hints) {
        m_layout = layout;
        m_hints = hints;
        // A new input starts in lower case, even if shift was on for the one before.
        m_shifted = false;
        update();
    }
    std::vector<Key> keys() const { return keysFor(m_layout, m_shifted, m_hints, width(), height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(209, 212, 217));
        const QFont keyFont = systemFont(m_layout == SystemKeyboard::Layout::NumberPad ? 24 : 20);
        const QFont wordFont = systemFont(15);
        for (const Key &key : keys()) {
            // Return types text but is shaded like shift and delete, so it needs a test of its
            // own.
            const bool special = key.text.isEmpty() || key.code == Qt::Key_Return;
            const bool lit = key.caption == m_pressed || (key.code == Qt::Key_Shift && m_shifted);
            const QRectF face = key.rect.adjusted(3, 5, -3, -5);
            p.setPen(Qt::NoPen);
            p.setBrush(lit ? QColor(160, 165, 174) : special ? QColor(172, 179, 188) : QColor(255, 255, 255));
            p.drawRoundedRect(face, 5, 5);
            p.setPen(QColor(0, 0, 0));
            p.setFont(key.code == Qt::Key_Space || key.code == Qt::Key_Return ? wordFont : keyFont);
            p.drawText(face, Qt::AlignCenter, key.caption);
        }
    }
    void mousePressEvent(QMouseEvent *e) override {
        m_pressed = captionAt(e->position());
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // A press counts only when released over the same key, so sliding off cancels it. Clearing
        // m_pressed first also ends the highlight in that case.
        const QString pressed = std::exchange(m_pressed, QString());
        update();
        if (pressed.isEmpty() || captionAt(e->position()) != pressed)
            return;
        // The loop walks its own copy of the keys, so type() may change the shift state without
        // disturbing it.
        for (const Key &key : keys())
            if (key.caption == pressed)
                type(key);
    }

private:
    QString captionAt(const QPointF &pos) const {
        for (const Key &key : keys())
            if (key.rect.contains(pos))
                return key.caption;
        return {};
    }
    void type(const Key &key) {
        if (key.code == Qt::Key_Shift) {
            m_shifted = !m_shifted;
            update();
            return;
        }
        // The panel's window and the panel refuse focus, so the input still has it while a key is
        // clicked.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        // Handling the press may delete the input, for instance when return closes its screen. The
        // release is then dropped.
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, key.code, Qt::NoModifier, key.text);
        QApplication::sendEvent(target, &press);
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, key.code, Qt::NoModifier, key.text);
            QApplication::sendEvent(guard, &release);
        }
        // Delete has no text and therefore leaves shift on.
        if (m_shifted && !key.text.isEmpty()) {
            m_shifted = false; // one capital, as on the phone
            update();
        }
    }

    SystemKeyboard::Layout m_layout = SystemKeyboard::Layout::Letters;
    Qt::InputMethodHints m_hints;
    bool m_shifted = false;
    QString m_pressed;
};

SystemKeyboard &SystemKeyboard::shared() {
    // The object is never deleted, so no destructor runs at exit after QApplication is gone.
    static auto *k = new SystemKeyboard;
    return *k;
}

SystemKeyboard::SystemKeyboard() {
    // QApplication must exist by now. Until the first call of shared() nothing watches the focus
    // and no keyboard appears.
    connect(qApp, &QApplication::focusChanged, this, &SystemKeyboard::focusChanged);
}

QRectF SystemKeyboard::shownFrame() const {
    const QRectF screen = Screen::mainScreen().bounds();
    // A square screen counts as portrait. On 320 by 568 the keyboard starts at 568 - 216 = 352.
    const qreal h = screen.width() > screen.height() ? kLandscapeHeight : kPortraitHeight;
    return QRectF(0, screen.height() - h, screen.width(), h);
}

QRectF SystemKeyboard::hiddenFrame() const {
    const QRectF screen = Screen::mainScreen().bounds();
    const QRectF shown = shownFrame();
    return QRectF(0, screen.height(), screen.width(), shown.height());
}

// This is the frame the keyboard is heading for; during a slide the window is still elsewhere.
QRectF SystemKeyboard::frame() const {
    return m_visible ? shownFrame() : hiddenFrame();
}

QWidget *SystemKeyboard::panel() const {
    return m_panel;
}

// The list is empty until the first show() has created the panel.
QStringList SystemKeyboard::keyCaptions() const {
    QStringList captions;
    if (m_panel)
        for (const Key &key : m_panel->keys())
            captions << key.caption;
    return captions;
}

QRectF SystemKeyboard::keyFrame(const QString &caption) const {
    if (m_panel)
        for (const Key &key : m_panel->keys())
            if (key.caption == caption)
                return key.rect;
    return {};
}

void SystemKeyboard::focusChanged(QWidget *, QWidget *now) {
    // Focus in another window, or a null widget when the application loses focus, counts as
    // leaving the input.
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
    // This has to be worked out before m_input is overwritten.
    const bool switching = m_visible && m_input != input;
    m_input = input;
    restrictToItsHint(input);
    ensureWindow();
    // Layout and hints are set before the early returns below, so an input that takes over a
    // visible keyboard gets its own keys.
    m_layout = layoutFor(input);
    m_panel->setLayout(m_layout, input->inputMethodHints());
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
    // The flag is set before posting, so observers that ask for frame() already get the end
    // position.
    m_visible = true;
    post(kKeyboardWillChangeFrameNotification, begin, end, input);
    post(kKeyboardWillShowNotification, begin, end, input);
    m_window->setFrame(begin);
    ui::setFrame(m_panel, ui::bounds(m_window));
    m_window->show();
    Screen::mainScreen().restack();
    // A guarded pointer, since the input may be deleted during the slide.
    QPointer<QWidget> shownFor(input);
    Animator::animate(kAnimationSeconds, {Change::frameTo(m_window, end)},
                      [this, begin, end, shownFor](bool) {
                          // A hide or a switch to another input has made this slide's news stale;
                          // the switch has posted its own did-show already.
                          if (!m_visible || m_input != shownFor)
                              return;
                          post(kKeyboardDidShowNotification, begin, end, shownFor);
                          post(kKeyboardDidChangeFrameNotification, begin, end, shownFor);
                      });
}

void SystemKeyboard::hide() {
    // The input is forgotten even if the keyboard is already down, and kept in a guarded pointer
    // for the notifications.
    QPointer<QWidget> hiddenFor = std::exchange(m_input, nullptr);
    if (!m_visible)
        return;
    const QRectF begin = shownFrame(), end = hiddenFrame();
    m_visible = false;
    post(kKeyboardWillChangeFrameNotification, begin, end, hiddenFor);
    post(kKeyboardWillHideNotification, begin, end, hiddenFor);
    Animator::animate(kAnimationSeconds, {Change::frameTo(m_window, end)},
                      [this, begin, end, hiddenFor](bool) {
                          // If the keyboard was shown again while sliding down, hiding the window
                          // now would take it from the new input.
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
    // The screen has its new size already while the window still has the old frame. Turning 320 by
    // 568 to landscape moves a visible keyboard from y = 352, height 216, to y = 320 - 162 = 158,
    // height 162.
    const QRectF end = frame();
    const QRectF begin = m_window->frame();
    // A running slide would carry the window on to a frame computed for the old orientation.
    Animator::removeAllAnimations(m_window);
    m_window->setFrame(end);
    // A hidden keyboard is moved below the new bottom edge without telling anyone.
    if (m_visible && begin != end) {
        post(kKeyboardWillChangeFrameNotification, begin, end, m_input);
        post(kKeyboardDidChangeFrameNotification, begin, end, m_input);
    }
}

QWidget *keyboardTextInput(const QVariantMap &userInfo) {
    // Gives null when the entry is absent or the input was gone at posting. The cast mirrors
    // post(), which stores the input as a QObject pointer.
    return qobject_cast<QWidget *>(userInfo.value(kKeyboardTextInputUserInfoKey).value<QObject *>());
}

} // namespace ui
