#pragma once

#include <QPointer>
#include <QString>

#include <functional>

// The spacing of the attempts to get back something that was lost (a connection, a stream):
// attempt n of a run waits spacing(n) seconds, one attempt is pending at a time, and the run
// starts again from its first spacing once the thing is back. Attempts are delayed calls of
// the owner under one name, so they run on the main thread, die with the owner and follow the
// manual clock in tests.
class RetryRhythm {
public:
    using Spacing = std::function<double(int attempt)>; // attempt counts from 1

    // 1, 2, 4, 8 s, then every 10 s: quick after a blip, patient through a long outage.
    static double doubling(int attempt);

    RetryRhythm(QObject *owner, QString name, Spacing spacing);
    ~RetryRhythm();
    RetryRhythm(const RetryRhythm &) = delete;
    RetryRhythm &operator=(const RetryRhythm &) = delete;

    // Schedules the next attempt, replacing a pending one; returns its spacing in seconds.
    double schedule(std::function<void()> attempt);
    // Counts an attempt that runs at once (the user asked, or the first one is due at once),
    // dropping a pending one.
    void countAttemptNow();
    // Drops a pending attempt; the run goes on counting.
    void cancel();
    // Drops a pending attempt and starts a new run: the next spacing is the first again.
    void restart();

    bool isPending() const;
    int attempts() const { return m_attempts; } // of this run, pending one included

private:
    QPointer<QObject> m_owner;
    QString m_name;
    Spacing m_spacing;
    int m_attempts = 0;
};
