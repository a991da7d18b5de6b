#pragma once

// What a benchmark makes of its samples, apart from everything else it shares (BenchSupport.h), so
// that a test can check it without a window system.
#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

// The value below which the share `q` (0 to 1) of the samples lie, read between the two nearest
// sorted samples where it falls between them: the median of an even count is the mean of the two
// middle ones, q = 1 the largest. NaN without samples. Every figure of the benchmarks goes
// through it, so that a median or p95 means the same in each.
inline double quantile(std::vector<double> v, double q) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const double at = std::clamp(q, 0.0, 1.0) * double(v.size() - 1);
    const size_t below = size_t(std::floor(at));
    const size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - double(below));
}

inline double median(std::vector<double> v) {
    return quantile(std::move(v), 0.5);
}

} // namespace bench
