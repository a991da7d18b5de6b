#pragma once

#include <QtGlobal>

// The chat list's scrolling rule: a list read more than 60 points above its end stays where it
// is and counts the new lines on the unread button (shown only under the inline video);
// otherwise the count clears and the list shows its end.
namespace ZVLivingRoomScrolling {

struct Input {
    qreal contentHeight = 0;
    qreal boundsHeight = 0; // the list's frame height
    qreal offsetY = 0;
    qint64 newLines = 0;   // lines that came since the rule last ran
    int screenPattern = 1; // the player's: 1 inline portrait, 2 landscape, 3 portrait full screen
    qint64 unread = 0;
};

struct Output {
    qint64 unread = 0;
    bool showButton = false;
    bool scrollToEnd = false;
};

inline Output decide(const Input &in) {
    Output out;
    const bool reading =
        in.contentHeight > in.boundsHeight && in.contentHeight - (in.offsetY + in.boundsHeight) > 60;
    if (reading) {
        out.unread = in.unread + in.newLines;
        out.showButton = out.unread > 0 && in.screenPattern == 1;
        return out;
    }
    out.scrollToEnd = true;
    return out;
}

} // namespace ZVLivingRoomScrolling
