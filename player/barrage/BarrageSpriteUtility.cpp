/*
 * Scales numbers from a replaceable source into a range, for placing sprites.
 */
#include "player/barrage/BarrageSpriteUtility.h"

#include <cstdlib>

namespace {
std::function<long()> &source() {
    static std::function<long()> s;
    return s;
}
} // namespace

void BarrageSpriteUtility::setRandomSource(std::function<long()> s) {
    source() = std::move(s);
}

long BarrageSpriteUtility::nextRandom() {
    return source() ? source()() : ::random();
}

double BarrageRandomBetween(double low, double high) {
    if (low >= high)
        return low;
    // A draw of 0 gives low and 2147483647 gives high; from 0 to 200, a draw of 1073741823 gives
    // just under 100.
    return low + (high - low) * double(BarrageSpriteUtility::nextRandom()) / 2147483647.0;
}
