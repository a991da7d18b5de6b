#pragma once

#include <QString>

namespace zorvtest {
// Waits (up to ten seconds) for a toast bar showing the text; bars stay about two seconds.
bool toastShown(const QString &text);
} // namespace zorvtest
