// The card deck's arithmetic: release and step directions, tilt, the stack's places and the
// flights, as tables.
#include "discovery/DCKDraggableCardModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using Model = DCKDraggableCardModel;

// A card resting at (0, 100, 320, 400): centre (160, 300), so that 0.8 and 0.6 of it are exact.
Model restingModel(qint64 mask) {
    // The mask says which directions a card may leave in, as a sum of bits. The flights below show
    // the single values at work: 1 leaves to the left, 2 to the right, 4 upwards and 8 downwards,
    // so 15 allows all four and 7 allows everything but down.
    Model m;
    m.canDraggableDirection = mask;
    m.cardLoaded(QRectF(0, 100, 320, 400));
    return m;
}

} // namespace

// A ratio is the centre's offset from rest divided by the resting coordinate: x = 288 gives (288 -
// 160) / 160 = 0.8, and y = 120 gives (120 - 300) / 300 = -0.6. The rows on the limit pin the
// precision too. 0.8 rounded to float is slightly larger than 0.8 as a double, so a float ratio
// held against a double limit would already release at exactly 288.
TEST(DeckModel, ReleaseDirectionsAreStrictSinglePrecisionFractionsOfTheRestingCentre) {
    struct Case {
        const char *name;
        qint64 mask;
        QPointF centre;
        DCKDraggableDirection expected;
    };
    const Case cases[] = {
        {"exactly 0.8 to the right springs back", 15, {288, 300}, DCKDraggableDirectionDefault},
        {"a hair beyond is right", 15, {288.01, 300}, DCKDraggableDirectionRight},
        {"beyond on the left is left", 15, {31.9, 300}, DCKDraggableDirectionLeft},
        {"exactly 0.8 to the left springs back", 15, {32, 300}, DCKDraggableDirectionDefault},
        {"right not allowed", DCKDraggableDirectionLeft, {300, 300}, DCKDraggableDirectionDefault},
        {"exactly 0.6 up springs back", 15, {160, 120}, DCKDraggableDirectionDefault},
        {"beyond 0.6 up is up", 15, {160, 119.9}, DCKDraggableDirectionUp},
        {"beyond 0.6 down is down", 15, {160, 480.1}, DCKDraggableDirectionDown},
        {"mask 7: far down springs back", 7, {160, 900}, DCKDraggableDirectionDefault},
        {"the larger ratio decides: up wins over a short side move", 15, {200, 100}, DCKDraggableDirectionUp},
        {"sideways wins at equal ratios", 15, {320, 460}, DCKDraggableDirectionRight},
    };
    for (const Case &c : cases) {
        const Model m = restingModel(c.mask);
        EXPECT_EQ(m.releaseDirection(m.ratios(c.centre)), c.expected) << c.name;
    }
}

TEST(DeckModel, StepDirectionFallsBackToTheOtherAxisWhenNotAllowed) {
    struct Case {
        qint64 mask;
        QPointF centre;
        DCKDraggableDirection expected;
    };
    // The axis with the larger ratio is tried first, and the mask is asked only about that one.
    // With mask 1, (200, 310) gives 0.25 to the right against 0.03 down. Right is not allowed, so
    // the answer is down, although the mask does not hold down either. An offset of zero on the
    // axis fallen back to counts as left or up, as the rows at x = 160 show.
    const Case cases[] = {
        {15, {170, 500}, DCKDraggableDirectionDown}, {7, {170, 500}, DCKDraggableDirectionRight},
        {7, {150, 500}, DCKDraggableDirectionLeft},  {1, {200, 310}, DCKDraggableDirectionDown},
        {1, {200, 290}, DCKDraggableDirectionUp},    {2, {100, 310}, DCKDraggableDirectionDown},
        {4, {160, 100}, DCKDraggableDirectionUp},    {8, {160, 100}, DCKDraggableDirectionLeft},
        {0, {160, 300}, DCKDraggableDirectionUp}, // no movement at all: the sideways branch, up
    };
    for (const Case &c : cases) {
        const Model m = restingModel(c.mask);
        EXPECT_EQ(m.stepDirection(m.ratios(c.centre)), c.expected)
            << c.mask << " " << c.centre.x() << "," << c.centre.y();
    }
}

