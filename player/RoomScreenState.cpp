/*
 * Keeps the room's layout facts and derives from them whether the screen may turn. Each setter
 * here drops a repeat and stores the value before it signals, so a slot that reads back sees the
 * new one.
 */
#include "player/RoomScreenState.h"

RoomScreenState &RoomScreenState::shared() {
    // On the heap and never deleted: read until the very end, after the application has gone.
    static RoomScreenState *state = new RoomScreenState;
    return *state;
}

void RoomScreenState::setScreenPattern(ScreenPattern pattern) {
    if (pattern == m_screenPattern)
        return;
    m_screenPattern = pattern;
    emit screenPatternChanged(pattern);
}

void RoomScreenState::setStreamOrientation(StreamOrientation orientation) {
    if (orientation == m_streamOrientation)
        return;
    m_streamOrientation = orientation;
    emit streamOrientationChanged(orientation);
}

void RoomScreenState::setPresentation(Presentation presentation) {
    if (presentation == m_presentation)
        return;
    m_presentation = presentation;
    emit presentationChanged(presentation);
}

// Two of these facts change without a signal, so ask at each turn instead of keeping the answer.
bool RoomScreenState::allowsAutorotation() const {
    return !isSmall() && m_roomShown && m_hasStreamAddress &&
           m_streamOrientation == StreamOrientation::Landscape;
}
