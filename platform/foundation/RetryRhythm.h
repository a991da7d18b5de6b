#pragma once

#include <QPointer>
#include <QString>

#include <functional>

enum class Connection; // platform/foundation/ConnectionRhythms.h

// The way back of one connection (a stream, the room's information, the chat, the heartbeat,
// the push channel, a picture): every attempt to get it back has one shape.
//
//   idle --schedule--> waiting --(spacing elapsed)--> in flight --succeeded--> up
//   idle/waiting --begin--> in flight --failed--> idle (the owner schedules the next)
//   up --(held for heldSeconds)--> the run starts over (first spacing, notice re-armed)
//   up --failed--> idle, the run goes on counting: a connection that keeps dropping is spaced
//
// Attempt n of a run waits spacing(n) seconds; one attempt is pending at a time. A run is an
// outage: its first failure may be told to the user (takeNotice), the rest are not. Attempts
// and the hold are delayed calls of the owner under the rhythm's name, so they run on the main
// thread, die with the owner and follow the manual clock in tests.
class RetryRhythm {
public:
    using Spacing = std::function<double(int attempt)>; // attempt counts from 1

    enum class Phase { Idle, Waiting, InFlight, Up };

    // 1, 2, 4, 8 s, then every 10 s: quick after a blip, patient through a long outage.
    static double doubling(int attempt);
    // The same, with the run's first attempt at once.
    static double doublingFromNow(int attempt) { return attempt <= 1 ? 0.0 : doubling(attempt - 1); }
    // How long a connection must stay up before a later loss counts as a new outage.
    static constexpr double kHeldSeconds = 15.0;

    RetryRhythm(QObject *owner, QString name, Spacing spacing, double heldSeconds = kHeldSeconds);
    // The rhythm of one of the connections' table, named after it.
    RetryRhythm(QObject *owner, Connection connection);
    ~RetryRhythm();
    RetryRhythm(const RetryRhythm &) = delete;
    RetryRhythm &operator=(const RetryRhythm &) = delete;

    // Schedules the next attempt, replacing a pending one; returns its spacing in seconds. The
    // attempt is in flight from the moment it runs.
    double schedule(std::function<void()> attempt);
    // An attempt runs at once (the user asked, or the run's first is due at once): counted,
    // a pending one dropped.
    void begin();
    void countAttemptNow() { begin(); }
    // The attempt connected: up. The run starts over once the connection has held.
    void succeeded();
    // The attempt failed, or a connection that was up was lost: idle, the run goes on counting.
    void failed();
    // True once per run: the first failure of an outage is told, later ones are not.
    bool takeNotice();
    // Drops a pending attempt; the run goes on counting.
    void cancel();
    // Drops everything (pending attempt, hold) and starts a new run: the next spacing is the
    // first again, the notice is re-armed.
    void restart();

    Phase phase() const { return m_phase; }
    bool isPending() const;
    bool isInFlight() const { return m_phase == Phase::InFlight; }
    int attempts() const { return m_attempts; } // of this run, pending one included
    double spacing(int attempt) const { return m_spacing(attempt); }
    double heldSeconds() const { return m_heldSeconds; }

private:
    QString holdName() const;

    QPointer<QObject> m_owner;
    QString m_name;
    Spacing m_spacing;
    double m_heldSeconds;
    int m_attempts = 0;
    bool m_noticed = false;
    Phase m_phase = Phase::Idle;
};
