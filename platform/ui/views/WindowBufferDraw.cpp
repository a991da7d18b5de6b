#include "platform/ui/views/WindowBufferDraw.h"

#include "platform/ui/views/StepWorker.h"
#include "platform/ui/views/StraightDrawing.h"

#include <QBackingStore>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QVarLengthArray>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace ui {

namespace {

// Whether `address` lies in memory mapped shared: where the window's buffer is shared with the X
// server (otherwise the buffer is sent over the connection, and its beginPaint is what marks the
// area to send: it is never skipped then).
bool inSharedMapping(const void *address) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = quintptr(address);
    // Lines read "start-end perms offset device inode path"; perms end in 's' for shared.
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash <= 0 || space <= dash || line.size() < space + 5)
            continue;
        bool startOk = false;
        bool endOk = false;
        const quintptr start = line.left(dash).toULongLong(&startOk, 16);
        const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&endOk, 16);
        if (startOk && endOk && at >= start && at < end)
            return line.at(space + 4) == 's';
    }
    return false;
}

// What the unwaited writes need of Qt's X11 backend, checked once: Qt 6.4's window buffer (its
// beginPaint waits for the server only where the area was sent before, and its flush sends the
// buffer's memory as it stands), an X server that shares that memory with the program (MIT-SHM,
// not turned off with QT_XCB_NO_MITSHM). Without them every draw begins with beginPaint.
bool unwaitedWritesPossible(xcb_connection_t *connection) {
    static const bool possible = [connection] {
        const QVersionNumber qt = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
        if (qt.majorVersion() != 6 || qt.minorVersion() != 4 || qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
            return false;
        static const char kShm[] = "MIT-SHM";
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof(kShm) - 1, kShm), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        return present;
    }();
    return possible;
}

// Whether the server takes a picture of `depth` as a window's buffer holds it: 32 bits a pixel,
// rows padded to 32 bits, in this machine's byte order.
bool takesBufferRows(xcb_connection_t *connection, uint8_t depth) {
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const uint8_t order =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (!setup || setup->image_byte_order != order)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

qint64 inRequestDraws = 0; // draws on the main thread only

// Puts `size` pixels of 32 bits, rows one after the other at `data`, at `at` of `window` (device
// pixels) inside the request, and sends it.
void putRows(xcb_connection_t *connection, xcb_window_t window, xcb_gcontext_t gc, uint8_t depth, QPoint at,
             QSize size, const uchar *data) {
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(size.width()),
                  uint16_t(size.height()), int16_t(at.x()), int16_t(at.y()), 0, depth,
                  uint32_t(size.width() * 4 * size.height()), data);
}

} // namespace

// The marks of one window, kept as its child; watches it for exposes.
class WindowMarks : public QObject {
public:
    WindowMarks(QWindow *window, xcb_connection_t *connection)
        : QObject(window), m_window(window), m_connection(connection) {
        static quint64 serials = 0;
        m_serial = ++serials;
        window->installEventFilter(this);
        all().insert(window, this);
    }
    ~WindowMarks() override {
        StepWorker::shared().stopOver(m_window); // its context goes
        all().remove(m_window);
        // At the program's end the connection may be going: the server frees the context then.
        if (m_gc && QCoreApplication::instance() && !QCoreApplication::closingDown())
            xcb_free_gc(m_connection, m_gc);
    }

