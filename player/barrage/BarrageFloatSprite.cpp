/*
 * Keeps a sprite at a fixed place for a set duration, with optional fades at both ends. Activation
 * refills the remaining time, each update recomputes it from the timestamp and sets the view's
 * alpha, and validWithTime() reports whether some is left. The place is picked by dividing the
 * bounds into tracks and weighing how long the float sprites already there will stay.
 */
#include "player/barrage/BarrageFloatSprite.h"

#include "player/barrage/BarrageSpriteView.h"
#include "player/barrage/BarrageTrackSearch.h"

#include <array>
#include <cmath>

bool BarrageFloatSprite::setValueForKey(const QString &key, const QVariant &value) {
    using namespace barrage_value;
    if (key == u"duration") {
        double d = 0;
        if (!toDouble(value, d))
            return false;
        setDuration(d);
        return true;
    }
    if (key == u"direction")
        return toUInt(value, m_direction);
    if (key == u"trackNumber")
        return toUInt(value, m_trackNumber);
    if (key == u"fadeInTime")
        return toDouble(value, m_fadeInTime);
    if (key == u"fadeOutTime")
        return toDouble(value, m_fadeOutTime);
    return BarrageSprite::setValueForKey(key, value);
}

// The remaining time is refilled too, so the sprite counts as valid before its first update.
void BarrageFloatSprite::setDuration(double duration) {
    m_duration = duration;
    m_remaining = duration;
}

void BarrageFloatSprite::activeWithContext(const BarrageActivationContext &context) {
    // A sprite shown again after time went back gets its whole duration again; it would
    // otherwise vanish at its first tick.
    m_remaining = m_duration;
    BarrageSprite::activeWithContext(context);
}

void BarrageFloatSprite::updateWithTime(double time) {
    BarrageSprite::updateWithTime(time);
    const double elapsed = time - timestamp();
    m_remaining = m_duration - elapsed;
    auto v = view();
    if (!v)
        return;
    // With a duration of 5 and a fade-out of 0.5, at 4.75 s the remaining 0.25 gives an alpha of
    // 0.5. The fade-in comes second and so wins where the two overlap.
    if (m_fadeOutTime > 0 && m_remaining < m_fadeOutTime)
        v->setAlpha(m_remaining / m_fadeOutTime);
    if (m_fadeInTime > 0 && elapsed < m_fadeInTime)
        v->setAlpha(elapsed / m_fadeInTime);
}

// The argument is unused: the answer is as of the last updateWithTime(), which therefore has to
// run first.
bool BarrageFloatSprite::validWithTime(double) {
    return m_remaining > 0;
}

QPointF BarrageFloatSprite::originInBounds(const QRectF &bounds, const BarrageSpriteList &sprites) {
    const double bx = bounds.x(), by = bounds.y(), bw = bounds.width(), bh = bounds.height();
    const double w = size().width(), h = size().height();
    // No track number means one track, and the cap keeps the indices within the array below.
    const int n = m_trackNumber == 0 ? 1 : int(std::min<uint>(m_trackNumber, kMaxTracks));
    const double t = bh / n;
    // Direction 1 counts tracks from the top; any other value counts them from the bottom.
    const bool fromTop = m_direction == 1;

    int track = 0;
    if (t > 0 && std::isfinite(t)) {
        const int span = barrage_tracks::span(h, t, n);
        std::array<double, kMaxTracks> latest{};
        // Besides answering whether track i is taken, this stores the longest estimated time among
        // its sprites in latest[i], which the comparison passed to choose() reads.
        auto blocked = [&](int i) {
            const double trackStart = fromTop ? by + i * t : by + bh - (i + 1) * t;
            const double trackEnd = fromTop ? by + (i + 1) * t : by + bh - i * t;
            for (const auto &sprite : sprites) {
                const auto *s = dynamic_cast<const BarrageFloatSprite *>(sprite.get());
                // Other kinds of sprite, this one itself and those of another direction do not
                // take up a track.
                if (!s || s == this || s->m_direction != m_direction)
                    continue;
                const double start = s->origin().y(), end = start + s->size().height();
                // Touching edges do not count: with tracks of 100 from the top, a sprite from 0 to
                // 100 takes track 0 and leaves track 1 free.
                if (start < trackEnd && end > trackStart)
                    latest[i] = std::max(latest[i], s->estimateActiveTime());
            }
            return latest[i] > 0;
        };
        track = barrage_tracks::choose(n, span, blocked,
                                       [&](int i, int best) { return latest[i] < latest[best]; });
    }
    const double x = (bx + bw - w) / 2;
    // For bounds 300 high at y 0, three tracks and a sprite 20 high, track 1 gives y 100 from the
    // top and 300 - 100 - 20 = 180 from the bottom.
    const double y = fromTop ? by + track * t : by + bh - track * t - h;
    // Bounds without a usable height place the sprite at their top edge.
    return QPointF(x, (t > 0 && std::isfinite(t)) ? y : by);
}
