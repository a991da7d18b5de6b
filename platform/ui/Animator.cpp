/*
 * Moves the frame, alpha and transform of widgets over time, while their model values jump to the
 * end at once. Animator forwards to a single Engine, which keeps each animate() call as a Running
 * with a Track per changed property. A shared timer draws the in-between values, and a separate
 * delayed call ends the run. finish() then settles the remaining tracks on their model values and
 * calls the completion. A counter kept as a property on the widget says how many tracks are moving
 * it, so whatever adds or drops a track must adjust it.
 */
#include "platform/ui/Animator.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"

#include <QEasingCurve>
#include <QTimer>

#include <cmath>
#include <map>

namespace ui {

namespace {

const char *const kAnimatingProp = "_ui_animating";

// A transform taken apart so that a turn interpolates as a turn, not as a shrinking matrix.
struct Parts {
    qreal sx = 1, sy = 1, angle = 0, dx = 0, dy = 0;
    static Parts of(const QTransform &t) {
        Parts p;
        // The length of the first row is the x scale. Dividing the determinant by it gives a
        // signed y scale, so a vertical flip (m11 = 1, m22 = -1) becomes sx = 1, sy = -1. With sx
        // = 0 that division is impossible, and the second row's length is used.
        p.sx = std::hypot(t.m11(), t.m12());
        p.angle = std::atan2(t.m12(), t.m11());
        p.sy = p.sx != 0 ? (t.m11() * t.m22() - t.m12() * t.m21()) / p.sx : std::hypot(t.m21(), t.m22());
        p.dx = t.dx();
        p.dy = t.dy();
        return p;
    }
    QTransform toTransform() const {
        QTransform t;
        // QTransform applies the last call to a point first: scale, then turn, then move. In this
        // order dx and dy are neither scaled nor turned.
        t.translate(dx, dy);
        t.rotateRadians(angle);
        t.scale(sx, sy);
        return t;
    }
    static Parts mix(const Parts &a, const Parts &b, qreal k) {
        auto m = [k](qreal x, qreal y) { return x + (y - x) * k; };
        // Halfway from no turn to a quarter turn the angle is 45 degrees and the scales stay 1,
        // where mixing the matrix entries would shrink the picture.
        return {m(a.sx, b.sx), m(a.sy, b.sy), m(a.angle, b.angle), m(a.dx, b.dx), m(a.dy, b.dy)};
    }
};

struct Track {
    QPointer<QWidget> target;
    Change::Kind kind = Change::Kind::Frame;
    QRectF fromFrame, toFrame;
    qreal fromAlpha = 1, toAlpha = 1;
    Parts fromT, toT;
    bool lostTarget = false;
};

struct Running {
    std::vector<Track> tracks;
    // When movement begins, with the delay already added.
    qint64 startNs = 0;
    qint64 durationNs = 0;
    QEasingCurve easing;
    Animator::Completion completion;
    // Context of the delayed call that ends the run; finish() cancels that call through it.
    QObject *token = nullptr;
};

// Counts tracks instead of setting a flag, because frame and alpha may move together: the count is
// then 2, and the end of one leaves 1. At 0 the invalid QVariant removes the property.
void markAnimating(QWidget *w, int delta) {
    if (!w)
        return;
    const int n = w->property(kAnimatingProp).toInt() + delta;
    w->setProperty(kAnimatingProp, n > 0 ? QVariant(n) : QVariant());
}

void applyTrack(const Track &t, qreal k) {
    QWidget *w = t.target;
    if (!w)
        return;
    switch (t.kind) {
    case Change::Kind::Frame: {
        const QRectF &a = t.fromFrame, &b = t.toFrame;
        auto m = [k](qreal x, qreal y) { return x + (y - x) * k; };
        detail::applyPresentationFrame(
            w, QRectF(m(a.x(), b.x()), m(a.y(), b.y()), m(a.width(), b.width()), m(a.height(), b.height())));
        break;
    }
    case Change::Kind::Alpha:
        detail::applyPresentationAlpha(w, t.fromAlpha + (t.toAlpha - t.fromAlpha) * k);
        break;
    case Change::Kind::Transform:
        detail::applyPresentationTransform(w, Parts::mix(t.fromT, t.toT, k).toTransform());
        break;
    }
}

// Puts the property of a track that ended where its model value says. Reading the model frame
// happens while the widget still counts as animating: afterwards frame() trusts the widget's place.
void settle(const Track &t) {
    QWidget *w = t.target;
    if (!w)
        return;
    const QRectF modelFrame = ui::frame(w);
    markAnimating(w, -1);
    switch (t.kind) {
    case Change::Kind::Frame:
        detail::applyPresentationFrame(w, modelFrame);
        break;
    case Change::Kind::Alpha:
        detail::applyPresentationAlpha(w, alpha(w));
        break;
    case Change::Kind::Transform:
        detail::applyPresentationTransform(w, transform(w));
        break;
    }
}

class Engine : public QObject {
public:
    static Engine &instance() {
        // Created on first use and not destroyed at exit, so no static destructor runs for the
        // timer or the stored completions.
        static auto *e = new Engine;
        return *e;
    }

