#include "platform/ui/views/Animator.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/views/Snapshot.h"
#include "platform/ui/views/View.h"

#include <QEasingCurve>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>

namespace ui {

namespace {

const char *const kAnimatingProp = "_ui_animating";
// Per property, so that a frame set while only the alpha moves (or the other way round) reaches the
// screen at once.
const char *const kAnimatingFrameProp = "_ui_animating_frame";
const char *const kAnimatingAlphaProp = "_ui_animating_alpha";
const char *const kPressableFadeProp = "_ui_pressable_fade";

// A transform taken apart so that a turn interpolates as a turn, not as a shrinking matrix.
struct Parts {
    qreal sx = 1, sy = 1, angle = 0, dx = 0, dy = 0;
    static Parts of(const QTransform &t) {
        Parts p;
        p.sx = std::hypot(t.m11(), t.m12());
        p.angle = std::atan2(t.m12(), t.m11());
        p.sy = p.sx != 0 ? (t.m11() * t.m22() - t.m12() * t.m21()) / p.sx : std::hypot(t.m21(), t.m22());
        p.dx = t.dx();
        p.dy = t.dy();
        return p;
    }
    QTransform toTransform() const {
        QTransform t;
        t.translate(dx, dy);
        t.rotateRadians(angle);
        t.scale(sx, sy);
        return t;
    }
    static Parts mix(const Parts &a, const Parts &b, qreal k) {
        auto m = [k](qreal x, qreal y) { return x + (y - x) * k; };
        return {m(a.sx, b.sx), m(a.sy, b.sy), m(a.angle, b.angle), m(a.dx, b.dx), m(a.dy, b.dy)};
    }
};

// A descendant that follows the size of a view whose frame a track moves (an autoresizing
// mask): laid out for the view's size on screen at each frame, and going with the view's track.
// Its parent comes before it.
struct Follower {
    QPointer<QWidget> target;
};

QRectF mixed(const QRectF &a, const QRectF &b, qreal k) {
    auto m = [k](qreal x, qreal y) { return x + (y - x) * k; };
    return QRectF(m(a.x(), b.x()), m(a.y(), b.y()), m(a.width(), b.width()), m(a.height(), b.height()));
}

struct Track {
    QPointer<QWidget> target;
    Change::Kind kind = Change::Kind::Frame;
    QRectF fromFrame, toFrame;
    std::vector<Follower> followers;
    qreal fromAlpha = 1, toAlpha = 1;
    Parts fromT, toT;
    bool pressable = false; // an alpha track that allows user interaction
    bool lostTarget = false;
};

struct Running {
    std::vector<Track> tracks;
    qint64 startNs = 0;
    qint64 durationNs = 0;
    std::function<qreal(qreal)> easing; // progress 0..1 of one run to the value's share
    double cycles = 1;                  // runs in all (infinite when endless)
    bool autoreverses = false;
    Animator::Completion completion;
    QObject *token = nullptr;
};

void markAnimating(QWidget *w, Change::Kind kind, int delta, bool pressable = false) {
    if (!w)
        return;
    auto count = [w, delta](const char *prop) {
        const int n = w->property(prop).toInt() + delta;
        w->setProperty(prop, n > 0 ? QVariant(n) : QVariant());
    };
    count(kAnimatingProp);
    if (kind == Change::Kind::Frame)
        count(kAnimatingFrameProp);
    else if (kind == Change::Kind::Alpha)
        count(kAnimatingAlphaProp);
    if (pressable)
        count(kPressableFadeProp);
}

void applyTrack(const Track &t, qreal k) {
    QWidget *w = t.target;
    if (!w)
        return;
    switch (t.kind) {
    case Change::Kind::Frame:
        detail::applyPresentationFrame(w, mixed(t.fromFrame, t.toFrame, k));
        for (const Follower &f : t.followers)
            if (f.target)
                detail::applyPresentationFrame(f.target, detail::followingFrame(f.target));
        break;
    case Change::Kind::Alpha:
        detail::applyPresentationAlpha(w, t.fromAlpha + (t.toAlpha - t.fromAlpha) * k);
        break;
    case Change::Kind::Transform:
        detail::applyPresentationTransform(w, Parts::mix(t.fromT, t.toT, k).toTransform());
        break;
    }
}

// Puts a follower where its model frame says.
void settle(const Follower &f) {
    if (QWidget *w = f.target) {
        const QRectF modelFrame = ui::frame(w);
        markAnimating(w, Change::Kind::Frame, -1);
        detail::applyPresentationFrame(w, modelFrame);
    }
}

// Puts the property of a track that ended where its model value says, its followers too. Reading
// the model frame happens while the widget still counts as animating: afterwards frame() trusts
// the widget's place.
void settle(const Track &t) {
    for (const Follower &f : t.followers)
        settle(f);
    QWidget *w = t.target;
    if (!w)
        return;
    const QRectF modelFrame = ui::frame(w);
    markAnimating(w, t.kind, -1, t.pressable);
    switch (t.kind) {
    case Change::Kind::Frame:
        detail::applyPresentationFrame(w, modelFrame);
        break;
    case Change::Kind::Alpha:
        detail::applyPresentationAlpha(w, alpha(w));
        detail::updateHitTesting(w);
        break;
    case Change::Kind::Transform:
        detail::applyPresentationTransform(w, transform(w));
        break;
    }
}

class Engine : public QObject {
public:
    static Engine &instance() {
        static auto *e = new Engine;
        return *e;
    }

