/*
 * Puts an AVIOContext of its own in front of a connection's, so that short reads can be spaced
 * out. FFmpeg calls read and seek with the object as the opaque pointer; read asks waitBeforeRead
 * for a delay, spends it in the wait hook and then reads the connection. The last read's size and
 * time carry over between calls, until a successful seek lets the next read go at once.
 */
#include "platform/media/PacedInput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>

namespace media {

namespace {

// The reading buffer, as large as FFmpeg's own for a connection.
constexpr int kBufferSize = 32768;

std::atomic<qint64> g_reads{0};

} // namespace

double ReadPacing::waitBeforeRead(const Now &now) {
    if (!now.pictureShown || now.lastReadBytes >= kGatherBytes)
        return 0;
    // Starved, 0.01 s after the last read: waits 0.03 s. Keeping up, 0.02 s after it with 0.1 s
    // queued: min(0.08, 0.04) gives 0.04 s.
    if (now.starved)
        return std::max(0.0, kGatherSeconds - now.sinceLastRead_s);
    // The pictures need the bytes by the end of what is queued.
    return std::max(0.0, std::min(kKeepingUpSeconds - now.sinceLastRead_s, now.ahead_s - kSpareSeconds));
}

PacedInput::PacedInput(AVIOContext *connection, Hooks hooks)
    : m_connection(connection), m_hooks(std::move(hooks)) {
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferSize));
    if (!buffer)
        return;
    m_context =
        avio_alloc_context(buffer, kBufferSize, 0, this, &PacedInput::read, nullptr, &PacedInput::seek);
    if (!m_context) {
        av_free(buffer);
        return;
    }
    m_context->seekable = connection->seekable;
}

PacedInput::~PacedInput() {
    if (m_context) {
        // avio_context_free does not free the buffer, so it goes first.
        av_freep(&m_context->buffer); // FFmpeg may have replaced the one given
        avio_context_free(&m_context);
    }
}

qint64 PacedInput::readCount() {
    return g_reads.load();
}

int PacedInput::read(void *opaque, uint8_t *buf, int size) {
    auto *self = static_cast<PacedInput *>(opaque);
    if (self->m_lastReadBytes >= 0) {
        ReadPacing::Now now = self->m_hooks.now();
        now.lastReadBytes = self->m_lastReadBytes;
        now.sinceLastRead_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - self->m_lastRead).count();
        const double wait = ReadPacing::waitBeforeRead(now);
        if (wait > 0 && !self->m_hooks.wait(wait))
            return AVERROR_EXIT;
    }
    // Returns what has arrived instead of filling buf, so n shows how fast the link delivers.
    const int n = avio_read_partial(self->m_connection, buf, size);
    g_reads.fetch_add(1, std::memory_order_relaxed);
    if (n <= 0)
        return n == 0 ? AVERROR_EOF : n;
    self->m_lastReadBytes = n;
    self->m_lastRead = std::chrono::steady_clock::now();
    return n;
}

int64_t PacedInput::seek(void *opaque, int64_t offset, int whence) {
    auto *self = static_cast<PacedInput *>(opaque);
    // A size query moves nothing, so the pacing stands.
    if (whence & AVSEEK_SIZE)
        return avio_size(self->m_connection);
    const int64_t at = avio_seek(self->m_connection, offset, whence & ~AVSEEK_FORCE);
    if (at >= 0)
        self->m_lastReadBytes = -1; // a new place: read at once
    return at;
}

} // namespace media
