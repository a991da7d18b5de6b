#pragma once

#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <limits>
#include <vector>

namespace ui {

enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };

// One property heading for a new value. Frames and alpha change their model value at once (reading
// ui::frame() during the animation gives the destination); the screen follows over the duration.
struct Change {
    enum class Kind { Frame, Alpha, Transform };
    QPointer<QWidget> target;
    Kind kind = Kind::Frame;
    QRectF frame;
    qreal alpha = 1;
    QTransform transform;

    static Change frameTo(QWidget *w, const QRectF &f) { return {w, Kind::Frame, f, 1, {}}; }
    static Change alphaTo(QWidget *w, qreal a) { return {w, Kind::Alpha, {}, a, {}}; }
    // Rotating or scaling a view: a snapshot painted with the transform moves while the live widget
    // hides; at the identity transform the live widget shows again (see Snapshot.h).
    static Change transformTo(QWidget *w, const QTransform &t) { return {w, Kind::Transform, {}, 1, t}; }
};

struct AnimationOptions {
    double delay = 0;
    Curve curve = Curve::EaseInOut;
    // A spring in place of the curve when above 0: the damping ratio (below 1 overshoots and
    // swings back) and the starting speed in distances a second, as the phone's spring animation.
    double springDamping = 0;
    double initialSpringVelocity = 0;
    // How many times the animation runs (0 and 1 both mean once); kRepeatForever runs until it is
    // stopped or its view goes. With autoreverses each run goes there and back.
    double repeatCount = 0;
    bool autoreverses = false;
    // Views whose alpha the animation changes take clicks as long as the user sees them: one
    // fading out still acts until its fade has ended. Otherwise its new alpha decides at once.
    bool allowUserInteraction = false;
};

constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

// The spring's progress (0 at the start, 1 at rest) `seconds` into an animation of `duration`
// seconds. It comes to rest exactly at the end of the duration.
qreal springProgress(double seconds, double duration, double damping, double initialVelocity);

// The one animation helper. Timing follows Clock::monotonicNs(), so tests drive animations with the
// ManualClock like every other delay. The completion runs exactly once: with true when the
// animation ran to its end, with false when a later animation took over all of its properties, when
// its targets were destroyed or when removeAllAnimations() stopped it. A repeating animation ends on
// its model values like any other; one that repeats for ever ends only when stopped or when all of
// its views are gone.
class Animator {
public:
    using Completion = std::function<void(bool finished)>;

    static void animate(double seconds, std::vector<Change> changes, Completion completion = {},
                        AnimationOptions options = {});
    // Stops every animation of `w`; the widget jumps to its model values.
    static void removeAllAnimations(QWidget *w);
    static bool isAnimating(const QWidget *w);
    static int runningCount();
};

} // namespace ui
