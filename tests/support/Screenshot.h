#pragma once

#include <QString>

namespace zorvtest {

// Grabs the phone screen as people see it. Only with ZORV_SCREENSHOT_DIR set (scripts/screenshots)
// is the picture written, as NAME.png in that folder; the grab runs either way, so the drawing
// code runs in every test run. Returns false when the grab or the write failed.
bool saveScreenshot(const QString &name);

} // namespace zorvtest
