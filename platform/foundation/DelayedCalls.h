#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Calls scheduled on the main thread after a delay, each bound to an owner object.
// A call whose owner has died never runs. Calls can carry a name so that the owner can
// cancel "the pending refresh" without keeping a handle, or cancel all of its calls at
// once. Under a ManualClock nothing runs until the clock is advanced.
class DelayedCalls {
public:
    // May be called from any thread; the call itself always runs on the main thread.
    static void after(QObject *owner, double seconds, std::function<void()> fn, const QString &name = {});
    static void cancel(const QObject *owner, const QString &name);
    static void cancelAll(const QObject *owner);

    // Pending calls of one owner (all owners when nullptr), optionally only those of one name.
    static int pendingCount(const QObject *owner = nullptr, const QString &name = {});

    // Runs a call on the main thread as soon as the event loop gets to it, if the context lives.
    static void onMain(QObject *context, std::function<void()> fn);
};

class ManualClock;
namespace delayed_calls_detail {
// Runs, in due order, every call falling due up to targetNs on the manual clock.
void advanceManual(ManualClock &clock, qint64 targetNs);
} // namespace delayed_calls_detail
