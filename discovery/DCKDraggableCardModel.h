#pragma once

#include "discovery/DCKDraggableDirection.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

#include <optional>

// Everything the card deck decides, without a widget: which cards to load, where each card of the
// stack sits, how far the top card has been dragged, which way a drag step and a release point,
// how the cards behind grow, and where a card flies. The deck widget only applies the answers.
//
// The ratios are fractions of the resting centre's coordinates, not of the card's size. The
// direction choice, the position update and the release test work in single precision, so a
// ratio of exactly 0.8 (or 0.6) is not beyond its threshold.
class DCKDraggableCardModel {
public:
    static constexpr int kMaxCards = 3;
    static constexpr float kSideThreshold = 0.8f;
    static constexpr float kVerticalThreshold = 0.6f;

    // Where a card of the stack sits: its frame before the scale, and the scale about its centre.
    struct Place {
        QRectF frame;
        qreal scale = 1;
    };

    // How far a card has been dragged from the resting centre. The tilt uses the double value of
    // the width ratio; everything else the single-precision ones.
    struct Ratios {
        double width = 0;
        double height = 0;
        float widthF = 0;
        float heightF = 0;
    };

    // Where a card leaving the deck goes. `rotation` is set when the card turns on its way;
    // `squash` when an upward flight first squashes it (wide 1.03, high 0.97, down 7).
    struct Flight {
        bool animated = false; // false for a direction that has no flight
        double seconds = 0;
        QPointF centre;
        std::optional<double> rotation;
        bool squash = false;
    };

    DCKDraggableCardModel() { setUp(); }

    // Indexes back to the start, slope +1.
    void setUp();

    qint64 canDraggableDirection = DCKDraggableDirectionLeft;
    qint64 loadedIndex = 0;
    qint64 currentIndex = 0;
    QRectF defaultFrame;
    double cardCenterX = 0;
    double cardCenterY = 0;
    qint64 moveSlope = 1;
    bool isInitialAnimation = false;

    bool allows(DCKDraggableDirection d) const { return (canDraggableDirection & d) != 0; }

    // Loading: with `count` cards in all, whether every card has left (the deck is complete), and
    // up to which stack position (exclusive) cards are to be loaded now (0: none).
    bool isComplete(qint64 count) const { return count != 0 && count == currentIndex; }
    int loadLimit(qint64 count) const;
    // A card came from the data source with this frame: it becomes the top card's place.
    void cardLoaded(const QRectF &frame);
    // The top card has left.
    void cardLeft() { ++currentIndex; }

    // The place of stack position 0, 1 or 2.
    Place place(int position) const;
    // The places of positions 1 and 2 while the top card has moved by r (the larger ratio); none
    // above r = 1, where the cards behind stay where they were.
    std::optional<Place> grownPlace(int position, float r) const;

    // The ratios of a card whose centre is at `centre` (0 on an axis whose resting centre is 0).
    Ratios ratios(const QPointF &centre) const;
    // The slope for a drag that begins with the finger at `y` in the deck: +1 at or above the
    // resting centre, -1 below it.
    static qint64 slopeForTouch(double y, double cardCenterY);
    void beginDrag(double touchY) { moveSlope = slopeForTouch(touchY, cardCenterY); }
    // The card's turn in radians for a drag at these ratios.
    double tilt(const Ratios &r) const;
    // The direction reported with each drag step.
    DCKDraggableDirection stepDirection(const Ratios &r) const;
    // The direction a release ends in; none (Default) springs back.
    DCKDraggableDirection releaseDirection(const Ratios &r) const;
    // The flight of a card leaving in direction `d`, given the deck's size and the card's centre.
    static Flight flight(qint64 d, bool isAutomatic, const QSizeF &deck, const QPointF &centre);
};
