#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

// Gesture recognisers over mouse events, as the phone's touch recognisers. One application-wide
// event filter sees every press on a view with recognisers and on its descendants, asks each
// recogniser's delegate whether it wants the press (given the widget under it), and feeds the
// press, the moves and the release to the recognisers that do. The left button is the finger.
//
// States follow the phone: possible, then began / changed / ended / cancelled for the continuous
// kinds (pan, long press), or straight to ended (recognised) for the discrete ones (tap, swipe);
// failed when the movement is not theirs. Every change but to failed runs the `action` signal.
//
// When a recogniser begins (or recognises) while another of the same press is still possible, the
// other fails unless a delegate lets the two run together. A recogniser that begins with
// cancelsTouchesInView cancels the press of the widget under it with a release far outside it (the
// cancel the scroll views use too: a button does not click, a scroll view drops its tap), and the
// rest of the press goes to the recognisers only. Such a cancel sent by somebody else while the
// button is still down ends the recognisers' part in the press. A tap recogniser leaves presses on
// buttons inside its view to the button.
namespace ui {

class GestureRecognizer;

enum class GestureState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };

// A press as the delegate sees it.
struct Touch {
    QPointer<QWidget> view; // the widget under the press
    QPointF globalPos;
    QPointF locationInView(const QWidget *w) const;
};

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer *) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer *, const Touch &) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer *,
                                                                                     GestureRecognizer *) {
        return false;
    }
};

class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    using State = GestureState;

    explicit GestureRecognizer(QObject *parent = nullptr);
    ~GestureRecognizer() override;

    State state() const { return m_state; }
    QWidget *view() const { return m_view; }

    // Turning a recogniser off mid-gesture ends it cancelled.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    GestureRecognizerDelegate *delegate() const { return m_delegate; }
    void setDelegate(GestureRecognizerDelegate *d) { m_delegate = d; }

    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool c) { m_cancelsTouches = c; }

    // This recogniser recognises only once `other` has failed, and fails when `other` recognises.
    void requireGestureRecognizerToFail(GestureRecognizer *other);

    // Where the pointer is (or was when the gesture ended), in `w`'s coordinates.
    QPointF locationInView(const QWidget *w) const;

signals:
    void action(ui::GestureRecognizer *recognizer);

protected:
    // The press, its moves and its release, in global coordinates.
    virtual void pressed(const QPointF &globalPos) = 0;
    virtual void moved(const QPointF &globalPos) = 0;
    virtual void released(const QPointF &globalPos) = 0;
    // Back to possible: forgets what the last gesture left behind.
    virtual void resetGesture() {}
    // Taps let buttons inside their view keep their own clicks.
    virtual bool yieldsToButtons() const { return false; }

    // The kinds move between states only through here; it asks the delegate, settles the other
    // recognisers of the press and runs the action.
    void setState(State s);
    bool isPressed() const;

private:
    friend class GestureManager;
    void reset();
    bool recognises(State s) const;
    void recognise(State s);
    // Set while the recogniser takes part in the current press (or waits for another tap).
    bool m_inPlay = false;
    State m_state = State::Possible;
    State m_pending = State::Possible; // a recognition held back until required recognisers fail
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    QPointF m_lastGlobal;
    QPointer<QWidget> m_view;
    GestureRecognizerDelegate *m_delegate = nullptr;
    QList<QPointer<GestureRecognizer>> m_requiredToFail;
};

// Attaching a recogniser that is already on the view does nothing; attaching it to another view
// moves it. The view does not own its recognisers.
void addGestureRecognizer(QWidget *view, GestureRecognizer *recognizer);
void removeGestureRecognizer(QWidget *view, GestureRecognizer *recognizer);
QList<GestureRecognizer *> gestureRecognizers(const QWidget *view);

} // namespace ui
