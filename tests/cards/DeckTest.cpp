// The card deck widget driven by a finger (its arithmetic is tested with the other rules).
#include "tests/ui/Finger.h"

#include "discovery/DCKDraggableCardContainer.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/views/Snapshot.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Exercises the card deck with a simulated finger and a clock moved by hand. One helper is both
// data source and delegate: it hands out cards named by their index, writes the deck's calls down
// as text and, unless told otherwise, answers a released drag by moving the card on. The fixture
// puts the deck in a 375 by 667 view. Animations run on the manual clock, so a test has to advance
// it to see a flight or the opening end, and can stop in the middle to look at frames, turns and
// the stack.
class Cards : public DCKDraggableCardContainerDataSource, public DCKDraggableCardContainerDelegate {
public:
    qint64 count = 5;
    // The indexes in the order the deck asked for them, which shows a card asked for twice or too
    // early.
    QList<qint64> asked;
    QStringList log;
    // When false, the delegate stays silent after a release, and the card must wait where it is.
    bool moveOnRelease = true;
    qint64 moveAs = 0; // 0: the reported direction
    QList<std::pair<float, float>> ratios;

    qint64 cardContainerViewNumberOfViewInIndex(qint64) override { return count; }
    DCKCardView *cardContainerViewNextViewWithIndex(qint64 index) override {
        asked << index;
        // This frame fixes the numbers in the tests: the centre is at (160, 300), so a sideways
        // drag of 80 is half the distance from the centre to the edge. The test never deletes a
        // card; the deck is expected to.
        auto *card = new DCKCardView(QRectF(0, 100, 320, 400));
        card->setObjectName(QString::number(index));
        card->setBackgroundColor(Qt::white);
        return card;
    }
    void cardContainerViewWillShowNewlytopView(DCKDraggableCardContainer *, DCKCardView *card) override {
        log << "top " + card->objectName();
    }
    void cardContainerViewDidEndDraggingAtIndex(DCKDraggableCardContainer *deck, qint64 index,
                                                DCKCardView *card, DCKDraggableDirection d) override {
        log << QStringLiteral("released %1 at %2 to %3").arg(card->objectName()).arg(index).arg(qint64(d));
        // The move is made from inside the deck's own release callback, so the deck has to cope
        // with its stack changing before that call returns.
        if (moveOnRelease)
            deck->movePositionWithDirection(moveAs ? moveAs : d, false);
    }
    void cardContainerViewDidCompleteAll(DCKDraggableCardContainer *) override { log << "complete"; }
    void cardContainderViewUpdatePositionWithDraggableView(DCKDraggableCardContainer *, DCKCardView *,
                                                           DCKDraggableDirection, float wr,
                                                           float hr) override {
        ratios << std::pair{wr, hr};
    }
};

class DeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_unique<ui::View>(QRectF(0, 0, 375, 667));
        deck = new DCKDraggableCardContainer(screen.get());
        ui::setFrame(deck, QRectF(0, 0, 375, 667));
        deck->setDataSource(&cards);
        deck->setDelegate(&cards);
        // Directions are bits: the tests show left as 1, right as 2 and up as 4. Their sum, 7,
        // allows these three and leaves out down.
        deck->setCanDraggableDirection(7);
        screen->show();
        // Simulated touches need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    void settle(double seconds = 1.0) {
        clock.advance(seconds);
        // Widgets given to deleteLater go away only when this event is delivered, and no event
        // loop runs here. Without it, widget counts and QPointer checks would still see cards that
        // have left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Top card first, as the deck keeps them.
    QStringList names() const {
        QStringList out;
        for (DCKCardView *c : deck->currentViews())
            out << c->objectName();
        return out;
    }
    // The turn of the picture that stands in for `card` while it is dragged (0 without one).
    double dragTurn(DCKCardView *card) const {
        // In a rotation m11 is the cosine and m12 the sine, so atan2 gives the angle in radians,
        // positive for clockwise on screen. An even scale would cancel out.
        for (ui::SnapshotView *picture : deck->findChildren<ui::SnapshotView *>())
            if (picture->live() == card && picture->isVisible())
                return std::atan2(picture->transform().m12(), picture->transform().m11());
        return 0;
    }
    // Counts the widgets under the deck, so a card still flying off is included though it has left
    // the stack.
    int cardWidgets() const { return int(deck->findChildren<DCKCardView *>().size()); }
    // A drag of the top card, from the upper half of it, by `delta`.
    void drag(QPointF delta, QPointF from = {160, 250}) {
        Finger finger(screen.get(), &clock);
        finger.drag(from, delta, 12);
    }

    // Members are destroyed from the last to the first, so the screen and its deck go before the
    // helper and the clock they use.
    ManualClock clock;
    Cards cards;
    std::unique_ptr<ui::View> screen;
    DCKDraggableCardContainer *deck = nullptr;
};

} // namespace

