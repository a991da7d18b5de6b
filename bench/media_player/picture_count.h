#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <algorithm>
#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

// Whether the rectangles drawn into one window make pictures: a picture covers at least 300x150
// pixels from the window's top-left corner, where every side shows its video, drawn as one
// rectangle or as a band of slices one under the other within a few milliseconds (mpv's x11
// output puts a 667x375 picture on the screen as slices of some 98 rows). Rectangles narrower
// than a picture, or away from its left edge, are something else (a chat line, the chat list, the
// reward's shake, a turning icon, a flying comment) and never add up to one; a band that started
// in the millisecond in which the last picture was counted is that picture again.
class PictureBands {
public:
    static constexpr int kCorner = 8;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 150;
    // The slices of one picture reach the server within this many milliseconds.
    static constexpr quint32 kSliceSpanMs = 15;

    // A rectangle drawn at the server's time `ms`: whether it completes a picture.
    bool drawn(int x, int y, int width, int height, quint32 ms) {
        if (x > kCorner || width < kWidth)
            return false;
        if (y <= kCorner) {
            if (m_counted && ms == m_countedAt)
                return false;
            m_open = true;
            m_counted = false;
            m_start = ms;
            m_bottom = y + height;
        } else if (m_open && !m_counted && ms - m_start <= kSliceSpanMs && y <= m_bottom + kCorner) {
            m_bottom = std::max(m_bottom, y + height);
        } else {
            return false;
        }
        if (m_counted || m_bottom < kHeight)
            return false;
        m_counted = true;
        m_countedAt = ms;
        return true;
    }

private:
    bool m_open = false;    // a band from the top is being drawn
    bool m_counted = false; // it made a picture already
    quint32 m_start = 0, m_countedAt = 0;
    int m_bottom = 0;
};

// Counts the pictures each process puts on the private X server (PictureBands over the rectangles
// the DAMAGE extension reports for each of its top-level windows). The same instrument for every
// side, whatever it draws with: a player's video pictures, and nothing else it puts on the screen.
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
        PictureBands bands;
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
