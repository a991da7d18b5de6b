/*
 * Checks two benchmark helpers against tables of worked cases: quantiles over a few samples, and
 * the counting of pictures from drawn rectangles stamped in milliseconds. Each picture case plays
 * its rectangles in order into one new PictureBands, so what that object keeps from one rectangle
 * to the next is under test, while nothing carries over between cases.
 */
#include "bench/Figures.h"
#include "bench/media_player/picture_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(BenchFigures, QuantilesReadBetweenTheNearestSamples) {
    struct Case {
        std::vector<double> samples;
        double q, expected;
    };
    // A quantile sits at position q * (n - 1) of the sorted samples, with a straight line between
    // neighbours: five samples at 0.95 give position 3.8, so 30 + 0.8 * 10 = 38.
    const Case cases[] = {
        {{3, 1, 2}, 0.5, 2},      // odd count: the middle one
        {{4, 1, 3, 2}, 0.5, 2.5}, // even count: the mean of the two middle ones
        {{10, 20}, 0.5, 15},
        {{7}, 0.95, 7},                  // one sample is every quantile
        {{0, 10, 20, 30, 40}, 0.95, 38}, // p95 between the two largest
        {{5, 1, 9}, 1.0, 9},             // q = 1: the largest
        {{5, 1, 9}, 0.0, 1},             // q = 0: the smallest
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(bench::quantile(c.samples, c.q), c.expected) << "q " << c.q;
    EXPECT_DOUBLE_EQ(bench::median({1, 2, 3, 100}), 2.5);
    // NaN compares unequal even to itself, so the answer for no samples needs isnan rather than an
    // equality check.
    EXPECT_TRUE(std::isnan(bench::median({})));
}

struct Rect {
    int x, y, w, h;
    quint32 ms;
};

int picturesOf(const std::vector<Rect> &drawn) {
    PictureBands bands;
    int pictures = 0;
    for (const Rect &r : drawn)
        pictures += bands.drawn(r.x, r.y, r.w, r.h, r.ms) ? 1 : 0;
    return pictures;
}

TEST(BenchFigures, PicturesAreCountedWhateverTheyAreDrawnAs) {
    struct Case {
        const char *what;
        std::vector<Rect> drawn;
        int pictures;
    };
    // The landscape slices add up to 98 + 98 + 98 + 81 = 375 rows, and a picture's slices may
    // differ by a millisecond (100 and 101) but not by 40.
    const Case cases[] = {
        {"inline pictures, one rectangle each", {{0, 0, 375, 211, 100}, {0, 0, 375, 211, 140}}, 2},
        {"landscape as slices of 98 rows, two pictures",
         {{0, 0, 667, 98, 100},
          {0, 98, 667, 98, 100},
          {0, 196, 667, 98, 101},
          {0, 294, 667, 81, 101},
          {0, 0, 667, 98, 140},
          {0, 98, 667, 98, 141},
          {0, 196, 667, 98, 141},
          {0, 294, 667, 81, 141}},
         2},
        {"slices a frame apart are no picture", {{0, 0, 667, 98, 100}, {0, 98, 667, 98, 140}}, 0},
        {"the same picture drawn twice in one millisecond",
         {{0, 0, 375, 211, 100}, {0, 0, 375, 211, 100}},
         1},
        {"a turning icon, a chat line and the reward's shake",
         {{172, 90, 30, 30, 100}, {0, 400, 375, 40, 110}, {290, 520, 70, 70, 120}, {172, 90, 30, 30, 133}},
         0},
        {"a band that does not start at the top", {{0, 100, 667, 98, 100}, {0, 198, 667, 98, 100}}, 0},
        {"flying comments under the top",
         {{0, 60, 375, 20, 100}, {0, 80, 375, 20, 100}, {0, 100, 375, 60, 101}},
         0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(picturesOf(c.drawn), c.pictures) << c.what;
}

} // namespace
