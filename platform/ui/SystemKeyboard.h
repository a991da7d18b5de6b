#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

namespace ui {

class Window;

// The emulated on-screen keyboard. When a text input inside the phone takes focus, a 216-point
// keyboard (162 in landscape) rises from the bottom of the screen over 0.25 s; when the input loses
// focus it goes down again. The phone's notifications come with it, in the phone's order: will
// change frame, will show (or will hide), then did show / did change frame when the move ends. Each
// carries the begin and end frames in screen points. Typing itself comes from the physical keyboard.
class SystemKeyboard : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kPortraitHeight = 216;
    static constexpr qreal kLandscapeHeight = 162;
    static constexpr double kAnimationSeconds = 0.25;
    static constexpr int kAnimationCurve = 7; // the phone's keyboard curve code

    static SystemKeyboard &shared();

    bool isVisible() const { return m_visible; }
    QRectF frame() const; // on screen when visible, below the bottom edge otherwise
    QWidget *input() const { return m_input; }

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
    void post(const QString &name, const QRectF &begin, const QRectF &end);

    bool m_visible = false;
    QPointer<QWidget> m_input;
    QPointer<Window> m_window;
};

} // namespace ui
