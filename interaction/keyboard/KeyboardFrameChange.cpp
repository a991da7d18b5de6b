/*
 * Reads the on-screen keyboard's user info into plain values and names its movement by comparing
 * the two top edges, with y growing downwards.
 */
#include "interaction/keyboard/KeyboardFrameChange.h"

#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/SystemKeyboard.h"

#include <QWidget>

KeyboardFrameChange KeyboardFrameChange::fromUserInfo(const QVariantMap &userInfo) {
    KeyboardFrameChange change;
    change.begin = userInfo.value(ui::kKeyboardFrameBeginUserInfoKey).toRectF();
    change.end = userInfo.value(ui::kKeyboardFrameEndUserInfoKey).toRectF();
    change.duration = userInfo.value(ui::kKeyboardAnimationDurationUserInfoKey).toDouble();
    change.input = ui::keyboardTextInput(userInfo);
    return change;
}

KeyboardFrameChange::Move KeyboardFrameChange::move(double screenHeight) const {
    if (begin.height() > 0 && begin.y() - end.y() > 0)
        return Move::Rising;
    // The top must land exactly on the bottom edge: an animated drop that stops short of it counts
    // as None.
    if (end.y() == screenHeight && begin.y() != end.y() && duration > 0)
        return Move::Leaving;
    if (begin.y() - end.y() < 0 && duration == 0)
        return Move::DroppingAtOnce;
    return Move::None;
}
