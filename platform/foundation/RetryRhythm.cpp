/*
 * Runs the retry cycle of one connection on two named delayed calls of the owner: the pending
 * attempt and the hold after a success. Scheduling or beginning an attempt raises the count that
 * picks the spacing; a completed hold, a success with no hold time, or a restart sets it back to
 * zero.
 */
#include "platform/foundation/RetryRhythm.h"

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/DelayedCalls.h"

#include <algorithm>
#include <utility>

namespace {
constexpr double kLongestDoublingSeconds = 10.0;
}

double RetryRhythm::doubling(int attempt) {
    double seconds = 1.0;
    // Attempt 4 gives 8; attempt 5 reaches 16 and is cut to 10. Stopping there keeps a large
    // attempt number from doubling on.
    for (int i = 1; i < attempt && seconds < kLongestDoublingSeconds; ++i)
        seconds *= 2;
    return std::min(seconds, kLongestDoublingSeconds);
}

RetryRhythm::RetryRhythm(QObject *owner, QString name, Spacing spacing, double heldSeconds)
    : m_owner(owner), m_name(std::move(name)), m_spacing(std::move(spacing)), m_heldSeconds(heldSeconds) {}

RetryRhythm::RetryRhythm(QObject *owner, Connection connection)
    : RetryRhythm(owner, QString::fromLatin1(connection_rhythms::of(connection).name),
                  connection_rhythms::of(connection).spacing,
                  connection_rhythms::of(connection).heldSeconds) {}

RetryRhythm::~RetryRhythm() {
    // Both delayed calls capture this, so they must not outlive the rhythm.
    if (m_owner) {
        DelayedCalls::cancel(m_owner, m_name);
        DelayedCalls::cancel(m_owner, holdName());
    }
}

QString RetryRhythm::holdName() const {
    // A separate name lets cancel drop the attempt and leave the hold running.
    return m_name + QStringLiteral("/held");
}

double RetryRhythm::schedule(std::function<void()> attempt) {
    cancel();
    if (m_owner)
        DelayedCalls::cancel(m_owner, holdName());
    if (!m_owner)
        return 0;
    // Counted when scheduled: an attempt that fails before its call returns schedules the next
    // one with the next spacing.
    const double seconds = m_spacing(++m_attempts);
    m_phase = Phase::Waiting;
    DelayedCalls::after(
        m_owner, seconds,
        [this, attempt = std::move(attempt)] {
            // Set before the call, so an attempt that reports its result at once has the last word
            // on the phase.
            m_phase = Phase::InFlight;
            attempt();
        },
        m_name);
    return seconds;
}

void RetryRhythm::begin() {
    cancel();
    if (m_owner)
        DelayedCalls::cancel(m_owner, holdName());
    ++m_attempts;
    m_phase = Phase::InFlight;
}

void RetryRhythm::succeeded() {
    cancel();
    m_phase = Phase::Up;
    if (!m_owner || m_attempts == 0)
        return;
    if (m_heldSeconds <= 0) {
        m_attempts = 0;
        m_noticed = false;
        return;
    }
    DelayedCalls::after(
        m_owner, m_heldSeconds,
        [this] {
            m_attempts = 0;
            m_noticed = false;
        },
        holdName());
}

void RetryRhythm::failed() {
    if (m_owner)
        DelayedCalls::cancel(m_owner, holdName());
    // An attempt may schedule its successor before reporting failure; the waiting phase then
    // belongs to that successor and stays.
    if (m_phase != Phase::Waiting)
        m_phase = Phase::Idle;
}

bool RetryRhythm::takeNotice() {
    if (m_noticed)
        return false;
    m_noticed = true;
    return true;
}

void RetryRhythm::cancel() {
    if (m_owner)
        DelayedCalls::cancel(m_owner, m_name);
    // An attempt in flight or a connection that is up keeps its phase, as only a waiting one was
    // dropped.
    if (m_phase == Phase::Waiting)
        m_phase = Phase::Idle;
}

void RetryRhythm::restart() {
    cancel();
    if (m_owner)
        DelayedCalls::cancel(m_owner, holdName());
    m_attempts = 0;
    m_noticed = false;
    m_phase = Phase::Idle;
}

bool RetryRhythm::isPending() const {
    return m_owner && DelayedCalls::pendingCount(m_owner, m_name) > 0;
}
