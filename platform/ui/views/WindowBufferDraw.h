#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <optional>
#include <vector>

class QBackingStore;
class QImage;
class QPaintDevice;
class QWidget;
class QWindow;

namespace ui {

class WindowMarks;

// What a drawer keeps of its last draw through WindowBufferDraw: the mark sent after it. The
// drawer drops it whenever something else may have sent its area to the screen since (Qt painted
// it, it moved or was hidden).
class DrawTicket {
public:
    void drop() { m_held = false; }
    bool held() const { return m_held; }

private:
    friend class WindowBufferDraw;
    quint64 m_window = 0; // the window's marks' serial (0: none)
    unsigned int m_mark = 0;
    quint64 m_epoch = 0;
    bool m_held = false;
    bool m_awaitsMark = false; // false when the draw went to the server in its request
};

// One draw straight into a top-level window's buffer, sent to the screen when it ends (for views
// that draw themselves outside Qt's repaint: a video's pictures, a small icon's steps).
//
// On X11 the window's buffer is memory the X server reads itself, and the buffer's beginPaint
// waits for a round trip to the server whenever the area was sent before, so that nothing is
// written while the server may still be reading it: a wait for every picture of a video. Each
// draw here ends with a mark, a request the server answers once it has read all that was sent
// before; no one waits for it. A later draw whose drawers all still hold their tickets (nothing
// but their own draws sent their areas since) writes without the wait once the marks of those
// tickets have come back and the window has not been exposed since (an expose sends the buffer
// without a paint). A small draw (an icon's step) goes to the window in the request itself
// instead, which the server never reads from the buffer: no mark follows it, nothing waits for one,
// and the next draw over it writes at once. Anywhere else, and whenever one of these does not
// hold, the draw begins as any paint does, with the buffer's beginPaint.
class WindowBufferDraw {
public:
    // Begins drawing `area` (the window's coordinates) of `top`'s buffer, which `tickets`' drawers
    // cover; `top` has a backing store and an exposed window.
    WindowBufferDraw(QWidget *top, const QRegion &area, std::vector<DrawTicket *> tickets);
    // Ends the draw, sends `area` to the screen and a mark after it, which the tickets now hold.
    ~WindowBufferDraw();
    WindowBufferDraw(const WindowBufferDraw &) = delete;
    WindowBufferDraw &operator=(const WindowBufferDraw &) = delete;

    // The window's buffer, in device pixels, no transform.
    QPaintDevice *device() const { return m_device; }
    // Draws in the whole program since it started that began without the wait.
    static qint64 unwaitedCount();
    // All draws in the whole program since it started.
    static qint64 drawCount();
    // Draws since the start that went to the window inside their requests.
    static qint64 inRequestCount();

    // Where a small picture can go to a window inside its request from any thread (an icon's
    // steps put by StepWorker): the X connection, the window, a graphics context for it, its depth.
    struct InRequestTarget {
        void *connection = nullptr;
        quint32 window = 0;
        quint32 gc = 0;
        quint8 depth = 0;
    };
    // `top`'s target, on the main thread; none where pictures cannot be put in their requests.
    static std::optional<InRequestTarget> inRequestTarget(QWidget *top);
    // Puts `picture` (device pixels, a window buffer's format, rows one after the other) at `at`
    // (device pixels) of the target's window and sends it, in bands of rows of at most kBandBytes
    // each; false, sending nothing, when it is of another format or wider than a band. Safe on
    // any thread while the target's window and context stand.
    static constexpr qsizetype kBandBytes = 65535 * 4 - 24; // the largest core request, its header out
    static bool putInRequest(const InRequestTarget &target, QPoint at, const QImage &picture);

private:
    QBackingStore *m_store;
    QWindow *m_window;
    QRegion m_area;
    std::vector<DrawTicket *> m_tickets;
    WindowMarks *m_marks;
    QPaintDevice *m_device = nullptr;
    const QImage *m_buffer = nullptr; // the buffer, when shared with the server
    bool m_unwaited = false;
};

// Whole pictures put into a window from memory the program shares with the X server (MIT-SHM),
// where they are large enough that sending their pixels in requests costs more than the copy
// (a video's pictures: the socket's copy and the waits for the server to read it). Two buffers
// are used in turn, each written only once the server has read what was last put from it (a mark
// after each put, answered long before the buffer's next turn). Used by one thread at a time.
class SharedPictures {
public:
    SharedPictures() = default;
    ~SharedPictures();
    SharedPictures(const SharedPictures &) = delete;
    SharedPictures &operator=(const SharedPictures &) = delete;

    // The buffer to write the next picture of `size` and `format` into for `target`'s
    // connection, once the server is done with it; null where the server shares no memory (or
    // QT_XCB_NO_MITSHM turns it off), the pictures then going in their requests.
    QImage *next(const WindowBufferDraw::InRequestTarget &target, QSize size, QImage::Format format);
    // Puts what was written into the buffer `next` gave at `at` (device pixels) of the target's
    // window, and sends it.
    void put(const WindowBufferDraw::InRequestTarget &target, QPoint at);

private:
    struct Buffer {
        quint32 segment = 0;
        void *memory = nullptr;
        QImage image; // over `memory`
        unsigned int mark = 0;
        bool marked = false; // a put from it whose mark is still to be answered
    };
    void release(Buffer &buffer);

    void *m_connection = nullptr;
    Buffer m_buffers[2];
    int m_next = 0;
    bool m_unavailable = false;
};

} // namespace ui
