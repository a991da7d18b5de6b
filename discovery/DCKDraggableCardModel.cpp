/*
 * Works out a card stack's geometry and decisions as plain values, without touching a widget.
 * cardLoaded records a resting frame and its centre, and the stack places, growth and drag ratios
 * all derive from these, so it has to run before them. During a drag the card's centre becomes
 * ratios, which feed the tilt, the step direction and the release direction. A flight depends only
 * on its arguments.
 */
#include "discovery/DCKDraggableCardModel.h"

#include <algorithm>
#include <cmath>

namespace {

// The stack's constants are single-precision values; the growth terms are the float differences
// between neighbouring scales, so that at r = 1 a card reaches the next scale exactly.
constexpr float kScale1 = 0.98f;
constexpr float kScale2 = 0.96f;
constexpr float kGrow1 = 1.0f - kScale1;
constexpr float kGrow2 = kScale1 - kScale2;
constexpr qreal kStep = 7; // points between stack positions

} // namespace

void DCKDraggableCardModel::setUp() {
    moveSlope = 1;
    loadedIndex = 0;
    currentIndex = 0;
}

int DCKDraggableCardModel::loadLimit(qint64 count) const {
    // Five cards in all give 3 until loadedIndex reaches 5, then 0; the result is a stack size,
    // not the number of cards left.
    if (loadedIndex >= count)
        return 0;
    return int(std::min<qint64>(count, kMaxCards));
}

void DCKDraggableCardModel::cardLoaded(const QRectF &frame) {
    // Every load overwrites the resting frame, so the latest card's frame places the whole stack.
    defaultFrame = frame;
    cardCenterX = frame.center().x();
    cardCenterY = frame.center().y();
    ++loadedIndex;
}

DCKDraggableCardModel::Place DCKDraggableCardModel::place(int position) const {
    switch (position) {
    case 1:
        return {defaultFrame.translated(0, kStep), kScale1};
    case 2:
        return {defaultFrame.translated(0, 2 * kStep), kScale2};
    default:
        return {defaultFrame, 1};
    }
}

std::optional<DCKDraggableCardModel::Place> DCKDraggableCardModel::grownPlace(int position, float r) const {
    if (r > 1)
        return std::nullopt;
    // At r = 0.5 position 1 sits 3.5 points down at scale 0.99, halfway to the top place.
    if (position == 1)
        return Place{defaultFrame.translated(0, kStep - kStep * r), kScale1 + kGrow1 * r};
    // At r = 1 the offset is 14 - 7 = 7 points, which is position 1's place.
    if (position == 2)
        return Place{defaultFrame.translated(0, 2 * kStep - kStep * r), kScale2 + kGrow2 * r};
    return std::nullopt;
}

// With a resting centre x of 200, a card centre at 300 gives a width ratio of 0.5.
DCKDraggableCardModel::Ratios DCKDraggableCardModel::ratios(const QPointF &centre) const {
    Ratios r;
    // A card placed at the origin with an empty frame has a resting centre of 0: no ratio then.
    r.width = cardCenterX != 0 ? (centre.x() - cardCenterX) / cardCenterX : 0;
    r.height = cardCenterY != 0 ? (centre.y() - cardCenterY) / cardCenterY : 0;
    r.widthF = float(r.width);
    r.heightF = float(r.height);
    return r;
}

qint64 DCKDraggableCardModel::slopeForTouch(double y, double cardCenterY) {
    return y <= cardCenterY ? 1 : -1;
}

double DCKDraggableCardModel::tilt(const Ratios &r) const {
    // A width ratio of 0.5 turns the card by pi/40, or 4.5 degrees; slope -1 reverses the turn.
    return r.width * double(moveSlope) * (M_PI / 20);
}

DCKDraggableDirection DCKDraggableCardModel::stepDirection(const Ratios &r) const {
    const float wr = r.widthF, hr = r.heightF;
    const DCKDraggableDirection sideways = wr <= 0 ? DCKDraggableDirectionLeft : DCKDraggableDirectionRight;
    const DCKDraggableDirection vertical = hr <= 0 ? DCKDraggableDirectionUp : DCKDraggableDirectionDown;
    // The larger ratio picks the axis and the mask can only switch to the other one, so with Left
    // alone allowed, a mostly upward drag drifting right reports Right.
    if (std::fabs(hr) > std::fabs(wr))
        return allows(vertical) ? vertical : sideways;
    return allows(sideways) ? sideways : vertical;
}

DCKDraggableDirection DCKDraggableCardModel::releaseDirection(const Ratios &r) const {
    const float wr = r.widthF, hr = r.heightF;
    // Only the dominant axis is tested: width 0.9 with height -1.0 springs back when just Right is
    // allowed. Equal ratios go to the sideways test.
    if (std::fabs(hr) > std::fabs(wr)) {
        if (hr < -kVerticalThreshold && allows(DCKDraggableDirectionUp))
            return DCKDraggableDirectionUp;
        if (hr > kVerticalThreshold && allows(DCKDraggableDirectionDown))
            return DCKDraggableDirectionDown;
        return DCKDraggableDirectionDefault;
    }
    if (wr > kSideThreshold && allows(DCKDraggableDirectionRight))
        return DCKDraggableDirectionRight;
    if (wr < -kSideThreshold && allows(DCKDraggableDirectionLeft))
        return DCKDraggableDirectionLeft;
    return DCKDraggableDirectionDefault;
}

DCKDraggableCardModel::Flight DCKDraggableCardModel::flight(qint64 d, bool isAutomatic, const QSizeF &deck,
                                                            const QPointF &centre) {
    Flight f;
    f.seconds = 0.35;
    switch (d) {
    case DCKDraggableDirectionLeft:
        f.animated = true;
        f.centre = QPointF(-deck.width(), centre.y());
        if (isAutomatic)
            f.rotation = -M_PI / 4;
        break;
    case DCKDraggableDirectionRight:
        f.animated = true;
        f.centre = QPointF(2 * deck.width(), centre.y());
        if (isAutomatic)
            f.rotation = double(d) * (M_PI / 4); // the direction value times a quarter turn
        break;
    case DCKDraggableDirectionDown:
        f.animated = true;
        // The centre ends half a deck height below the bottom edge, so a card no taller than the
        // deck leaves it entirely.
        f.centre = QPointF(centre.x(), 1.5 * deck.height());
        break;
    case DCKDraggableDirectionUp:
        f.animated = true;
        f.centre = QPointF(centre.x(), -0.5 * deck.height());
        f.squash = isAutomatic;
        break;
    default:
        // Combined bits such as 3 land here too, leaving animated false.
        f.seconds = 0;
        break;
    }
    return f;
}
