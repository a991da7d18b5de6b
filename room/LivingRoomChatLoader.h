#pragma once

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"

#include <QObject>

#include <functional>

// The room screen's chat connection: connect through the room model and join the room's chat
// room. After a failed connect or join, or the loss of a joined room's connection, it tries
// again in the chat's rhythm (the connections' table): quick after a blip, every few seconds
// through a long outage, so the chat comes back within seconds of its service. The run starts
// over only once a join has held. A connect that fails shows its error as a red toast once
// per outage (a service out of reach in the program's words), not at every try.
// The screen makes one loader per room and calls quit() when it leaves: the pending retry is
// cancelled and late outcomes do nothing.
class LivingRoomChatLoader : public QObject {
public:
    explicit LivingRoomChatLoader(QObject *parent = nullptr);

    // Runs on the main thread, in a later turn of the event loop, after each successful join
    // (also when the user is silenced in the room).
    void setOnJoined(std::function<void()> onJoined) { m_onJoined = std::move(onJoined); }

    // Connects and joins now; the room's first connect is no try of an outage.
    void loadChatRoomData();
    void retryloadChatRoomData();
    // The number of the next try in the current run (1 when no outage is under way).
    qint64 retryInitChatRoomCount() const { return m_retry.attempts() + 1; }
    const RetryRhythm &rhythm() const { return m_retry; }

    void quit();
    bool isQuit() const { return m_quit; }

private:
    void attemptFailed();

    std::function<void()> m_onJoined;
    RetryRhythm m_retry{this, Connection::Chat};
    bool m_quit = false;
};
