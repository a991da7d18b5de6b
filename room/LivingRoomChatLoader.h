#pragma once

#include <QObject>

#include <functional>

// The room screen's chat connection: connect through the room model, join the room's chat
// room, and after a failed connect or join try again 2·n² seconds later, n counting this
// loader's retries (2, 8, 18, 32 ... s; no cap, and a success does not start the count again).
// A failed connect shows its error as a red toast. The screen makes one loader per room and
// calls quit() when it leaves: the pending retry is cancelled and late outcomes do nothing.
class LivingRoomChatLoader : public QObject {
public:
    explicit LivingRoomChatLoader(QObject *parent = nullptr);

    // Runs on the main thread, in a later turn of the event loop, after each successful join
    // (also when the user is silenced in the room).
    void setOnJoined(std::function<void()> onJoined) { m_onJoined = std::move(onJoined); }

    void loadChatRoomData();
    void retryloadChatRoomData();
    qint64 retryInitChatRoomCount() const { return m_retryInitChatRoomCount; }

    void quit();
    bool isQuit() const { return m_quit; }

private:
    std::function<void()> m_onJoined;
    qint64 m_retryInitChatRoomCount = 1;
    bool m_quit = false;
};