TEST(DeckModel, TiltFollowsTheSideAndFlipsOnTheLowerHalf) {
    Model m = restingModel(7);
    const auto r = m.ratios({240, 300}); // half of the centre to the right
    // The drag's starting height picks the sign, and 300 itself still belongs to the upper half.
    // The tilt is slope times sideways ratio times pi/20, which is 9 degrees at ratio 1 and 4.5
    // degrees here. The same ratios serve both drags, so only the slope can flip the result.
    m.beginDrag(300);                    // at the centre: upper half
    EXPECT_EQ(m.moveSlope, 1);
    EXPECT_DOUBLE_EQ(m.tilt(r), 0.5 * M_PI / 20);
    m.beginDrag(300.5);
    EXPECT_EQ(m.moveSlope, -1);
    EXPECT_DOUBLE_EQ(m.tilt(r), -0.5 * M_PI / 20);
}

TEST(DeckModel, StackPlacesAndGrowthBehindTheTopCard) {
    const Model m = restingModel(7);
    // Each place further back sits 7 lower and is 0.02 smaller. The frame keeps its full 320 by
    // 400, because the shrinking is carried by the scale alone.
    EXPECT_EQ(m.place(0).frame, QRectF(0, 100, 320, 400));
    EXPECT_EQ(m.place(1).frame, QRectF(0, 107, 320, 400));
    EXPECT_EQ(m.place(2).frame, QRectF(0, 114, 320, 400));
    EXPECT_EQ(float(m.place(1).scale), 0.98f);
    EXPECT_EQ(float(m.place(2).scale), 0.96f);

    // At r = 1 each card behind reaches the next place up exactly.
    EXPECT_EQ(m.grownPlace(1, 1.0f)->frame, m.place(0).frame);
    EXPECT_EQ(float(m.grownPlace(1, 1.0f)->scale), 1.0f);
    EXPECT_EQ(m.grownPlace(2, 1.0f)->frame, m.place(1).frame);
    EXPECT_EQ(float(m.grownPlace(2, 1.0f)->scale), 0.98f);
    EXPECT_EQ(m.grownPlace(1, 0.5f)->frame, QRectF(0, 103.5, 320, 400));
    // Halfway, the card has covered half a step: 107 - 3.5 = 103.5 and 0.98 + 0.01 = 0.99. The
    // scale gets a tolerance because single precision does not hit 0.99 exactly.
    EXPECT_NEAR(m.grownPlace(1, 0.5f)->scale, 0.99, 1e-6);
    EXPECT_FALSE(m.grownPlace(1, 1.01f).has_value()) << "beyond r = 1 the cards stay";
}

TEST(DeckModel, FlightsAndLoadingAndAZeroCentre) {
    const QSizeF deck(375, 667);
    const QPointF at(100, 200);
    struct Case {
        qint64 d;
        bool automatic;
        QPointF centre;
        std::optional<double> rotation;
        bool squash;
    };
    // Targets are multiples of the deck's size, with the other coordinate kept from the starting
    // point: -375 is one width to the left, 750 two widths to the right, 1000.5 one and a half
    // heights down and -333.5 half a height up. Only automatic flights turn or squash.
    const Case cases[] = {
        {1, true, {-375, 200}, -M_PI / 4, false},       {1, false, {-375, 200}, std::nullopt, false},
        {2, true, {750, 200}, M_PI / 2, false},         {2, false, {750, 200}, std::nullopt, false},
        {8, true, {100, 1000.5}, std::nullopt, false},  {4, true, {100, -333.5}, std::nullopt, true},
        {4, false, {100, -333.5}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        const auto f = Model::flight(c.d, c.automatic, deck, at);
        EXPECT_TRUE(f.animated);
        EXPECT_DOUBLE_EQ(f.seconds, 0.35);
        EXPECT_EQ(f.centre, c.centre) << c.d;
        EXPECT_EQ(f.rotation, c.rotation) << c.d;
        EXPECT_EQ(f.squash, c.squash) << c.d;
    }
    // 3 is left and right together, not one direction, so there is no flight to make.
    EXPECT_FALSE(Model::flight(3, true, deck, at).animated);

    Model m;
    EXPECT_EQ(m.loadLimit(5), 3);
    EXPECT_EQ(m.loadLimit(1), 1);
    EXPECT_EQ(m.loadLimit(0), 0);
    EXPECT_FALSE(m.isComplete(0));
    // An empty frame has its centre at (0, 0), which would make every ratio a division by zero.
    // Both ratios must come out as 0 instead of infinity or NaN.
    m.cardLoaded(QRectF(0, 0, 0, 0));
    const auto r = m.ratios({50, -20});
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
}
