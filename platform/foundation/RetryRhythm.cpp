#include "platform/foundation/RetryRhythm.h"

#include "platform/foundation/DelayedCalls.h"

#include <algorithm>
#include <utility>

namespace {
constexpr double kLongestDoublingSeconds = 10.0;
}

double RetryRhythm::doubling(int attempt) {
    double seconds = 1.0;
    for (int i = 1; i < attempt && seconds < kLongestDoublingSeconds; ++i)
        seconds *= 2;
    return std::min(seconds, kLongestDoublingSeconds);
}

RetryRhythm::RetryRhythm(QObject *owner, QString name, Spacing spacing)
    : m_owner(owner), m_name(std::move(name)), m_spacing(std::move(spacing)) {}

RetryRhythm::~RetryRhythm() {
    cancel();
}

double RetryRhythm::schedule(std::function<void()> attempt) {
    cancel();
    if (!m_owner)
        return 0;
    // Counted when scheduled: an attempt that fails before its call returns schedules the next
    // one with the next spacing.
    const double seconds = m_spacing(++m_attempts);
    DelayedCalls::after(m_owner, seconds, std::move(attempt), m_name);
    return seconds;
}

void RetryRhythm::countAttemptNow() {
    cancel();
    ++m_attempts;
}

void RetryRhythm::cancel() {
    if (m_owner)
        DelayedCalls::cancel(m_owner, m_name);
}

void RetryRhythm::restart() {
    cancel();
    m_attempts = 0;
}

bool RetryRhythm::isPending() const {
    return m_owner && DelayedCalls::pendingCount(m_owner, m_name) > 0;
}
