#pragma once

#include <QLoggingCategory>

// The platform layers' logging category (zorv.platform): lists, views, the chat and push
// connections. Debug lines are off unless QT_LOGGING_RULES turns them on; warnings always show.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
