/*
 * Turns failed tries into few toasts by two routes: out-of-reach errors share one process-wide
 * outage state, while other errors are limited by the run they belong to.
 */
#include "app/ZVOutageNotice.h"

#include "app/TipManager.h"
#include "app/net/ZVErrorHandler.h"
#include "app/net/ZVServiceAnswer.h"
#include "platform/foundation/RetryRhythm.h"

ZVOutageNotice &ZVOutageNotice::shared() {
    static ZVOutageNotice notice;
    return notice;
}

bool ZVOutageNotice::isTold() const {
    return m_outage.isQuiet();
}

bool ZVOutageNotice::tell(const ZVError &error, RetryRhythm &run) {
    const QString text = service_answer::wordsFor(error);
    if (service_answer::of(error) != ServiceAnswer::OutOfReach) {
        // The order matters: when the run has no notice to give, takeWords() is not called at all.
        if (!run.takeNotice() || !ZVErrorHandler::takeWords(text))
            return false;
        TipManager::showError(text);
        return true;
    }
    if (!m_outage.report())
        return false;
    TipManager::showError(text);
    return true;
}

void ZVOutageNotice::over() {
    m_outage.forget();
}
