// The player's bars as a state object: every step of the table, then its two timers on the
// manual clock. No window is needed.
#include "player/QVPlayerBars.h"
#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>

namespace {

using S = QVPlayerBars::State;
using E = QVPlayerBars::Event;
using Fx = QVPlayerBars::Effect;
using Step = QVPlayerBars::Step;

const char *name(S s) {
    switch (s) {
    case S::Hidden:
        return "hidden";
    case S::Showing:
        return "showing";
    case S::Shown:
        return "shown";
    case S::Hiding:
        return "hiding";
    }
    return "?";
}

} // namespace

TEST(PlayerBars, TransitionTable) {
    const QVPlayerBars::Context none, keyboard{true, false}, small{false, true};
    struct Row {
        S from;
        E event;
        QVPlayerBars::Context context;
        Step step;
    };
    const Row rows[] = {
        {S::Hidden, E::Show, none, {S::Showing, Fx::FadeIn}},
        {S::Hiding, E::Show, none, {S::Showing, Fx::FadeIn}},
        {S::Showing, E::Show, none, {S::Showing, Fx::None}},
        {S::Shown, E::Show, none, {S::Shown, Fx::None}},

        {S::Shown, E::Hide, none, {S::Hiding, Fx::FadeOut}},
        {S::Showing, E::Hide, none, {S::Hiding, Fx::FadeOut}},
        {S::Shown, E::Hide, keyboard, {S::Shown, Fx::ArmAutoHide}},
        {S::Showing, E::Hide, keyboard, {S::Showing, Fx::None}},
        {S::Hiding, E::Hide, none, {S::Hiding, Fx::None}},
        {S::Hidden, E::Hide, none, {S::Hidden, Fx::None}},

        {S::Hidden, E::ForceHide, keyboard, {S::Hiding, Fx::FadeOut}},
        {S::Shown, E::ForceHide, keyboard, {S::Hiding, Fx::FadeOut}},

        {S::Shown, E::UserActed, none, {S::Shown, Fx::ArmAutoHide}},
        {S::Hiding, E::UserActed, none, {S::Showing, Fx::FadeIn}},
        {S::Showing, E::UserActed, none, {S::Showing, Fx::None}},
        {S::Hidden, E::UserActed, none, {S::Hidden, Fx::None}},

        {S::Hiding, E::Pressed, none, {S::Showing, Fx::FadeIn}},
        {S::Shown, E::Pressed, none, {S::Shown, Fx::None}},
        {S::Hidden, E::Pressed, none, {S::Hidden, Fx::None}},

        {S::Hidden, E::MediaChanged, none, {S::Shown, Fx::Appear}},
        {S::Hiding, E::MediaChanged, none, {S::Shown, Fx::Appear}},
        {S::Showing, E::MediaChanged, none, {S::Shown, Fx::Appear}},
        {S::Shown, E::MediaChanged, none, {S::Shown, Fx::ArmAutoHide}},
        {S::Hidden, E::MediaChanged, small, {S::Hidden, Fx::None}},
        {S::Hiding, E::MediaChanged, small, {S::Hiding, Fx::None}},
        {S::Shown, E::MediaChanged, small, {S::Shown, Fx::ArmAutoHide}},

        {S::Showing, E::FadeEnded, none, {S::Shown, Fx::ArmAutoHide}},
        {S::Hiding, E::FadeEnded, none, {S::Hidden, Fx::None}},
        {S::Shown, E::FadeEnded, none, {S::Shown, Fx::None}},

        {S::Shown, E::Reset, none, {S::Hidden, Fx::None}},
        {S::Hiding, E::Reset, none, {S::Hidden, Fx::None}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << name(row.from) << " event " << int(row.event) << " keyboard "
                                        << row.context.keyboardOpen << " small " << row.context.small);
        const Step step = QVPlayerBars::next(row.from, row.event, row.context);
        EXPECT_STREQ(name(step.to), name(row.step.to));
        EXPECT_EQ(int(step.effect), int(row.step.effect));
    }
}

// The fade and the auto-hide run on the delayed calls: a fade's end makes the state, the 7 s count
// from the end of the fade in, an open keyboard holds them, and a reset leaves no timer behind.
TEST(PlayerBars, FadesAndTheAutoHideOnTheClock) {
    ManualClock clock;
    QVPlayerBars bars;
    bool keyboardOpen = false;
    bars.setContext([&] { return QVPlayerBars::Context{keyboardOpen, false}; });
    QList<bool> fades;
    QObject::connect(&bars, &QVPlayerBars::fadeStarted, [&](bool in) { fades << in; });

    bars.handle(E::Show);
    EXPECT_EQ(fades, QList<bool>{true});
    EXPECT_FALSE(bars.isShown());
    EXPECT_TRUE(bars.isShownOrShowing());
    clock.advance(0.5);
    EXPECT_EQ(bars.state(), S::Shown);
    clock.advance(6.9);
    EXPECT_EQ(bars.state(), S::Shown);
    bars.handle(E::UserActed);
    clock.advance(6.9);
    EXPECT_EQ(bars.state(), S::Shown) << "a control action counts the 7 s anew";
    clock.advance(0.2);
    EXPECT_EQ(bars.state(), S::Hiding);
    EXPECT_TRUE(bars.isShown()) << "shown until the fade ends";

    // A control worked while they fade out brings them back; the old auto-hide went with the fade.
    clock.advance(0.2);
    bars.handle(E::UserActed);
    EXPECT_EQ(fades, (QList<bool>{true, false, true}));
    clock.advance(0.5);
    EXPECT_EQ(bars.state(), S::Shown);

    // An open keyboard holds them and re-arms; closed, the next one hides them.
    keyboardOpen = true;
    clock.advance(7.0);
    EXPECT_EQ(bars.state(), S::Shown);
    keyboardOpen = false;
    clock.advance(7.0);
    EXPECT_EQ(bars.state(), S::Hiding);
    clock.advance(0.5);
    EXPECT_EQ(bars.state(), S::Hidden);

    bars.handle(E::Show);
    bars.handle(E::Reset);
    clock.advance(10);
    EXPECT_EQ(bars.state(), S::Hidden);
    EXPECT_EQ(fades.size(), 5);
}
