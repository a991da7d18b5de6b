/*
 * Runs a table of session states through ReadPacing::waitBeforeRead and compares each wait with
 * the expected one. The function gets everything through its argument, elapsed time included, so
 * no row sleeps or opens a stream.
 */
#include "platform/media/PacedInput.h"

#include <gtest/gtest.h>

namespace {

using media::ReadPacing;

// Each row: the session as it stands and the last read, and how long the next read waits.
TEST(ReadPacing, ShortReadsWaitWhileThePicturesCanSpareIt) {
    constexpr double gather = ReadPacing::kGatherSeconds;
    constexpr double spare = ReadPacing::kSpareSeconds;
    constexpr double keepingUp = ReadPacing::kKeepingUpSeconds;
    // The literals lean on the constants: the row with 0.2 s gone expects no wait, so gather must
    // not exceed 0.2, and the row with 2 s queued needs 2 - spare to be at least keepingUp.
    const struct {
        const char *name;
        bool shown;
        bool starved;
        double ahead_s;
        // 80 bytes stands for a short read; a read of kGatherBytes already counts as full and
        // earns no wait.
        int lastRead;
        double since_s;
        double wait_s;
    } rows[] = {
        {"opening: at once", false, false, 5, 80, 0, 0},
        {"opening, starved: at once", false, true, 0, 80, 0, 0},
        {"fast link: at once", true, true, 5, ReadPacing::kGatherBytes, 0, 0},
        {"starved, nothing queued: a gathering wait", true, true, 0, 80, 0, gather},
        {"starved, part of the wait gone", true, true, 0, 80, 0.015, gather - 0.015},
        {"starved, the wait gone", true, true, 0, 80, 0.2, 0},
        {"keeping up, plenty queued: a longer wait", true, false, 2, 80, 0, keepingUp},
        {"keeping up, part of the wait gone", true, false, 2, 80, 0.03, keepingUp - 0.03},
        {"keeping up, a little queued: until the spare", true, false, spare + 0.01, 80, 0, 0.01},
        {"keeping up, the queue at its spare: at once", true, false, spare, 80, 0, 0},
        {"keeping up, nothing queued: at once", true, false, 0, 80, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ReadPacing::Now now;
        now.pictureShown = row.shown;
        now.starved = row.starved;
        now.ahead_s = row.ahead_s;
        now.lastReadBytes = row.lastRead;
        now.sinceLastRead_s = row.since_s;
        // The tolerance absorbs rounding, as in (spare + 0.01) - spare, which need not equal 0.01
        // exactly.
        EXPECT_NEAR(ReadPacing::waitBeforeRead(now), row.wait_s, 1e-9);
    }
}

} // namespace