    void animate(double seconds, std::vector<Change> changes, Animator::Completion completion,
                 AnimationOptions options) {
        const quint64 id = ++m_nextId;
        Running run;
        run.startNs = Clock::monotonicNs() + qint64(std::max(0.0, options.delay) * 1e9);
        run.durationNs = qint64(std::max(0.0, seconds) * 1e9);
        run.easing = easingFor(options.curve);
        run.completion = std::move(completion);
        std::vector<quint64> emptied;
        for (const Change &c : changes) {
            QWidget *w = c.target;
            if (!w)
                continue;
            // Drops older tracks of this property without moving the widget, so the start value
            // read below is what the screen shows. A fade from 0 to 1 interrupted at 0.4 goes on
            // from 0.4.
            takeOver(w, c.kind, &emptied);
            Track t;
            t.target = w;
            t.kind = c.kind;
            switch (c.kind) {
            case Change::Kind::Frame:
                t.fromFrame = detail::presentationFrame(w);
                t.toFrame = c.frame;
                break;
            case Change::Kind::Alpha:
                t.fromAlpha = detail::presentationAlpha(w);
                t.toAlpha = std::clamp<qreal>(c.alpha, 0, 1);
                break;
            case Change::Kind::Transform:
                t.fromT = Parts::of(detail::presentationTransform(w));
                t.toT = Parts::of(c.transform);
                break;
            }
            // Raised before the setters below, so they run with the widget already counted as
            // animating. settle() or takeOver() lowers it again.
            markAnimating(w, +1);
            // The model value changes at once; only the screen follows over time.
            switch (c.kind) {
            case Change::Kind::Frame:
                ui::setFrame(w, c.frame);
                break;
            case Change::Kind::Alpha:
                ui::setAlpha(w, c.alpha);
                break;
            case Change::Kind::Transform:
                w->setProperty("_ui_transform", c.transform);
                break;
            }
            run.tracks.push_back(std::move(t));
        }
        const double total = std::max(0.0, options.delay) + std::max(0.0, seconds);
        run.token = new QObject(this);
        m_running.emplace(id, std::move(run));
        // Replaced runs end after the new one is in the map, so finish() does not find the map
        // empty and their completions already see the new run.
        for (quint64 other : emptied)
            finish(other, false);
        // With neither delay nor duration the run ends here: settle() puts the final values on
        // screen and the completion runs before animate() returns.
        if (total <= 0) {
            finish(id, true);
            return;
        }
        // The end does not depend on a tick landing on it. A delay of 0.5 and a duration of 0.25
        // end the run after 0.75 seconds.
        DelayedCalls::after(m_running.at(id).token, total, [this, id] { finish(id, true); });
        if (!m_tick.isActive())
            m_tick.start();
    }

