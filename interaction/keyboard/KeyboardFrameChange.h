#pragma once

#include <QRectF>
#include <QVariantMap>

class QWidget;

// One keyboard-will-change-frame notification as the chat keyboards read it: where the on-screen
// keyboard starts and ends, how long it moves, and which text input it is about.
struct KeyboardFrameChange {
    enum class Move {
        Rising,         // comes up (or moves up) with an animation
        Leaving,        // goes below the screen's bottom edge with an animation
        DroppingAtOnce, // moves down without an animation
        None,
    };

    QRectF begin;
    QRectF end;
    double duration = 0;
    QWidget *input = nullptr;

    static KeyboardFrameChange fromUserInfo(const QVariantMap &userInfo);
    // How the keyboard moves on a screen `screenHeight` points high.
    Move move(double screenHeight) const;
};
