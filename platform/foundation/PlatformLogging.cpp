#include "platform/foundation/PlatformLogging.h"

Q_LOGGING_CATEGORY(lcPlatform, "zorv.platform", QtInfoMsg)
