/*
 * Passes media between threads that run at different speeds: compressed packets, sound samples and
 * finished pictures, along with the clocks that time them. The packet queue and the sound ring
 * make their callers wait for data or room, and abort() releases the waiters for good, since
 * clear() does not undo it. The frame slot makes nobody wait for the receiver and keeps just the
 * newest picture. These and the wall clock each guard their state with a mutex of their own; the
 * frame pool has none, so its calls must not overlap.
 */
#include "platform/media/MediaBuffers.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace media {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

// ---- PacketQueue

void PacketQueue::push(PacketPtr packet, double pts_s, double duration_s, bool keyframe) {
    {
        std::lock_guard lock(m_mutex);
        // An aborted queue takes nothing more; the packet is freed with its owner on return.
        if (m_aborted)
            return;
        m_bytes += packet->size;
        m_duration_s += duration_s;
        m_lastPts_s = pts_s;
        m_entries.push_back({std::move(packet), pts_s, duration_s, keyframe});
    }
    // The one condition serves waiters for data and waiters for room, so all of them are woken to
    // check their own.
    m_cond.notify_all();
}

PacketQueue::Pop PacketQueue::pop(PacketPtr &out, double &pts_s, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_cond.wait_for(lock, timeout, [this] { return m_aborted || m_ended || !m_entries.empty(); });
    if (m_aborted)
        return Pop::Aborted;
    // Packets still queued are handed out before Ended is reported; Empty means that the timeout
    // passed first.
    if (m_entries.empty())
        return m_ended ? Pop::Ended : Pop::Empty;
    Entry e = std::move(m_entries.front());
    m_entries.pop_front();
    m_bytes -= e.packet->size;
    // Set to exactly 0 when the last packet leaves, so that rounding errors from the sums do not
    // pile up.
    m_duration_s = m_entries.empty() ? 0 : std::max(0.0, m_duration_s - e.duration_s);
    out = std::move(e.packet);
    pts_s = e.pts_s;
    lock.unlock();
    m_cond.notify_all();
    return Pop::Packet;
}

// Skips ahead to where a decoder can start afresh. With packets K0 P1 P2 K3 P4 the first three go
// and the time of K3 is returned. NaN means nothing was dropped: there is no keyframe, or the
// latest one is already in front.
double PacketQueue::dropToLatestKeyframe() {
    std::lock_guard lock(m_mutex);
    auto key = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->keyframe)
            key = it;
    }
    if (key == m_entries.end() || key == m_entries.begin())
        return kNaN;
    for (auto it = m_entries.begin(); it != key; ++it) {
        m_bytes -= it->packet->size;
        m_duration_s -= it->duration_s;
    }
    m_entries.erase(m_entries.begin(), key);
    m_duration_s = std::max(0.0, m_duration_s);
    return m_entries.front().pts_s;
}

void PacketQueue::dropBefore(double pts_s) {
    std::lock_guard lock(m_mutex);
    // Stops at the first packet that is not earlier than pts_s, so an earlier time further back in
    // the queue stays.
    while (!m_entries.empty() && m_entries.front().pts_s < pts_s) {
        m_bytes -= m_entries.front().packet->size;
        m_duration_s -= m_entries.front().duration_s;
        m_entries.pop_front();
    }
    if (m_entries.empty())
        m_duration_s = 0;
}

bool PacketQueue::waitForData(double min_s, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // An ended stream counts as ready even with less than min_s queued, as no more will come; a
    // timeout or an abort gives false.
    return m_cond.wait_for(lock, timeout, [&] { return m_aborted || m_ended || m_duration_s >= min_s; }) &&
           !m_aborted;
}

bool PacketQueue::waitBelow(double max_s, const std::atomic<bool> &abort) {
    std::unique_lock lock(m_mutex);
    // Waits in slices of 20 ms because the caller's abort flag notifies nobody here. The slices
    // also notice room made by the drop functions and clear(), which do not notify either.
    while (!m_aborted && !abort.load() && m_duration_s > max_s)
        m_cond.wait_for(lock, std::chrono::milliseconds(20));
    return !m_aborted && !abort.load();
}

void PacketQueue::setEnded() {
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_cond.notify_all();
}

void PacketQueue::abort() {
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_entries.clear();
        m_bytes = 0;
        m_duration_s = 0;
    }
    m_cond.notify_all();
}

// Only the packets go: the ended and aborted marks and the last time stamp stay.
void PacketQueue::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_bytes = 0;
    m_duration_s = 0;
}

double PacketQueue::duration_s() const {
    std::lock_guard lock(m_mutex);
    return m_duration_s;
}

qint64 PacketQueue::bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

double PacketQueue::lastPts_s() const {
    std::lock_guard lock(m_mutex);
    return m_lastPts_s;
}

bool PacketQueue::ended() const {
    std::lock_guard lock(m_mutex);
    return m_ended;
}

// ---- AudioRing

