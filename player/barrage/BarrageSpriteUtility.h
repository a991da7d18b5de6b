#pragma once

#include <functional>

// Home of the sprites' random placement helper.
class BarrageSpriteUtility {
public:
    // Where random numbers come from (0 to 2147483647, as random() gives them); nullptr
    // restores random(). Tests install a fixed sequence.
    static void setRandomSource(std::function<long()> source);
    static long nextRandom();
};

// low when low >= high, otherwise a value from low to high drawn from the random source.
double BarrageRandomBetween(double low, double high);
