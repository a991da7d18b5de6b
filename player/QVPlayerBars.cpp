/*
 * Runs the bars' state machine. handle() asks the pure table next() for a step, stores its state,
 * then carries out its effect on the two delayed calls and the fadeStarted signal. Both delayed
 * calls come back in through handle(), so a timer coming due obeys the same table as a tap.
 */
#include "player/QVPlayerBars.h"

#include "platform/foundation/DelayedCalls.h"

namespace {
const QString kAutoHide = QStringLiteral("hideControlView");
const QString kFade = QStringLiteral("barsFade");
} // namespace

QVPlayerBars::QVPlayerBars(QObject *parent) : QObject(parent) {}

QVPlayerBars::Step QVPlayerBars::next(State from, Event event, Context context) {
    using S = State;
    const Step stay{from, Effect::None};
    const Step fadeIn{S::Showing, Effect::FadeIn};
    const bool goingOut = from == S::Hidden || from == S::Hiding;
    switch (event) {
    case Event::Show:
        return goingOut ? fadeIn : stay;
    case Event::Hide:
        if (goingOut)
            return stay;
        // The chat keyboard is one of the bars: while it is open they stay, and so does the clock.
        if (context.keyboardOpen)
            return from == S::Shown ? Step{S::Shown, Effect::ArmAutoHide} : stay;
        return {S::Hiding, Effect::FadeOut};
    case Event::ForceHide:
        return {S::Hiding, Effect::FadeOut};
    case Event::UserActed:
        if (from == S::Shown)
            return {S::Shown, Effect::ArmAutoHide};
        // Bars that are not fully shown have no running clock to extend, so the event counts as a
        // press: Hiding turns back, Hidden and Showing stay.
        [[fallthrough]];
    case Event::Pressed:
        return from == S::Hiding ? fadeIn : stay;
    case Event::MediaChanged:
        if (from == S::Shown)
            return {S::Shown, Effect::ArmAutoHide};
        return context.small ? stay : Step{S::Shown, Effect::Appear};
    case Event::FadeEnded:
        if (from == S::Showing)
            return {S::Shown, Effect::ArmAutoHide};
        return from == S::Hiding ? Step{S::Hidden, Effect::None} : stay;
    case Event::Reset:
        return {S::Hidden, Effect::None};
    }
    return stay;
}

void QVPlayerBars::handle(Event event) {
    const Step step = next(m_state, event, m_context ? m_context() : Context{});
    // Stored before the effect, so a slot on fadeStarted that reads state() sees the new state.
    m_state = step.to;
    if (event == Event::Reset) {
        DelayedCalls::cancelAll(this);
        return;
    }
    switch (step.effect) {
    case Effect::None:
        break;
    case Effect::ArmAutoHide:
        armAutoHide();
        break;
    case Effect::FadeIn:
    case Effect::FadeOut:
        // A fade restarts the clock of the fade and stops the auto-hide: bars shown again count
        // their 7 s from the end of the fade in.
        cancelAutoHide();
        // A fade out turned back after 0.3 s would otherwise get its old end 0.2 s into the fade
        // in and count as Shown too early.
        DelayedCalls::cancel(this, kFade);
        DelayedCalls::after(
            this, kFadeSeconds, [this] { handle(Event::FadeEnded); }, kFade);
        emit fadeStarted(step.effect == Effect::FadeIn);
        break;
    case Effect::Appear:
        DelayedCalls::cancel(this, kFade);
        armAutoHide();
        emit fadeStarted(true);
        break;
    }
}

void QVPlayerBars::armAutoHide() {
    DelayedCalls::cancel(this, kAutoHide);
    DelayedCalls::after(
        this, kAutoHideSeconds, [this] { handle(Event::Hide); }, kAutoHide);
}

void QVPlayerBars::cancelAutoHide() {
    DelayedCalls::cancel(this, kAutoHide);
}