AudioRing::AudioRing(int bytesPerSecond, double capacity_s)
    : m_bytesPerSecond(bytesPerSecond),
      m_capacity(std::max<qsizetype>(4096, qsizetype(bytesPerSecond * capacity_s))) {
    // The capacity is at least 4096 bytes and so never zero, which the modulo steps in write() and
    // read() rely on.
    m_data.resize(m_capacity);
}

// Blocks until the whole chunk is in. False means an abort, by which time a part of the chunk may
// have been written.
bool AudioRing::write(const char *data, qsizetype size, double endPts_s) {
    std::unique_lock lock(m_mutex);
    while (size > 0) {
        m_cond.wait(lock, [this] { return m_aborted || m_size < m_capacity; });
        if (m_aborted)
            return false;
        const qsizetype writePos = (m_readPos + m_size) % m_capacity;
        // A copy stops at the end of the storage and the next round goes on at its start. With a
        // capacity of 10, read position 7 and 2 bytes held, 4 new bytes go in as 1 at position 9
        // and then 3 at position 0.
        const qsizetype n = std::min({size, m_capacity - m_size, m_capacity - writePos});
        memcpy(m_data.data() + writePos, data, size_t(n));
        m_size += n;
        data += n;
        size -= n;
        // The pts belongs to the end of the whole chunk; until it is all in, the end of what
        // is in is that much earlier.
        m_endPts_s = endPts_s - double(size) / m_bytesPerSecond;
        m_hasPts = true;
    }
    return true;
}

qsizetype AudioRing::read(char *data, qsizetype size) {
    qsizetype done = 0;
    {
        std::lock_guard lock(m_mutex);
        while (done < size && m_size > 0) {
            const qsizetype n = std::min({size - done, m_size, m_capacity - m_readPos});
            memcpy(data + done, m_data.constData() + m_readPos, size_t(n));
            m_readPos = (m_readPos + n) % m_capacity;
            m_size -= n;
            done += n;
        }
    }
    m_cond.notify_all();
    // What the ring lacks is filled with zeros, silence for Int16 samples, and the full size is
    // returned, so the sink does not take a gap for the end of the sound.
    if (done < size)
        memset(data + done, 0, size_t(size - done));
    return size;
}

void AudioRing::abort() {
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    m_cond.notify_all();
}

void AudioRing::clear() {
    {
        std::lock_guard lock(m_mutex);
        m_size = 0;
        m_readPos = 0;
        // The clock gives NaN from here until the next write brings a new time.
        m_hasPts = false;
    }
    m_cond.notify_all();
}

double AudioRing::clock_s() const {
    std::lock_guard lock(m_mutex);
    if (!m_hasPts)
        return kNaN;
    // The end of the written sound less what is not yet heard: with an end at 10.0 s, 96000 bytes
    // here and 19200 in the device at 192000 bytes a second, 0.6 s are outstanding and the clock
    // says 9.4 s.
    return m_endPts_s - double(m_size + m_deviceBuffered.load()) / m_bytesPerSecond;
}

qsizetype AudioRing::buffered() const {
    std::lock_guard lock(m_mutex);
    return m_size;
}

// ---- WallClock

double WallClock::monotonic_s() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double WallClock::startBehind_s(bool live, double queued_s) {
    // A live stream starts behind by what its queue lacks of the margin; a queue that holds the
    // margin already, or a stream that is not live, starts with no delay.
    return live ? std::max(0.0, kLiveMargin_s - queued_s) : 0.0;
}

void WallClock::anchor(double pts_s) {
    std::lock_guard lock(m_mutex);
    m_anchored = true;
    m_pts_s = pts_s;
    m_at_s = monotonic_s();
}

void WallClock::setPaused(bool paused) {
    std::lock_guard lock(m_mutex);
    // A second pause in a row must not add the elapsed time again.
    if (paused == m_paused)
        return;
    const double now = monotonic_s();
    // Pausing folds the time run so far into m_pts_s, and resuming only restarts the count.
    // Anchored at 5 s and paused 2 s later, the clock stays at 7 s and goes on from there however
    // long the pause was.
    if (paused && m_anchored)
        m_pts_s += now - m_at_s;
    m_at_s = now;
    m_paused = paused;
}

bool WallClock::isAnchored() const {
    std::lock_guard lock(m_mutex);
    return m_anchored;
}

double WallClock::now_s() const {
    std::lock_guard lock(m_mutex);
    if (!m_anchored)
        return kNaN;
    return m_paused ? m_pts_s : m_pts_s + (monotonic_s() - m_at_s);
}

// ---- FrameSlot

void FrameSlot::attach(QObject *receiver, std::function<void()> wake, Put put) {
    std::lock_guard lock(m_mutex);
    m_receiver = receiver;
    m_wake = std::move(wake);
    m_put = std::move(put);
}

