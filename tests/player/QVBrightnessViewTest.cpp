/*
 * Drives the shared brightness holder and the process-wide RoomScreenState through their setters
 * and checks what comes out: the autorotation answer, the timed brightness display and the change
 * signals. Both objects outlive each test, so the tests that write the room flags end by clearing
 * them. Brightness travels from the main ScreenBrightness to the holder, which puts its display in
 * the host window, while a ManualClock supplies the time after which it hides.
 */
#include "player/QVBrightnessView.h"
#include "ScreenState.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {
// The indices come out in ascending order, so comparing them with range() also shows that the lit
// cells have no gap.
QList<int> shownCells() {
    QList<int> cells;
    for (int i = 0; i < QVBrightnessView::kCellCount; ++i)
        if (QVBrightnessView::sharedBrightnesView()->isCellShown(i))
            cells << i;
    return cells;
}
// The end is inclusive: range(0) is one cell and range(15) is sixteen.
QList<int> range(int last) {
    QList<int> r;
    for (int i = 0; i <= last; ++i)
        r << i;
    return r;
}
} // namespace

TEST(QVBrightnessView, OneHolderWhoseFlagsStartClearAndDecideAutorotation) {
    QVBrightnessView *holder = QVBrightnessView::sharedBrightnesView();
    EXPECT_EQ(holder, QVBrightnessView::sharedBrightnesView());
    const RoomScreenState &state = RoomScreenState::shared();
    // This needs the flags as a fresh start has them, so a test that runs earlier in the process
    // has to clear what it set.
    EXPECT_FALSE(state.isSmall() || state.isRoomShown() || state.hasStreamAddress() ||
                 state.isLoginPanelUp() || state.didPushAnchorPage() || state.isScreenLocked());
    EXPECT_EQ(holder->preferedFullScreenPattern(), 0);

    // The first row is the one that turns. Each other row changes a single field of it, so every
    // condition is seen to block the turn by itself.
    struct Case {
        bool mini, active, urls;
        int pattern;
        bool turns;
    } cases[] = {
        {false, true, true, 2, true},   {true, true, true, 2, false},  {false, false, true, 2, false},
        {false, true, false, 2, false}, {false, true, true, 3, false}, {false, true, true, 0, false},
    };
    for (const Case &c : cases) {
        holder->setIsMiniStyle(c.mini);
        RoomScreenState::shared().setRoomShown(c.active);
        RoomScreenState::shared().setHasStreamAddress(c.urls);
        holder->setPreferedFullScreenPattern(c.pattern);
        // A failing row prints its inputs run together: the first row reads 0112.
        EXPECT_EQ(holder->allowsAutorotation(), c.turns) << c.mini << c.active << c.urls << c.pattern;
    }
    zorvtest::clearScreenState();
}

TEST(QVBrightnessView, ADisplayShowsForThreeSecondsFromTheFirstChangeWithCellsFollowingEach) {
    ManualClock clock;
    QWidget window;
    window.resize(375, 667);
    QVBrightnessView *holder = QVBrightnessView::sharedBrightnesView();
    holder->setHostWindow(&window);
    ScreenBrightness &screen = ScreenBrightness::mainScreen();
    ASSERT_EQ(holder->alpha(), 0);

    screen.setBrightness(0.0);
    EXPECT_EQ(holder->alpha(), 1);
    EXPECT_EQ(shownCells(), range(0));
    ASSERT_TRUE(holder->displayView());
    EXPECT_EQ(holder->displayView()->parentWidget(), &window);
    // Across, (375 - 155) / 2 = 110. Down, the centre lies 5 above the window's middle of 333.5,
    // so the top is 328.5 - 77.5 = 251.
    EXPECT_EQ(holder->displayView()->geometry(), QRect(110, 251, 155, 155)); // centre (187.5, 328.5)

    clock.advance(1.0);
    screen.setBrightness(0.5);
    // The expected last cells agree with brightness times 15, rounded down: 0.5 gives 7.5 and so
    // cell 7, 0.2 gives cell 3, and 0.0 still lights cell 0.
    EXPECT_EQ(shownCells(), range(7));
    clock.advance(1.5);
    screen.setBrightness(1.0);
    EXPECT_EQ(shownCells(), range(15));
    clock.advance(0.49);
    // 1.0 + 1.5 + 0.49 = 2.99 s have passed since the first change.
    EXPECT_EQ(holder->alpha(), 1);
    clock.advance(0.01); // 3.0 s after the first change, not after the last
    EXPECT_EQ(holder->alpha(), 0);

    // The next change brings it back and starts a new 3 s.
    clock.advance(5);
    screen.setBrightness(0.2);
    EXPECT_EQ(holder->alpha(), 1);
    EXPECT_EQ(shownCells(), range(3));
    clock.advance(2.9);
    EXPECT_EQ(holder->alpha(), 1);
    clock.advance(0.1);
    EXPECT_EQ(holder->alpha(), 0);
    // The window is a local and the holder is not, so the holder has to let go of it before it is
    // destroyed.
    holder->setHostWindow(nullptr);
}

// The typed state behind the holder's flags: a change is announced once, the old flag writes map
// onto the presentation (small without saying how is the window; a card stays a card) and the
// preferred pattern's numbers onto the stream's orientation.
TEST(RoomScreenState, ChangesAreAnnouncedOnceAndTheOldNamesMapOntoTheTypes) {
    using P = RoomScreenState::Presentation;
    RoomScreenState &state = RoomScreenState::shared();
    QVBrightnessView *holder = QVBrightnessView::sharedBrightnesView();
    QList<P> presentations;
    QList<RoomScreenState::ScreenPattern> patterns;
    // Context object for both connections. It is declared after the lists, so it is destroyed
    // first and the lambdas can't write to a list that is gone.
    QObject receiver;
    QObject::connect(&state, &RoomScreenState::presentationChanged, &receiver,
                     [&](P p) { presentations << p; });
    QObject::connect(&state, &RoomScreenState::screenPatternChanged, &receiver,
                     [&](RoomScreenState::ScreenPattern p) { patterns << p; });

    state.setPresentation(P::Card);
    holder->setIsMiniStyle(true);
    // Mini style is already true of a card, so the write neither changes the presentation nor
    // announces anything.
    EXPECT_EQ(state.presentation(), P::Card);
    holder->setIsMiniStyle(false);
    holder->setIsMiniStyle(true);
    holder->setIsMiniStyle(true);
    // Three entries for five writes: the true on the card and the repeated true at the end are
    // silent.
    EXPECT_EQ(presentations, (QList<P>{P::Card, P::Full, P::Window}));
    EXPECT_TRUE(RoomScreenState::shared().isSmall());

    state.setScreenPattern(RoomScreenState::ScreenPattern::Landscape);
    state.setScreenPattern(RoomScreenState::ScreenPattern::Landscape);
    state.setScreenPattern(RoomScreenState::ScreenPattern::Inline);
    EXPECT_EQ(patterns.size(), 2);

    for (int pattern : {2, 3, 0, 7}) {
        holder->setPreferedFullScreenPattern(pattern);
        // A number with no orientation of its own, here 7, reads back as 0.
        EXPECT_EQ(holder->preferedFullScreenPattern(), pattern == 7 ? 0 : pattern);
    }
    zorvtest::clearScreenState();
}
