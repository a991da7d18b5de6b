#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>

struct AVIOContext;

namespace media {

// When the reader reads its connection again. A stream that trickles in (a starved link, or the
// live edge of a stream, a tag at a time) would otherwise be read as each few bytes arrive: a
// wake-up of the reader, a poll and a receive for a few dozen bytes, a hundred times a second.
// While the pictures do not need the bytes at once, a short read lets the next wait, so that what
// arrives meanwhile is read in one go:
//
//   first picture | the link                 | the last read  | the next read
//   --------------+--------------------------+----------------+------------------------------------
//   not yet shown | any                      | any            | at once
//   shown         | any                      | kGatherBytes+  | at once (the link is fast)
//   shown         | starved: the player      | fewer bytes    | kGatherSeconds after the last read
//                 | stalled now or within    |                | (the pictures wait for the link
//                 | the last kStarvedSeconds |                | whatever the reader does)
//   shown         | keeps up                 | fewer bytes    | kKeepingUpSeconds after the last read,
//                 |                          |                | but kSpareSeconds before what is
//                 |                          |                | queued has played at most
//
// A stop ends a wait at once.
struct ReadPacing {
    static constexpr int kGatherBytes = 4096;
    static constexpr double kGatherSeconds = 0.04;
    // Longer while the player keeps up: the queue, not the link, says when the bytes are needed (a
    // live stream at 25 pictures a second is read some ten times a second, a few pictures a read).
    static constexpr double kKeepingUpSeconds = 0.1;
    static constexpr double kSpareSeconds = 0.06;
    static constexpr double kStarvedSeconds = 10;

    struct Now {
        bool pictureShown = false;
        bool starved = false;
        double ahead_s = 0;    // what the queues hold to play
        int lastReadBytes = 0; // what the last read brought (at least 1)
        double sinceLastRead_s = 0;
    };
    // How long to wait before the next read (0: read at once).
    static double waitBeforeRead(const Now &now);
};

// The reader's side of one connection, read through ReadPacing: an AVIOContext of its own over the
// connection's (whose reads, seeks and size it passes on).
class PacedInput {
public:
    struct Hooks {
        // The session as it stands (the last read's figures are filled in here).
        std::function<ReadPacing::Now()> now;
        // Waits `seconds`; false when the session stops meanwhile (woken at once).
        std::function<bool(double seconds)> wait;
    };
    PacedInput(AVIOContext *connection, Hooks hooks);
    ~PacedInput();
    PacedInput(const PacedInput &) = delete;
    PacedInput &operator=(const PacedInput &) = delete;

    // What the demuxer reads; null when it could not be made.
    AVIOContext *context() const { return m_context; }
    // Reads of connections in the whole program since it started.
    static qint64 readCount();

private:
    static int read(void *opaque, uint8_t *buf, int size);
    static int64_t seek(void *opaque, int64_t offset, int whence);

    AVIOContext *m_connection;
    AVIOContext *m_context = nullptr;
    Hooks m_hooks;
    int m_lastReadBytes = -1; // -1: none yet
    std::chrono::steady_clock::time_point m_lastRead;
};

} // namespace media