    static WindowMarks *of(QWindow *window) {
        if (!window)
            return nullptr;
        if (WindowMarks *marks = all().value(window))
            return marks;
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection || !unwaitedWritesPossible(connection))
            return nullptr;
        return new WindowMarks(window, connection);
    }

    // Whether the buffer is shared with the server: Qt falls back to a buffer sent over the
    // connection when it cannot share one (found once for each buffer).
    bool shared(const QImage &buffer) {
        if (buffer.constBits() != m_bufferChecked) {
            m_bufferChecked = buffer.constBits();
            m_bufferShared = inSharedMapping(m_bufferChecked);
        }
        return m_bufferShared;
    }

    // Whether a ticket's mark, sent in the window whose marks' serial is `window` at its `epoch`,
    // is of this window since its last expose and came back (or none was `awaited`).
    bool answered(quint64 window, unsigned int mark, bool awaited, quint64 epoch) {
        if (window != m_serial || epoch != m_epoch)
            return false;
        if (!awaited) // the draw went in its request: the server reads nothing of the buffer for it
            return true;
        // Answers come in the order the marks went: one answered answers all before it.
        const auto upTo = [&] { return m_anyAnswered && int(mark - m_answeredUpTo) <= 0; };
        if (upTo())
            return true;
        while (!m_out.empty()) {
            void *reply = nullptr;
            xcb_generic_error_t *error = nullptr;
            if (!xcb_poll_for_reply(m_connection, m_out.front(), &reply, &error))
                break;
            std::free(reply);
            std::free(error);
            m_answeredUpTo = m_out.front();
            m_anyAnswered = true;
            m_out.pop_front();
        }
        return upTo();
    }

    // Sends a mark after all sent so far; returns it.
    unsigned int sendMark() {
        const unsigned int mark = xcb_get_input_focus(m_connection).sequence;
        m_out.push_back(mark);
        if (m_out.size() > kMarksOut) {
            xcb_discard_reply(m_connection, m_out.front());
            m_out.pop_front();
        }
        xcb_flush(m_connection);
        return mark;
    }

    // Sends `area` (the window's coordinates) of `buffer` to the window in the requests themselves
    // where it is small enough that this costs less than a mark's round trip and the wake-ups of its
    // answer (an icon's step: a few kilobytes); false, sending nothing, otherwise.
    bool sendInRequest(const QImage &buffer, const QRegion &area) {
        const qreal ratio = buffer.devicePixelRatio();
        QVarLengthArray<QRect, 8> rects;
        qint64 bytes = 0;
        for (const QRect &r : area) {
            const QRect pixels =
                QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect() &
                buffer.rect();
            if (pixels.isEmpty())
                continue;
            bytes += qint64(pixels.width()) * pixels.height() * 4;
            if (bytes > kInRequestBytes)
                return false;
            rects.append(pixels);
        }
        const auto window = xcb_window_t(m_window->winId());
        if (rects.isEmpty() || !readyToPut(window))
            return false;
        for (const QRect &r : rects) {
            const uchar *data = buffer.constScanLine(r.y()) + r.x() * 4;
            const qsizetype row = qsizetype(r.width()) * 4;
            if (buffer.bytesPerLine() != row) { // rows apart in the buffer: gathered
                m_rows.resize(size_t(row) * size_t(r.height()));
                for (int y = 0; y < r.height(); ++y)
                    std::memcpy(m_rows.data() + size_t(y) * size_t(row), data + y * buffer.bytesPerLine(),
                                size_t(row));
                data = m_rows.data();
            }
            putRows(m_connection, window, m_gc, m_depth, r.topLeft(), r.size(), data);
        }
        xcb_flush(m_connection);
        return true;
    }

    // Where pictures go in their requests for `window`, when they can.
    std::optional<WindowBufferDraw::InRequestTarget> inRequestTarget(xcb_window_t window) {
        if (!readyToPut(window))
            return std::nullopt;
        return WindowBufferDraw::InRequestTarget{m_connection, window, m_gc, m_depth};
    }

    static constexpr qint64 kInRequestBytes = 64 * 1024;

    quint64 epoch() const { return m_epoch; }
    // Told apart from any other window's marks, past ones at the same address too.
    quint64 serial() const { return m_serial; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose)
            ++m_epoch; // the tickets had before it are void
        return QObject::eventFilter(watched, event);
    }

