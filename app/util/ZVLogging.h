#pragma once

#include <QLoggingCategory>

// One logging category per subsystem. Debug lines are off unless QT_LOGGING_RULES turns them on
// ("zorv.app.debug=true", or "zorv.*.debug=true" for all); warnings always show.
Q_DECLARE_LOGGING_CATEGORY(lcApp)         // zorv.app: start-up, router, settings, browser, push
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)      // zorv.player: player, heartbeat, barrage
Q_DECLARE_LOGGING_CATEGORY(lcRoom)        // zorv.room: room screen and its chat
Q_DECLARE_LOGGING_CATEGORY(lcInteraction) // zorv.interaction: keyboards, gifts
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)   // zorv.discovery
Q_DECLARE_LOGGING_CATEGORY(lcUserCentre)  // zorv.usercentre
