#pragma once

#include <QObject>

#include <functional>

// The player's bars (the overlay's top and bottom bars with their controls, and the chat bar in
// full screen) as the user sees them: hidden, fading in, shown, fading out. The bars own their
// two timers, the 0.5 s fade and the 7 s auto-hide, both delayed calls; the player view draws
// the fades this asks for (fadeStarted) and tells it what happened (handle). Which step an event
// takes from which state is one table, next(), that needs no window.
class QVPlayerBars : public QObject {
    Q_OBJECT
public:
    enum class State { Hidden, Showing, Shown, Hiding };
    enum class Event {
        Show,         // a tap on the video, the room back at full size
        Hide,         // a tap on the video, a new screen pattern, the auto-hide coming due
        ForceHide,    // the room going small: a fade-out whatever the state and the keyboard
        UserActed,    // a control was worked: 7 s more, and bars on their way out come back
        Pressed,      // a control of the bars was pressed: bars on their way out come back
        MediaChanged, // a new stream: the bars count as shown at once, unless the room is small
        FadeEnded,
        Reset, // the player is reset: hidden, no timer
    };
    // FadeIn and FadeOut start a fade whose end is an event; Appear starts a fade in of bars that
    // count as shown at once, and arms the auto-hide as ArmAutoHide does.
    enum class Effect { None, FadeIn, FadeOut, ArmAutoHide, Appear };
    // What else decides a step: the full-screen chat keyboard holds the bars up while it is open,
    // and a small room (card or window) keeps them hidden.
    struct Context {
        bool keyboardOpen = false;
        bool small = false;
    };
    struct Step {
        State to;
        Effect effect;
        bool operator==(const Step &) const = default;
    };

    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kAutoHideSeconds = 7.0;

    static Step next(State from, Event event, Context context);

    explicit QVPlayerBars(QObject *parent = nullptr);

    State state() const { return m_state; }
    // Shown, or shown until their fade-out ends.
    bool isShown() const { return m_state == State::Shown || m_state == State::Hiding; }
    // Where the bars are going: shown, or fading in.
    bool isShownOrShowing() const { return m_state == State::Shown || m_state == State::Showing; }

    // Asked at each event (and when the auto-hide comes due) for what else decides the step.
    void setContext(std::function<Context()> context) { m_context = std::move(context); }
    void handle(Event event);
    // The pending auto-hide goes; a fade under way ends as it would.
    void cancelAutoHide();

signals:
    // A fade begins: in (true) or out (false), over kFadeSeconds.
    void fadeStarted(bool in);

private:
    void armAutoHide();

    State m_state = State::Hidden;
    std::function<Context()> m_context;
};
