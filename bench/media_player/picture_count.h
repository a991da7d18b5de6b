#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

// Counts the pictures each process puts on the private X server: every drawing of at least 300x150
// pixels from the top-left corner of one of its top-level windows, where both sides show their
// video (the DAMAGE extension, told of each rectangle drawn). Such drawings that the server made in
// the same millisecond into one window are one picture. The same instrument for every side,
// whatever it draws with: a player's video pictures, and nothing else it puts on the screen (a
// chat line, the chat list, the reward's shake or a turning icon are drawn apart, elsewhere).
class PictureCount : public QObject {
public:
    explicit PictureCount(const QString &display);
    ~PictureCount() override;
    bool ready() const { return m_ready; }
    // Pictures drawn by the process `pid` so far (its windows that have a _NET_WM_PID).
    qint64 of(qint64 pid);

private:
    struct Window {
        quint32 damage = 0;
        qint64 pid = 0; // 0 until known
        quint32 lastTimestamp = 0;
        qint64 unattributed = 0; // pictures counted before its pid was known
    };
    void readEvents();
    void watch(quint32 window);
    qint64 pidOf(quint32 window);

    xcb_connection_t *m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint8 m_damageNotify = 0;
    quint32 m_pidAtom = 0;
    bool m_ready = false;
    QHash<quint32, Window> m_windows;
    QHash<qint64, qint64> m_pictures; // pid -> pictures
};
