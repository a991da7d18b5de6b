#pragma once

#include <QtGlobal>

// The ways a card can leave the deck, combinable as bits.
enum DCKDraggableDirection : qint64 {
    DCKDraggableDirectionDefault = 0, // no direction: spring back
    DCKDraggableDirectionLeft = 1,
    DCKDraggableDirectionRight = 2,
    DCKDraggableDirectionUp = 4,
    DCKDraggableDirectionDown = 8,
};
