#include "app/ZVOutageNotice.h"

#include "app/TipManager.h"
#include "app/net/ZVServiceAnswer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RetryRhythm.h"

ZVOutageNotice &ZVOutageNotice::shared() {
    static ZVOutageNotice notice;
    return notice;
}

bool ZVOutageNotice::isTold() const {
    // A time read on another clock (a test's earlier one) says nothing about this one's.
    return m_told && m_clock == Clock::installs() && Clock::monotonicSeconds() - m_lastReport < kQuietSeconds;
}

bool ZVOutageNotice::tell(const ZVError &error, RetryRhythm &run) {
    const QString text = service_answer::wordsFor(error);
    if (service_answer::of(error) != ServiceAnswer::OutOfReach) {
        if (!run.takeNotice())
            return false;
        TipManager::showError(text);
        return true;
    }
    const bool told = isTold();
    m_told = true;
    m_lastReport = Clock::monotonicSeconds();
    m_clock = Clock::installs();
    if (told)
        return false;
    TipManager::showError(text);
    return true;
}

void ZVOutageNotice::over() {
    m_told = false;
}
