/*
 * Remembers when each key was last reported and mutes repeats that follow too closely.
 */
#include "platform/foundation/TellOnce.h"

#include "platform/foundation/Clock.h"

bool TellOnce::isQuiet(const QString &key) const {
    const auto it = m_reported.constFind(key);
    return it != m_reported.constEnd() && it->clock == Clock::installs() &&
           Clock::monotonicSeconds() - it->at < m_quietSeconds;
}

bool TellOnce::report(const QString &key) {
    const bool quiet = isQuiet(key);
    if (!quiet && m_reported.size() >= kMaxKeys) {
        // Room for this one: what has been quiet long enough goes, or else everything.
        m_reported.removeIf(
            [this](const QHash<QString, Report>::iterator &it) { return !isQuiet(it.key()); });
        if (m_reported.size() >= kMaxKeys)
            m_reported.clear();
    }
    // Quiet reports renew the time too: with 10 quiet seconds, reports at 0, 8 and 16 tell only
    // the first, and one at 27 tells again.
    m_reported.insert(key, {Clock::monotonicSeconds(), Clock::installs()});
    return !quiet;
}