    void animate(double seconds, std::vector<Change> changes, Animator::Completion completion,
                 AnimationOptions options) {
        const quint64 id = ++m_nextId;
        Running run;
        run.startNs = Clock::monotonicNs() + qint64(std::max(0.0, options.delay) * 1e9);
        run.durationNs = qint64(std::max(0.0, seconds) * 1e9);
        run.easing = easingFor(options, std::max(0.0, seconds));
        run.cycles = options.repeatCount > 1 ? options.repeatCount : 1;
        run.autoreverses = options.autoreverses;
        run.completion = std::move(completion);
        std::vector<quint64> emptied;
        std::vector<const QWidget *> framed;
        for (const Change &c : changes)
            if (c.target && c.kind == Change::Kind::Frame)
                framed.push_back(c.target);
        for (const Change &c : changes) {
            QWidget *w = c.target;
            if (!w)
                continue;
            // The children that follow its size move with it, frame by frame, as on the phone:
            // their model frames change at once with its own, their places on screen with its.
            std::vector<Follower> followers;
            if (c.kind == Change::Kind::Frame)
                followers = startFollowing(w, framed, &emptied);
            takeOver(w, c.kind, &emptied);
            Track t;
            t.target = w;
            t.kind = c.kind;
            t.pressable = c.kind == Change::Kind::Alpha && options.allowUserInteraction;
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
            markAnimating(w, c.kind, +1, t.pressable);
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
            t.followers = std::move(followers);
            run.tracks.push_back(std::move(t));
        }
        const double oneRun = std::max(0.0, seconds) * (run.autoreverses ? 2 : 1);
        const bool endless = std::isinf(run.cycles) && oneRun > 0;
        const double total = std::max(0.0, options.delay) + (endless ? 0 : oneRun * run.cycles);
        run.token = new QObject(this);
        m_running.emplace(id, std::move(run));
        for (quint64 other : emptied)
            finish(other, false);
        if (total <= 0 && !endless) {
            finish(id, true);
            return;
        }
        if (!endless)
            DelayedCalls::after(m_running.at(id).token, total, [this, id] { finish(id, true); });
        if (!m_tick.isActive())
            m_tick.start();
    }

