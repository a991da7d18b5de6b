/*
 * Flies a sprite in a straight line from just outside one canvas edge to just outside the opposite
 * one. originInBounds picks the track, returns the start point and stores m_destination;
 * rectWithTime then places the sprite by elapsed time, and estimateActiveTime measures the way
 * left. originInBounds has to run first, because both of the others read m_destination. The
 * remaining time ends the flight through validWithTime and also tells later sprites which tracks
 * are taken.
 */
#include "player/barrage/BarrageWalkSprite.h"

#include "player/barrage/BarrageTrackSearch.h"

#include <array>
#include <cmath>

bool BarrageWalkSprite::setValueForKey(const QString &key, const QVariant &value) {
    using namespace barrage_value;
    if (key == u"speed") {
        double s = 0;
        if (!toDouble(value, s) || s <= 0)
            return false;
        m_speed = s;
        return true;
    }
    if (key == u"direction")
        return toUInt(value, m_direction);
    if (key == u"trackNumber")
        return toUInt(value, m_trackNumber);
    return BarrageSprite::setValueForKey(key, value);
}

void BarrageWalkSprite::setSpeed(double speed) {
    if (std::isfinite(speed) && speed > 0)
        m_speed = speed;
}

// Measures from the current position along the direction of travel, so the result turns negative
// past the destination. From x 200 to x -100 at speed 30, 10 seconds are left.
double BarrageWalkSprite::estimateActiveTime() const {
    const QPointF p = position();
    double distance = 0;
    switch (m_direction) {
    case BarrageWalkDirectionR2L:
        distance = p.x() - m_destination.x();
        break;
    case BarrageWalkDirectionL2R:
        distance = m_destination.x() - p.x();
        break;
    case BarrageWalkDirectionT2B:
        distance = m_destination.y() - p.y();
        break;
    case BarrageWalkDirectionB2T:
        distance = p.y() - m_destination.y();
        break;
    // An unknown direction has no time left, so validWithTime reports the sprite as finished.
    default:
        return 0;
    }
    return distance / m_speed;
}

bool BarrageWalkSprite::validWithTime(double) {
    return estimateActiveTime() > 0;
}

QRectF BarrageWalkSprite::rectWithTime(double time) {
    const QPointF d = m_destination - origin();
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0) || !std::isfinite(length))
        return QRectF(origin(), size()); // nowhere to go: no remaining time, retired next tick
    // Counted from the start time rather than step by step, so a jump in time lands where steady
    // ticks would have led. The way is not clamped at the destination.
    const double travelled = (time - timestamp()) * m_speed;
    return QRectF(origin() + d * (travelled / length), size());
}

namespace {

struct Kept {
    double crossStart, crossEnd; // extent across the bands
    double remaining;            // estimateActiveTime
    bool movedIn;                // fully entered: travelled more than its own length
};

// Tracks [i·t, (i+1)·t) counted from 0; touching is no overlap.
bool overlaps(const Kept &s, double trackStart, double trackEnd) {
    return s.crossStart < trackEnd && s.crossEnd > trackStart;
}

} // namespace

QPointF BarrageWalkSprite::originInBounds(const QRectF &bounds, const BarrageSpriteList &sprites) {
    const double bx = bounds.x(), by = bounds.y(), bw = bounds.width(), bh = bounds.height();
    const double w = size().width(), h = size().height();
    const bool horizontal = m_direction == BarrageWalkDirectionR2L || m_direction == BarrageWalkDirectionL2R;
    // 0 tracks counts as 1, which avoids a division by zero; the upper cap keeps track numbers
    // inside the fixed arrays below.
    const int n = m_trackNumber == 0 ? 1 : int(std::min<uint>(m_trackNumber, kMaxTracks));
    const double t = (horizontal ? bh : bw) / n;

    int track = 0;
    // A canvas with no height (or width) has no bands: the sprite goes to track 0, clipped.
    if (t > 0 && std::isfinite(t)) {
        const double cross = horizontal ? h : w;
        const double travel = horizontal ? bw : bh;
        // 40 tracks on a canvas 400 high are 10 thick each, so a sprite 25 high needs 3 adjacent
        // ones.
        const int span = barrage_tracks::span(cross, t, n);
        // Seconds until the newcomer's front edge reaches the far side: 600 at speed 30 takes 20.
        const double crossing = travel / m_speed;

        thread_local QList<Kept> kept;
        kept.clear();
        for (const auto &sprite : sprites) {
            const auto *s = dynamic_cast<const BarrageWalkSprite *>(sprite.get());
            if (!s || s == this || s->m_direction != m_direction)
                continue;
            const QPointF o = s->origin(), p = s->position();
            const QSizeF sz = s->size();
            const double start = horizontal ? o.y() : o.x();
            const double moved = horizontal ? std::abs(p.x() - o.x()) : std::abs(p.y() - o.y());
            const double length = horizontal ? sz.width() : sz.height();
            kept.append({start, start + (horizontal ? sz.height() : sz.width()), s->estimateActiveTime(),
                         moved > length});
        }

        std::array<int, kMaxTracks> count{};
        std::array<double, kMaxTracks> latest{};
        auto blocked = [&](int i) {
            bool moved = true;
            const double trackStart = i * t, trackEnd = (i + 1) * t;
            for (const Kept &s : kept) {
                if (!overlaps(s, trackStart, trackEnd))
                    continue;
                ++count[i];
                if (s.remaining > latest[i]) {
                    latest[i] = s.remaining;
                    moved = s.movedIn;
                }
            }
            // A track is blocked while its comment with the most time left is still entering, or
            // if that comment would still be on its way when the newcomer's front reaches the far
            // side. With a crossing of 20 seconds, 22 left blocks and 18 does not.
            return !moved || latest[i] > crossing;
        };
        // choose() calls blocked(i) before it compares track i, so both counts are filled in by
        // then.
        track =
            barrage_tracks::choose(n, span, blocked, [&](int i, int best) { return count[i] < count[best]; });
    }

    QPointF start;
    switch (m_direction) {
    case BarrageWalkDirectionR2L:
    case BarrageWalkDirectionL2R: {
        const double y = by + track * (bh / n);
        const double left = bx - w, right = bx + bw;
        const bool r2l = m_direction == BarrageWalkDirectionR2L;
        // On a canvas from x 0 to 600, a sprite 100 wide going right to left runs from 600 to
        // -100.
        start = QPointF(r2l ? right : left, y);
        m_destination = QPointF(r2l ? left : right, y);
        break;
    }
    case BarrageWalkDirectionT2B: {
        const double x = bx + track * (bw / n);
        start = QPointF(x, by - h);
        m_destination = QPointF(x, by + bh);
        break;
    }
    // Upward, and also the path for a direction value outside the enum.
    default: {
        const double x = bx + track * (bw / n);
        start = QPointF(x, by + bh);
        m_destination = QPointF(x, by - h);
        break;
    }
    }
    return start;
}
