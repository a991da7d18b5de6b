#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

// Something told once while it keeps coming back: its first report is told; each later report
// that comes within quietSeconds of the one before stays quiet; after a quiet spell, or once
// forgotten, it is told again. Kept per key (the words told), a few keys at a time. On the
// monotonic clock (a test's manual one: what was reported on another clock is forgotten).
class TellOnce {
public:
    explicit TellOnce(double quietSeconds) : m_quietSeconds(quietSeconds) {}

    // A report of `key`; true when it is to be told now.
    bool report(const QString &key = {});
    // Told, and still coming back.
    bool isQuiet(const QString &key = {}) const;
    void forget(const QString &key = {}) { m_reported.remove(key); }
    void forgetAll() { m_reported.clear(); }

private:
    struct Report {
        double at = 0;     // Clock::monotonicSeconds()
        quint64 clock = 0; // the clock it was read on (Clock::installs())
    };
    static constexpr int kMaxKeys = 32;

    double m_quietSeconds;
    QHash<QString, Report> m_reported;
};
