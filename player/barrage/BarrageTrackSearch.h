#pragma once

#include <cmath>

// The walk over the tracks that both sprite families share.
namespace barrage_tracks {

// Adjacent tracks of thickness t that a cross size needs. More than n can never form a run;
// capping at n + 1 keeps the conversion defined whatever the sizes.
inline int span(double crossSize, double t, int n) {
    const double exact = std::ceil(crossSize / t);
    if (!(exact >= 0))
        return 0;
    return exact > n ? n + 1 : int(exact);
}

// Walks tracks 0..n-1 in order. `blocked(i)` judges track i (and may fill its per-track
// figures, which `fewer(i, best)` then compares). Returns the first track of the first run of
// `span` free tracks; without one, the best-scoring track among those the sprite fits on,
// the lowest on ties.
template <class Blocked, class Fewer> int choose(int n, int span, Blocked blocked, Fewer fewer) {
    int freeStart = 0, best = 0;
    for (int i = 0; i < n; ++i) {
        if (blocked(i))
            freeStart = i + 1;
        else if (i - freeStart >= span - 1)
            return freeStart;
        if (i <= n - span && fewer(i, best))
            best = i;
    }
    return best;
}

} // namespace barrage_tracks
