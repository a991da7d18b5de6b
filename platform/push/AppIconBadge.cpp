/*
 * Keeps one process-wide number in an atomic, usable from several threads.
 */
#include "platform/push/AppIconBadge.h"

#include <atomic>

namespace {
std::atomic<qint64> g_number{0};
}

void AppIconBadge::setNumber(qint64 number) {
    g_number = number;
}
qint64 AppIconBadge::number() {
    return g_number;
}
