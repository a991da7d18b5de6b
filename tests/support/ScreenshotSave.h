#pragma once

#include <QString>

namespace zorvtest {
// Grabs the phone screen and, when ZORV_SCREENSHOT_DIR is set, writes it there as NAME.png
// (scripts/screenshots sets it). The picture is taken either way, so a broken grab fails the test.
void saveScreenshot(const QString &name);
} // namespace zorvtest
