#pragma once

#include "platform/foundation/RetryRhythm.h"

#include <QObject>

#include <functional>

// The room screen's chat connection: connect through the room model, join the room's chat
// room, and after a failed connect or join, or the loss of a joined room's connection, try
// again 2·n² seconds later, n counting this loader's retries since the last join (2, 8, 18 s,
// then every 20 s). A failed connect shows its error as a red toast (a service out of reach in
// the program's words).
// The screen makes one loader per room and calls quit() when it leaves: the pending retry is
// cancelled and late outcomes do nothing.
class LivingRoomChatLoader : public QObject {
public:
    // The longest wait between two tries: a room whose service was away for minutes gets its
    // chat back soon after the service returns.
    static constexpr double kLongestRetrySeconds = 20.0;
    static double retrySpacing(int retry);

    explicit LivingRoomChatLoader(QObject *parent = nullptr);

    // Runs on the main thread, in a later turn of the event loop, after each successful join
    // (also when the user is silenced in the room).
    void setOnJoined(std::function<void()> onJoined) { m_onJoined = std::move(onJoined); }

    void loadChatRoomData();
    void retryloadChatRoomData();
    qint64 retryInitChatRoomCount() const { return m_retry.attempts() + 1; }

    void quit();
    bool isQuit() const { return m_quit; }

private:
    std::function<void()> m_onJoined;
    RetryRhythm m_retry{this, QStringLiteral("loadChatRoomData"), retrySpacing};
    bool m_quit = false;
};