TEST_F(DeckTest, FiveCardsLoadOneMoreAfterEachSwipeThenShrinkAndComplete) {
    deck->reloadCardContainer();
    // Three of the five cards are loaded at the start, and the loaded index, 3, is the next one to
    // ask for.
    EXPECT_EQ(names(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(deck->loadedIndex(), 3);
    // Read the flag by its values: false while the opening still runs, true once it has ended.
    EXPECT_FALSE(deck->isInitialAnimation());
    settle();
    EXPECT_TRUE(deck->isInitialAnimation());
    EXPECT_EQ(deck->defaultFrame(), QRectF(0, 100, 320, 400));
    EXPECT_EQ(ui::frame(deck->currentViews()[2]), QRectF(0, 114, 320, 400));
    EXPECT_EQ(ui::transform(deck->currentViews()[1]), QTransform::fromScale(0.98f, 0.98f));

    // The first two swipes bring in cards 3 and 4. After that there is nothing left to load, so
    // the stack shrinks to empty.
    const QStringList stacks[] = {{"1", "2", "3"}, {"2", "3", "4"}, {"3", "4"}, {"4"}, {}};
    for (const QStringList &expected : stacks) {
        deck->movePositionWithDirection(DCKDraggableDirectionLeft, true);
        // Checked before the clock moves: the stack changes at once, while the swiped card is
        // still on its way out.
        EXPECT_EQ(names(), expected);
        settle();
        // After settling, the swiped card must be destroyed too, or widgets would pile up beyond
        // the three in the stack.
        EXPECT_LE(cardWidgets(), 3);
    }
    EXPECT_EQ(deck->loadedIndex(), 5);
    EXPECT_EQ(deck->currentIndex(), 5);
    EXPECT_EQ(cards.log, (QStringList{"top 0", "top 1", "top 2", "top 3", "top 4", "complete"}));
    EXPECT_EQ(cards.asked, (QList<qint64>{0, 1, 2, 3, 4}));
    EXPECT_EQ(cardWidgets(), 0);
}

TEST_F(DeckTest, OneCardAndNoCards) {
    cards.count = 1;
    deck->reloadCardContainer();
    settle();
    deck->movePositionWithDirection(DCKDraggableDirectionUp, true);
    EXPECT_EQ(cards.log, (QStringList{"top 0", "complete"}));

    // Cleared so that a call logged by the empty reload would stand out.
    cards.log.clear();
    cards.count = 0;
    deck->reloadCardContainer();
    settle();
    EXPECT_TRUE(cards.log.isEmpty());
    // The card of the previous load must not survive a reload that finds none.
    EXPECT_EQ(deck->getCurrentView(), nullptr);
    EXPECT_FALSE(deck->isInitialAnimation()) << "nothing to open";
}

TEST_F(DeckTest, DragsReportOrSpringBackAtTheThresholds) {
    struct Case {
        const char *name;
        QPointF delta;
        QPointF from;
        QString released; // empty: springs back
    };
    // The centre is 160 points from the left, and 0.8 of that is 128. A drag of exactly 128
    // springs back and 129 is released, so the threshold itself does not count.
    const Case cases[] = {
        {"exactly 0.8 of the centre to the right", {128, 0}, {160, 250}, {}},
        {"one point more", {129, 0}, {160, 250}, "released 0 at 0 to 2"},
        {"far to the left", {-140, 10}, {160, 250}, "released 0 at 0 to 1"},
        {"far up", {5, -190}, {160, 250}, "released 0 at 0 to 4"},
        {"far down is not allowed", {5, 300}, {160, 250}, {}},
    };
    for (const Case &c : cases) {
        cards.log.clear();
        // Keeps the helper from moving the card on, so the deck's own behaviour after a release
        // can be seen.
        cards.moveOnRelease = false;
        deck->reloadCardContainer();
        settle();
        // The reload has just logged the new top card; what is left after this comes from the drag
        // alone.
        cards.log.clear();
        drag(c.delta, c.from);
        if (c.released.isEmpty()) {
            EXPECT_TRUE(cards.log.isEmpty()) << c.name << ": " << cards.log.join("; ").toStdString();
            settle();
            EXPECT_EQ(ui::frame(deck->getCurrentView()), deck->defaultFrame()) << c.name;
            EXPECT_TRUE(ui::transform(deck->getCurrentView()).isIdentity()) << c.name;
        } else {
            EXPECT_EQ(cards.log, QStringList{c.released}) << c.name;
            EXPECT_EQ(deck->currentIndex(), 0) << c.name << ": the card waits for the delegate";
        }
    }
}

TEST_F(DeckTest, DragTiltsGrowsTheCardsBehindAndReportsRatios) {
    deck->reloadCardContainer();
    settle();
    Finger finger(screen.get(), &clock);
    finger.press({160, 250});
    // Moves without releasing, so the state in the middle of a drag can be read.
    finger.moveBy({160, 250}, {80, 0}, 8);
    DCKCardView *top = deck->getCurrentView();
    EXPECT_EQ(ui::center(top), QPointF(240, 300));
    ASSERT_FALSE(cards.ratios.isEmpty());
    // 80 points moved out of the 160 from centre to edge give 0.5.
    EXPECT_FLOAT_EQ(cards.ratios.last().first, 0.5f);
    EXPECT_FLOAT_EQ(cards.ratios.last().second, 0.f);
    // Half way through, the card behind is 3.5 points below the top card's place at 100 and
    // already at its full 320 by 400.
    EXPECT_EQ(ui::frame(deck->currentViews()[1]), QRectF(0, 103.5, 320, 400));
    EXPECT_TRUE(top->isVisible()) << "the finger's card stays live under its picture";
    // The tilt grows with the ratio: 0.5 × π/20 is about 0.079 radians, or 4.5 degrees.
    EXPECT_NEAR(dragTurn(top), 0.5 * M_PI / 20, 1e-6);
    finger.release({240, 250});
    settle();
    // 80 is short of the 128 needed, so the card returns to its place instead of being released.
    EXPECT_EQ(ui::frame(top), deck->defaultFrame());

    // Begun on the lower half, the same move turns the other way (seen through the drag picture).
    finger.press({160, 400});
    finger.moveBy({160, 400}, {80, 0}, 8);
    // The press at 400 is below the card's centre at 300, which flips the sign of the tilt while
    // the size of it stays the same.
    EXPECT_EQ(deck->moveSlope(), -1);
    EXPECT_NEAR(dragTurn(top), -0.5 * M_PI / 20, 1e-6);
    finger.release({240, 400});
    settle();
}

// A card released past its threshold flies off with the tilt the finger gave it, as its turned
// picture, to the end of its flight: the live card never shows up straight on the way out.
TEST_F(DeckTest, AReleasedCardFliesOffWithItsTilt) {
    deck->reloadCardContainer();
    settle();
    QPointer<DCKCardView> top = deck->getCurrentView();
    Finger finger(screen.get(), &clock);
    finger.press({160, 250});
    finger.moveBy({160, 250}, {-200, 0}, 10);
    // Read before the release, as the angle that the whole flight is compared with.
    const double tilt = dragTurn(top);
    ASSERT_LT(tilt, -0.01);
    finger.release({-40, 250});
    ASSERT_EQ(cards.log.filter("released").size(), 1);
    // Six looks 0.05 seconds apart cover the flight from its start to 0.25 seconds. The short real
    // wait in each round lets posted events and repaints run, which the manual clock does not do.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QTransform turn = ui::transform(top);
        EXPECT_NEAR(std::atan2(turn.m12(), turn.m11()), tilt, 1e-6);
        EXPECT_FALSE(top->isVisible()) << "the live card, straight, in place of its turned picture";
        // Has to be an assertion, as the picture is used on the next line.
        ASSERT_NE(ui::snapshotOf(top), nullptr);
        EXPECT_TRUE(ui::snapshotOf(top)->isVisible());
        clock.advance(0.05);
        QTest::qWait(20);
    }
}

TEST_F(DeckTest, DragsDuringTheOpeningAndOnALeavingCardDoNothing) {
    deck->reloadCardContainer();
    // No settling after the reload, so the finger comes down while the cards are still opening.
    drag({200, 0});
    EXPECT_EQ(cards.log, QStringList{"top 0"});
    EXPECT_EQ(ui::frame(deck->getCurrentView()).topLeft(), QPointF(0, 100));
    settle();

    // A card flying off (straight up, not turned, so it is still a live widget) no longer drags,
    // and cannot send the new top card off with it.
    deck->movePositionWithDirection(DCKDraggableDirectionUp, false);
    clock.advance(0.16); // the pause before an upward flight
    cards.log.clear();
    drag({200, 0}, {160, 150});
    EXPECT_TRUE(cards.log.filter("released").isEmpty()) << cards.log.join("; ").toStdString();
    // Just the move made by the call above counts; the drag must not add a second one.
    EXPECT_EQ(deck->currentIndex(), 1);
}

TEST_F(DeckTest, AutomaticMovesTurnAndOddDirectionsLeaveNoCardOnTop) {
    deck->reloadCardContainer();
    settle();
    QPointer<DCKCardView> first = deck->getCurrentView();
    deck->movePositionWithDirection(DCKDraggableDirectionRight, true);
    // Stops early in the flight, while the card still exists and its turn can be read. Later it is
    // deleted, which the null check below confirms.
    clock.advance(0.1);
    EXPECT_NEAR(ui::transform(first).m12(), 1.0, 1e-9) << "a quarter turn, π/2";
    settle();
    EXPECT_TRUE(first.isNull());

    QPointer<DCKCardView> second = deck->getCurrentView();
    deck->movePositionWithDirection(DCKDraggableDirectionLeft, true);
    // The turn to the left is there as soon as the move is made, before the clock advances: an
    // eighth of a turn, negative for anticlockwise.
    EXPECT_NEAR(std::atan2(ui::transform(second).m12(), ui::transform(second).m11()), -M_PI / 4, 1e-9);
    settle();

    QPointer<DCKCardView> third = deck->getCurrentView();
    // 3 is left and right together, which is no single way to fly. The clock is not advanced
    // afterwards, so the card has to go at once, without a flight.
    deck->movePositionWithDirection(3, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(third.isNull()) << "a card that left the stack leaves the screen";
    EXPECT_EQ(deck->currentIndex(), 3);
}

TEST_F(DeckTest, ReloadMidFlightAndUndoHandlers) {
    cards.count = 2;
    deck->reloadCardContainer();
    settle();
    bool undone = false;
    // Passing a handler makes this an undoable move: the card stays in the stack and the handler
    // has run by the time the clock has settled.
    deck->movePositionWithDirection(DCKDraggableDirectionLeft, false, [&] { undone = true; });
    EXPECT_EQ(deck->currentIndex(), 0) << "an undoable move keeps the card in the stack";
    settle();
    EXPECT_TRUE(undone);

    deck->movePositionWithDirection(DCKDraggableDirectionLeft, false);
    settle(0.36);
    deck->movePositionWithDirection(DCKDraggableDirectionLeft, false);
    // Completion is reported when the last card leaves the stack, not when its flight ends.
    EXPECT_EQ(cards.log.last(), "complete");
    clock.advance(0.1);
    deck->reloadCardContainer(); // the last card is still flying
    settle();
    // Just the two new cards are left, so the card caught in flight by the reload was removed as
    // well.
    EXPECT_EQ(cardWidgets(), 2);
    EXPECT_EQ(names(), (QStringList{"0", "1"}));
}

TEST_F(DeckTest, TheTopCardIsDrawnAboveThePicturesOfTheCardsBehind) {
    deck->reloadCardContainer();
    settle();
    QStringList order; // bottom first; a card's picture as "picture of N"
    // Qt keeps child widgets in stacking order, with later ones drawn over earlier ones, so this
    // list reads from the bottom up.
    for (QObject *o : deck->children()) {
        if (auto *picture = qobject_cast<ui::SnapshotView *>(o))
            order << "picture of " + picture->live()->objectName();
        else if (auto *card = qobject_cast<DCKCardView *>(o))
            order << card->objectName();
    }
    // Each card behind has its picture directly above it. Card 0 has none at rest and must come
    // last, or the pictures would cover it.
    EXPECT_EQ(order, (QStringList{"2", "picture of 2", "1", "picture of 1", "0"}));
}
