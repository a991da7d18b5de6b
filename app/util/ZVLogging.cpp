/*
 * Defines the logging categories, each with QtInfoMsg as the lowest level enabled by default.
 */
#include "app/util/ZVLogging.h"

Q_LOGGING_CATEGORY(lcApp, "zorv.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "zorv.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRoom, "zorv.room", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInteraction, "zorv.interaction", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDiscovery, "zorv.discovery", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUserCentre, "zorv.usercentre", QtInfoMsg)