private:
    // Whether pictures can be put into `window` (its depth found and a graphics context made for
    // it, once for each native window Qt makes).
    bool readyToPut(xcb_window_t window) {
        if (window == m_gcWindow)
            return m_gc != 0;
        StepWorker::shared().stopOver(m_window); // its context goes
        if (m_gc)
            xcb_free_gc(m_connection, m_gc);
        m_gc = 0;
        m_gcWindow = window;
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const uint8_t depth = geometry ? geometry->depth : 0;
        std::free(geometry);
        if ((depth != 24 && depth != 32) || !takesBufferRows(m_connection, depth))
            return false;
        m_depth = depth;
        m_gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_gc, window, 0, nullptr);
        return true;
    }

    // Each window's marks, the window's child (they go with it).
    static QHash<const QWindow *, WindowMarks *> &all() {
        static QHash<const QWindow *, WindowMarks *> marks;
        return marks;
    }

    const QWindow *m_window;
    xcb_connection_t *m_connection;
    quint64 m_serial = 0;
    // The marks whose answers were not yet taken, oldest first; the latest answered.
    static constexpr std::size_t kMarksOut = 8;
    std::deque<unsigned int> m_out;
    unsigned int m_answeredUpTo = 0;
    bool m_anyAnswered = false;
    quint64 m_epoch = 0; // exposes so far
    const uchar *m_bufferChecked = nullptr;
    bool m_bufferShared = false;
    // Pictures put in the request: at most kInRequestBytes a draw (a 64 x 64 icon at twice the
    // scale), the window they go to, its context and depth, the rows gathered.
    xcb_window_t m_gcWindow = 0;
    xcb_gcontext_t m_gc = 0;
    uint8_t m_depth = 0;
    std::vector<uchar> m_rows;
};

WindowBufferDraw::WindowBufferDraw(QWidget *top, const QRegion &area, std::vector<DrawTicket *> tickets)
    : m_store(top->backingStore()), m_window(top->windowHandle()), m_area(area),
      m_tickets(std::move(tickets)), m_marks(WindowMarks::of(m_window)) {
    // Steps put off the main thread over this area stop first: this draw lands after them.
    StepWorker::shared().stopOver(m_window, area);
    const auto answered = [&] {
        return std::all_of(m_tickets.begin(), m_tickets.end(), [&](const DrawTicket *t) {
            return t->m_held && m_marks->answered(t->m_window, t->m_mark, t->m_awaitsMark, t->m_epoch);
        });
    };
    // Only a buffer painted as it is, in the formats of the usual visuals, and shared with the
    // server (one painted through a copy in another colour order is copied over by endPaint).
    const auto sharedBuffer = [&](QPaintDevice *device) -> const QImage * {
        const auto *image =
            device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
        return image &&
                       (image->format() == QImage::Format_RGB32 ||
                        image->format() == QImage::Format_ARGB32_Premultiplied) &&
                       m_marks->shared(*image)
                   ? image
                   : nullptr;
    };
    if (m_marks && !m_tickets.empty() && answered()) {
        QPaintDevice *device = m_store->paintDevice();
        if ((m_buffer = sharedBuffer(device))) {
            m_device = device;
            m_unwaited = true;
            StraightDrawing::countDrawn(true);
            return;
        }
    }
    StraightDrawing::countDrawn(false);
    m_store->beginPaint(area);
    m_device = m_store->paintDevice();
    if (m_marks)
        m_buffer = sharedBuffer(m_device);
}

WindowBufferDraw::~WindowBufferDraw() {
    if (!m_unwaited)
        m_store->endPaint();
    // A small draw goes in its request; any other is sent from the shared buffer and marked.
    const bool inRequest = m_buffer && m_marks->sendInRequest(*m_buffer, m_area);
    inRequestDraws += inRequest ? 1 : 0;
    if (!inRequest)
        m_store->flush(m_area, m_window);
    if (!m_marks)
        return;
    const unsigned int mark = inRequest ? 0 : m_marks->sendMark();
    for (DrawTicket *t : m_tickets) {
        t->m_window = m_marks->serial();
        t->m_mark = mark;
        t->m_awaitsMark = !inRequest;
        t->m_epoch = m_marks->epoch();
        t->m_held = true;
    }
}

std::optional<WindowBufferDraw::InRequestTarget> WindowBufferDraw::inRequestTarget(QWidget *top) {
    QWindow *window = top ? top->windowHandle() : nullptr;
    WindowMarks *marks = WindowMarks::of(window);
    return marks ? marks->inRequestTarget(xcb_window_t(window->winId())) : std::nullopt;
}