// Must come before the receiver is destroyed: once it returns, publish() no longer touches the
// receiver or its functions. A wake already queued is not taken back.
void FrameSlot::detach() {
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
    m_wake = nullptr;
    m_put = nullptr;
}

void FrameSlot::publish(QImage image) {
    std::lock_guard lock(m_mutex);
    m_image = std::move(image);
    // While a wake is on its way the new picture just replaces the old one, so a slow receiver
    // skips pictures and no backlog builds up.
    if (m_pending || !m_receiver)
        return;
    // Runs on the publishing thread with the lock held, so it must not call back into this slot.
    // When it accepts the picture, no wake is needed.
    if (m_put && m_put(m_image)) {
        ++m_putCount;
        return;
    }
    m_pending = true;
    // Queued to the receiver's thread; detach() takes the same lock, so the receiver is alive.
    QMetaObject::invokeMethod(m_receiver, m_wake, Qt::QueuedConnection);
}

QImage FrameSlot::take() {
    std::lock_guard lock(m_mutex);
    // Lets the next publish() queue a wake again; the picture itself stays for latest().
    m_pending = false;
    return m_image;
}

qint64 FrameSlot::putCount() const {
    std::lock_guard lock(m_mutex);
    return m_putCount;
}

QImage FrameSlot::latest() const {
    std::lock_guard lock(m_mutex);
    return m_image;
}

void FrameSlot::clear() {
    std::lock_guard lock(m_mutex);
    m_image = QImage();
}

void FrameSlot::setViewSize(QSize devicePixels, qreal devicePixelRatio) {
    std::lock_guard lock(m_mutex);
    m_viewSize = devicePixels;
    m_devicePixelRatio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
}

QSize FrameSlot::pictureSize(QSize source) const {
    std::lock_guard lock(m_mutex);
    return fittedSize(source, m_viewSize, m_devicePixelRatio);
}

QSize FrameSlot::fittedSize(QSize source, QSize view, qreal devicePixelRatio) {
    if (view.isEmpty() || source.isEmpty())
        return source;
    QSize fitted = source.scaled(view, Qt::KeepAspectRatio);
    // Nearly filling the view counts as filling it: 1920 x 1080 fits a 1366 x 768 view as 1365 x
    // 768, which is within the slack of 2 and becomes the view's own size.
    const int slack = qRound(2 * std::max<qreal>(1, devicePixelRatio));
    if (view.width() - fitted.width() <= slack && view.height() - fitted.height() <= slack)
        fitted = view;
    // The width is made even upwards, also when it is the view's own, so 1367 becomes 1368, one
    // more than the view.
    if (fitted.width() % 2 != 0)
        fitted.setWidth(fitted.width() + 1);
    // A very flat picture can round down to nothing: 4000 x 1 in a 100 x 100 view gets height 0,
    // and the source size is used instead.
    return fitted.isEmpty() ? source : fitted;
}

qreal FrameSlot::devicePixelRatio() const {
    std::lock_guard lock(m_mutex);
    return m_devicePixelRatio;
}

// ---- FramePool

QImage &FramePool::acquire(QSize size, QImage::Format format) {
    // Looking at the front is enough, since the pool holds pictures of one size and format at a
    // time.
    if (!m_pictures.empty() &&
        (m_pictures.front().image.size() != size || m_pictures.front().image.format() != format))
        m_pictures.clear();
    ++m_uses;
    Picture *oldest = nullptr;
    for (Picture &p : m_pictures) {
        // Detached means that no copy outside the pool shares these pixels, so they can be
        // overwritten.
        if (p.image.isDetached()) {
            // Whoever held it last has finished with its pixels.
            std::atomic_thread_fence(std::memory_order_acquire);
            p.lastUsed = m_uses;
            return p.image;
        }
        if (!oldest || p.lastUsed < oldest->lastUsed)
            oldest = &p;
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are rounded up to 64 bytes: 1366 pixels of 32 bits take 5464 bytes and get 5504. This
    // also makes the whole size a multiple of the alignment, as aligned_alloc asks.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth / 8 + 63) / 64 * 64;
    // A spare row under an odd height: the colour converter writes rows in pairs.
    const qsizetype rows = std::max(2, (size.height() + 1) / 2 * 2);
    void *data = std::aligned_alloc(64, size_t(bytesPerLine * rows));
    // The pixels are freed with the last copy of the image, so a holder can keep them after the
    // pool has let go.
    QImage image(
        static_cast<uchar *>(data), size.width(), size.height(), bytesPerLine, format,
        [](void *p) { std::free(p); }, data);
    ++m_allocations;
    if (int(m_pictures.size()) < m_capacity) {
        m_pictures.push_back({std::move(image), m_uses});
        return m_pictures.back().image;
    }
    // Every picture is still held: the one held longest (by a caller keeping it, most likely)
    // leaves the pool and lives on with its holders; a new one takes its place.
    oldest->image = std::move(image);
    oldest->lastUsed = m_uses;
    return oldest->image;
}

} // namespace media
