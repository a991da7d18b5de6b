#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace ui {

class Window;
class KeyboardPanel;

// The emulated on-screen keyboard. When a text input inside the phone takes focus, a 216-point
// keyboard (162 in landscape) rises from the bottom of the screen over 0.25 s; when the input loses
// focus it goes down again. The phone's notifications come with it, in the phone's order: will
// change frame, will show (or will hide), then did show / did change frame when the move ends. Each
// carries the begin and end frames in screen points and the text input it is about (also when the
// keyboard goes down, and when the focus moves from one input to another while it is up), so that
// two screens with inputs of their own can each follow only theirs.
//
// Its keys type into the focused input as the physical keyboard does. Inputs marked numeric (an
// input-method hint for digits, formatted numbers or dialable characters, or a spin box) get a number
// pad, and a line edit marked for digits accepts nothing but digits from any source. Other inputs get
// the letter keys; "123" turns to the digits and symbols page, "#+=" to more symbols, "ABC" back.
// Text in other scripts (Chinese) comes from the computer's own keyboard and input method, whose
// events reach the focused input while this keyboard shows.
//
// The return key shows what the input's return does (setReturnKeyType): "换行" only in multi-line
// text, "搜索" for a search field, "下一项" in a form field followed by another, "完成" otherwise.
//
// A key acts once, on the keyboard it was pressed on: when the focus moves to another input while
// the keyboard is up, its new keys take no press made before they had been in sight for a moment
// (made, by its event's own time, however late a busy program handles it), and a press they
// replaced half-way takes nothing when the finger lifts.
class SystemKeyboard : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kPortraitHeight = 216;
    static constexpr qreal kLandscapeHeight = 162;
    static constexpr double kAnimationSeconds = 0.25;
    static constexpr int kAnimationCurve = 7; // the phone's keyboard curve code
    // How long keys that took another input's keys' place under the finger are on screen before
    // they take presses: a finger already on its way was aimed at what was there before.
    static constexpr double kKeysSettleSeconds = 0.3;

    enum class Layout { Letters, Digits, Symbols, NumberPad };

    static SystemKeyboard &shared();

    bool isVisible() const { return m_visible; }
    QRectF frame() const; // on screen when visible, below the bottom edge otherwise
    QWidget *input() const { return m_input; }
    Layout layout() const; // the page in sight

    // The keys of the current layout, by caption, and where each lies in the keyboard (in points);
    // an empty rectangle for a caption the layout has not.
    QStringList keyCaptions() const;
    QRectF keyFrame(const QString &caption) const;
    QWidget *panel() const;
    // The keys on screen are the focused input's and take presses (see kKeysSettleSeconds).
    bool areKeysInSight() const;
    // The return key of the focused input: its caption, and whether it takes a press now.
    QString returnKeyCaption() const;
    bool isReturnKeyEnabled() const;

    // Called by the screen after it turned, while the keyboard may be up.
    void screenDidTurn();

private:
    SystemKeyboard();
    void focusChanged(QWidget *old, QWidget *now);
    void show(QWidget *input);
    void hide();
    QRectF shownFrame() const;
    QRectF hiddenFrame() const;
    void ensureWindow();
    void post(const QString &name, const QRectF &begin, const QRectF &end, QWidget *input);

    bool m_visible = false;
    Layout m_layout = Layout::Letters;
    QPointer<QWidget> m_input;
    QPointer<Window> m_window;
    QPointer<KeyboardPanel> m_panel;
    QMetaObject::Connection m_textWatch;
};

// The text input a keyboard notification is about (a null pointer when it names none).
QWidget *keyboardTextInput(const QVariantMap &userInfo);

// What the return key of an input says and does, as the phone's return key types. The input acts on
// the key itself (a line edit's returnPressed); Default is "换行" in multi-line text, "完成" in a line.
enum class ReturnKeyType { Default, Go, Next, Search, Send, Done };
void setReturnKeyType(QWidget *input, ReturnKeyType type);
ReturnKeyType returnKeyType(const QWidget *input);
// The return key takes no press while the input is empty (a send key).
void setEnablesReturnKeyAutomatically(QWidget *input, bool on);

} // namespace ui
