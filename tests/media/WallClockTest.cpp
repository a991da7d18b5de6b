#include "platform/media/MediaBuffers.h"

#include <gtest/gtest.h>

namespace {

using media::WallClock;

// Each row: the stream and what is queued behind the picture the clock is set on, and how far
// behind that picture the clock starts.
TEST(WallClock, ALiveStreamStartsBehindItsPictureByTheMarginItLacks) {
    constexpr double margin = WallClock::kLiveMargin_s;
    const struct {
        const char *name;
        bool live;
        double queued_s;
        double behind_s;
    } rows[] = {
        {"recorded, nothing queued", false, 0, 0},
        {"recorded, plenty queued", false, 3, 0},
        {"live, nothing queued: the whole margin", true, 0, margin},
        {"live, part of the margin queued", true, 0.1, margin - 0.1},
        {"live, the margin queued", true, margin, 0},
        {"live, plenty queued", true, 2, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(WallClock::startBehind_s(row.live, row.queued_s), row.behind_s, 1e-9);
    }
}

} // namespace