bool WindowBufferDraw::putInRequest(const InRequestTarget &target, QPoint at, const QImage &picture) {
    const qsizetype row = qsizetype(picture.width()) * 4;
    if (!target.connection || picture.isNull() || picture.depth() != 32 || picture.bytesPerLine() != row ||
        row > kBandBytes ||
        (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    auto *connection = static_cast<xcb_connection_t *>(target.connection);
    // In bands of rows that each fit a request of the core protocol's largest size.
    const int bandRows = int(kBandBytes / row);
    for (int y = 0; y < picture.height(); y += bandRows) {
        const int rows = std::min(bandRows, picture.height() - y);
        putRows(connection, target.window, target.gc, target.depth, at + QPoint(0, y),
                QSize(picture.width(), rows), picture.constScanLine(y));
    }
    xcb_flush(connection);
    return true;
}

SharedPictures::~SharedPictures() {
    // The connection may be gone: the server lets go of the memory as the program ends.
    for (Buffer &b : m_buffers)
        if (b.memory)
            shmdt(b.memory);
}

void SharedPictures::release(Buffer &b) {
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    if (b.marked)
        xcb_discard_reply(connection, b.mark);
    if (b.segment)
        xcb_shm_detach(connection, b.segment);
    if (b.memory)
        shmdt(b.memory);
    b = Buffer();
}

QImage *SharedPictures::next(const WindowBufferDraw::InRequestTarget &target, QSize size,
                             QImage::Format format) {
    auto *connection = static_cast<xcb_connection_t *>(target.connection);
    if (!connection || size.isEmpty())
        return nullptr;
    if (connection != m_connection) {
        // Buffers of another connection (never in one program's life): let go of on this side.
        for (Buffer &b : m_buffers) {
            if (b.memory)
                shmdt(b.memory);
            b = Buffer();
        }
        m_connection = connection;
        const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
        m_unavailable = !shm || !shm->present || qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    }
    if (m_unavailable)
        return nullptr;
    Buffer &b = m_buffers[m_next];
    if (b.image.size() != size || b.image.format() != format) {
        release(b);
        const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        void *memory = id == -1 ? nullptr : shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void *>(-1))
            memory = nullptr;
        xcb_generic_error_t *error = nullptr;
        const xcb_shm_seg_t segment = xcb_generate_id(connection);
        if (memory)
            error =
                xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, uint32_t(id), 0));
        if (id != -1)
            shmctl(id, IPC_RMID, nullptr); // gone once both sides let go of it
        if (!memory || error) {
            std::free(error);
            if (memory)
                shmdt(memory);
            m_unavailable = true;
            return nullptr;
        }
        b.segment = segment;
        b.memory = memory;
        b.image = QImage(static_cast<uchar *>(memory), size.width(), size.height(), size.width() * 4, format);
    }
    if (b.marked) {
        std::free(xcb_wait_for_reply(connection, b.mark, nullptr));
        b.marked = false;
    }
    return &b.image;
}

void SharedPictures::put(const WindowBufferDraw::InRequestTarget &target, QPoint at) {
    auto *connection = static_cast<xcb_connection_t *>(target.connection);
    Buffer &b = m_buffers[m_next];
    const auto w = uint16_t(b.image.width());
    const auto h = uint16_t(b.image.height());
    xcb_shm_put_image(connection, target.window, target.gc, w, h, 0, 0, w, h, int16_t(at.x()),
                      int16_t(at.y()), target.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, b.segment, 0);
    b.mark = xcb_get_input_focus(connection).sequence;
    b.marked = true;
    xcb_flush(connection);
    m_next ^= 1;
}

qint64 WindowBufferDraw::unwaitedCount() {
    return StraightDrawing::counts().unwaited;
}

qint64 WindowBufferDraw::inRequestCount() {
    return inRequestDraws;
}

qint64 WindowBufferDraw::drawCount() {
    return StraightDrawing::counts().drawn;
}

} // namespace ui