    void removeAll(QWidget *w) {
        std::vector<quint64> emptied;
        for (auto &[id, run] : m_running) {
            for (auto it = run.tracks.begin(); it != run.tracks.end();) {
                std::erase_if(it->followers, [w](const Follower &f) {
                    if (f.target != w)
                        return false;
                    settle(f);
                    return true;
                });
                if (it->target == w) {
                    settle(*it);
                    it = run.tracks.erase(it);
                } else {
                    ++it;
                }
            }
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

    static std::function<qreal(qreal)> easingFor(const AnimationOptions &o, double seconds) {
        if (o.springDamping > 0) {
            const double damping = o.springDamping, velocity = o.initialSpringVelocity;
            return [seconds, damping, velocity](qreal k) {
                return springProgress(k * seconds, seconds, damping, velocity);
            };
        }
        QEasingCurve curve(QEasingCurve::InOutCubic);
        switch (o.curve) {
        case Curve::EaseIn:
            curve = QEasingCurve(QEasingCurve::InCubic);
            break;
        case Curve::EaseOut:
            curve = QEasingCurve(QEasingCurve::OutCubic);
            break;
        case Curve::Linear:
            curve = QEasingCurve(QEasingCurve::Linear);
            break;
        case Curve::EaseInOut:
            break;
        }
        return [curve](qreal k) { return curve.valueForProgress(k); };
    }

    // Where one property stands `elapsed` nanoseconds in: runs repeat, and with autoreverses each
    // run comes back the way it went.
    static qreal progressAt(const Running &run, qint64 elapsed) {
        if (run.durationNs <= 0)
            return 1.0;
        const qint64 runNs = run.durationNs * (run.autoreverses ? 2 : 1);
        const double runs = double(elapsed) / double(runNs);
        if (!std::isinf(run.cycles) && runs >= run.cycles)
            return run.autoreverses ? 0.0 : 1.0;
        qint64 within = elapsed % runNs;
        if (run.autoreverses && within > run.durationNs)
            within = runNs - within;
        return run.easing(std::clamp<qreal>(qreal(within) / qreal(run.durationNs), 0, 1));
    }

    // The descendants of `w` that follow its size, parents first. Those the same animation moves
    // by themselves are left to their own changes.
    std::vector<Follower> startFollowing(QWidget *w, const std::vector<const QWidget *> &framed,
                                         std::vector<quint64> *emptied) {
        std::vector<Follower> followers;
        std::vector<QWidget *> parents{w};
        while (!parents.empty()) {
            QWidget *parent = parents.back();
            parents.pop_back();
            for (QObject *o : parent->children()) {
                auto *child = qobject_cast<QWidget *>(o);
                if (!child || child->isWindow() || !autoresizingMask(child) ||
                    std::find(framed.begin(), framed.end(), child) != framed.end())
                    continue;
                takeOver(child, Change::Kind::Frame, emptied);
                markAnimating(child, Change::Kind::Frame, +1);
                followers.push_back({child});
                parents.push_back(child);
            }
        }
        return followers;
    }

    // A new animation of the same property of the same widget replaces the running one from where the
    // screen shows it now.
    // A view that followed another's size is taken over like a view of its own; a view taken over
    // leaves the followers no new move follows where their model frames say.
    void takeOver(QWidget *w, Change::Kind kind, std::vector<quint64> *emptied) {
        for (auto &[id, run] : m_running) {
            for (auto it = run.tracks.begin(); it != run.tracks.end();) {
                if (kind == Change::Kind::Frame)
                    std::erase_if(it->followers, [w](const Follower &f) {
                        if (f.target != w)
                            return false;
                        markAnimating(w, Change::Kind::Frame, -1);
                        return true;
                    });
                if (it->target == w && it->kind == kind) {
                    markAnimating(w, kind, -1, it->pressable);
                    for (const Follower &f : it->followers)
                        settle(f);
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
        std::vector<quint64> orphaned;
        for (auto &[id, run] : m_running) {
            bool anyLeft = false;
            for (Track &t : run.tracks) {
                if (!t.target)
                    t.lostTarget = true;
                else
                    anyLeft = true;
            }
            // Nothing else would end an endless animation whose views are all gone.
            if (!anyLeft && std::isinf(run.cycles)) {
                orphaned.push_back(id);
                continue;
            }
            if (now < run.startNs)
                continue;
            const qreal k = progressAt(run, now - run.startNs);
            for (Track &t : run.tracks)
                if (t.target)
                    applyTrack(t, k);
        }
        for (quint64 id : orphaned)
            finish(id, false);
        if (m_running.empty())
            m_tick.stop();
    }

    void finish(quint64 id, bool finished) {
        auto it = m_running.find(id);
        if (it == m_running.end())
            return;
        Running run = std::move(it->second);
        m_running.erase(it);
        for (const Track &t : run.tracks) {
            if (!t.target || t.lostTarget)
                finished = false;
            settle(t);
        }
        if (run.token) {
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

qreal springProgress(double t, double duration, double damping, double v0) {
    if (duration <= 0 || t >= duration)
        return 1.0;
    if (t <= 0)
        return 0.0;
    // A unit step of a damped oscillator whose swing has died down to a thousandth by the end of
    // the duration; that last thousandth is eased away so that it rests exactly at the end.
    const double zeta = std::clamp(damping, 0.01, 1.0);
    const double omega = std::log(1000.0) / (zeta * duration);
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    auto step = [&](double s) {
        if (zeta < 1.0)
            return 1 - std::exp(-zeta * omega * s) *
                           (std::cos(wd * s) + (zeta * omega - v0) / wd * std::sin(wd * s));
        return 1 - std::exp(-omega * s) * (1 + (omega - v0) * s);
    };
    return qreal(step(t) + (1 - step(duration)) * (t / duration));
}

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