    // Makes the widget jump to its model values. A run that also moves other widgets carries on
    // with those tracks.
    void removeAll(QWidget *w) {
        std::vector<quint64> emptied;
        for (auto &[id, run] : m_running) {
            for (auto it = run.tracks.begin(); it != run.tracks.end();) {
                if (it->target == w) {
                    settle(*it);
                    it = run.tracks.erase(it);
                } else {
                    ++it;
                }
            }
            // Emptied runs are collected first, because finish() erases from the map being walked
            // here and calls completions that may change it.
            if (run.tracks.empty())
                emptied.push_back(id);
        }
        for (quint64 id : emptied)
            finish(id, false);
    }

    bool isAnimating(const QWidget *w) const { return w && w->property(kAnimatingProp).toInt() > 0; }
    int count() const { return int(m_running.size()); }

private:
    Engine() {
        m_tick.setInterval(16);
        connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
    }

    static QEasingCurve easingFor(Curve c) {
        switch (c) {
        case Curve::EaseIn:
            return QEasingCurve(QEasingCurve::InCubic);
        case Curve::EaseOut:
            return QEasingCurve(QEasingCurve::OutCubic);
        case Curve::Linear:
            return QEasingCurve(QEasingCurve::Linear);
        case Curve::EaseInOut:
            break;
        }
        return QEasingCurve(QEasingCurve::InOutCubic);
    }

    // A new animation of the same property of the same widget replaces the running one from where the
    // screen shows it now.
    void takeOver(QWidget *w, Change::Kind kind, std::vector<quint64> *emptied) {
        for (auto &[id, run] : m_running) {
            for (auto it = run.tracks.begin(); it != run.tracks.end();) {
                if (it->target == w && it->kind == kind) {
                    // Unlike settle(), this leaves the widget where it is on screen, as the new
                    // track starts from there.
                    markAnimating(w, -1);
                    it = run.tracks.erase(it);
                } else {
                    ++it;
                }
            }
            if (run.tracks.empty())
                emptied->push_back(id);
        }
    }

    void tick() {
        const qint64 now = Clock::monotonicNs();
        for (auto &[id, run] : m_running) {
            // Still in its delay: the widget keeps its present look.
            if (now < run.startNs)
                continue;
            // 50 ms into a 200 ms run raw is 0.25, and EaseInOut turns that into 0.0625, so an x
            // going from 0 to 100 stands at 6.25. A zero duration counts as complete, which avoids
            // dividing by zero.
            const qreal raw = run.durationNs > 0 ? qreal(now - run.startNs) / qreal(run.durationNs) : 1.0;
            const qreal k = run.easing.valueForProgress(std::clamp<qreal>(raw, 0, 1));
            for (Track &t : run.tracks) {
                if (!t.target)
                    t.lostTarget = true;
                else
                    applyTrack(t, k);
            }
        }
        if (m_running.empty())
            m_tick.stop();
    }

    // Ends a run and reports whether it ran its course. The completion gets false if the run was
    // replaced or removed, or if the widget of a remaining track is gone. An id that has already
    // ended is ignored.
    void finish(quint64 id, bool finished) {
        auto it = m_running.find(id);
        if (it == m_running.end())
            return;
        // Taken out of the map before the completion is called, so a completion that starts or
        // removes animations no longer meets this run.
        Running run = std::move(it->second);
        m_running.erase(it);
        for (const Track &t : run.tracks) {
            if (!t.target || t.lostTarget)
                finished = false;
            settle(t);
        }
        if (run.token) {
            // A run that ends early must not be finished again by its delayed call. The token is
            // deleted later because that very call may be what is running now.
            DelayedCalls::cancelAll(run.token);
            run.token->deleteLater();
        }
        if (m_running.empty())
            m_tick.stop();
        if (run.completion)
            run.completion(finished);
    }

    std::map<quint64, Running> m_running;
    quint64 m_nextId = 0;
    QTimer m_tick;
};

} // namespace

void Animator::animate(double seconds, std::vector<Change> changes, Completion completion,
                       AnimationOptions options) {
    Engine::instance().animate(seconds, std::move(changes), std::move(completion), options);
}

void Animator::removeAllAnimations(QWidget *w) {
    Engine::instance().removeAll(w);
}

bool Animator::isAnimating(const QWidget *w) {
    return Engine::instance().isAnimating(w);
}

int Animator::runningCount() {
    return Engine::instance().count();
}

} // namespace ui
