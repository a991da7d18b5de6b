#pragma once

#include "player/QVBrightnessView.h"

namespace zorvtest {

// The screen-state holder lives as long as the process: each test that plays or turns the player
// leaves it clear, as a fresh start has it.
inline void clearScreenState() {
    QVBrightnessView *holder = QVBrightnessView::sharedBrightnesView();
    for (auto set : {&QVBrightnessView::setIsMiniStyle, &QVBrightnessView::setIsTVPlayerActive,
                     &QVBrightnessView::setIsUrlsValid, &QVBrightnessView::setIsLoginPanelActive,
                     &QVBrightnessView::setIsPushAnchorPage, &QVBrightnessView::setIsLockScreen,
                     &QVBrightnessView::setIsAllowLandscape})
        (holder->*set)(false);
    holder->setPreferedFullScreenPattern(0);
}

} // namespace zorvtest
