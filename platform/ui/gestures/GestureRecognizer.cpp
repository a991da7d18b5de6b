#include "platform/ui/gestures/GestureRecognizer.h"

#include "platform/foundation/DelayedCalls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>

#include <algorithm>

namespace ui {

namespace {
bool isActive(GestureState s) {
    return s == GestureState::Began || s == GestureState::Changed;
}
bool isDone(GestureState s) {
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}
} // namespace

// The one application-wide filter. It tracks one press at a time: the widget the press went to
// (which Qt keeps sending the moves and the release to) and the recognisers taking part.
class GestureManager : public QObject {
public:
    static GestureManager &instance() {
        static auto *m = new GestureManager;
        return *m;
    }

    void attach(QWidget *view, GestureRecognizer *gr) {
        if (gr->m_view == view)
            return;
        if (gr->m_view)
            detach(gr->m_view, gr);
        // The latest filter sees events first; screens attach recognisers after building their scroll
        // views, so recognisers get to begin before a scroll view claims the drag.
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
        auto &list = m_byView[view];
        if (list.isEmpty())
            connect(view, &QObject::destroyed, this, [this, view] { viewGone(view); });
        list << gr;
        gr->m_view = view;
    }

    void detach(QWidget *view, GestureRecognizer *gr) {
        auto it = m_byView.find(view);
        if (it == m_byView.end() || !it->contains(gr))
            return;
        it->removeAll(gr);
        if (it->isEmpty()) {
            disconnect(view, &QObject::destroyed, this, nullptr);
            m_byView.erase(it);
        }
        cancelAndReset(gr);
        gr->m_view = nullptr;
    }

    QList<GestureRecognizer *> on(const QWidget *view) const {
        QList<GestureRecognizer *> out;
        for (const auto &p : m_byView.value(const_cast<QWidget *>(view)))
            if (p)
                out << p.data();
        return out;
    }

    void forget(GestureRecognizer *gr) {
        m_inPlay.removeAll(gr);
        if (gr->m_view) {
            auto it = m_byView.find(gr->m_view);
            if (it != m_byView.end())
                it->removeAll(gr);
        }
    }

    bool isDown() const { return m_down; }

    // Called by a recogniser right after it began or recognised.
    void recognised(GestureRecognizer *gr) {
        for (const QPointer<GestureRecognizer> &other : snapshot()) {
            if (!other || other == gr)
                continue;
            if (other->m_requiredToFail.contains(gr)) {
                other->setState(GestureState::Failed);
            } else if (other->m_state == GestureState::Possible && !simultaneous(gr, other)) {
                other->setState(GestureState::Failed);
            }
        }
        if (gr && gr->m_cancelsTouches)
            cancelPress();
    }

    // Whether `gr` may begin now: no other recogniser of the press is running without leave to
    // run together.
    bool mayBegin(GestureRecognizer *gr) const {
        for (const QPointer<GestureRecognizer> &other : m_inPlay)
            if (other && other != gr && isActive(other->m_state) && !simultaneous(gr, other))
                return false;
        return true;
    }

    // Recognisers that wait for `gr` to fail may go on.
    void failed(GestureRecognizer *gr) {
        for (const QPointer<GestureRecognizer> &other : snapshot())
            if (other && other != gr && other->m_pending != GestureState::Possible &&
                other->m_requiredToFail.contains(gr))
                other->setState(other->m_pending);
    }

    // After a change outside a press (a timer, a waiting recogniser let go), a finished recogniser
    // starts over at once.
    void settle(GestureRecognizer *gr) {
        if (!m_down && gr && isDone(gr->m_state))
            gr->reset();
    }

    bool inPlay(const GestureRecognizer *gr) const { return gr->m_inPlay; }

protected:
    bool eventFilter(QObject *obj, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (obj->isWidgetType())
                return mouse(static_cast<QWidget *>(obj), static_cast<QMouseEvent *>(e));
            return false;
        case QEvent::Hide:
            if (obj->isWidgetType() && m_byView.contains(static_cast<QWidget *>(obj)))
                for (GestureRecognizer *gr : on(static_cast<QWidget *>(obj)))
                    cancelAndReset(gr);
            return false;
        default:
            return false;
        }
    }

private:
    QList<QPointer<GestureRecognizer>> snapshot() const { return m_inPlay; }

    static bool simultaneous(GestureRecognizer *a, GestureRecognizer *b) {
        auto asks = [](GestureRecognizer *x, GestureRecognizer *y) {
            return x->m_delegate &&
                   x->m_delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(x, y);
        };
        return asks(a, b) || asks(b, a);
    }

    bool mouse(QWidget *w, QMouseEvent *e) {
        const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        const QPointF global = e->globalPosition();
        if (press) {
            if (e->button() != Qt::LeftButton)
                return false;
            if (m_down) {
                // Qt hands an ignored press on to the parents; only its first delivery counts.
                if (e->timestamp() == m_pressTimestamp && global == m_pressGlobal)
                    return false;
                // A press whose release never came to us (a popup took it) is over.
                abandonPress();
            }
            m_pressTimestamp = e->timestamp();
            m_pressGlobal = global;
            beginPress(w, global);
            return false;
        }
        if (!m_down || m_sendingCancel)
            return false;
        if (!m_receiver || !m_receiver->isVisible()) {
            // The widget under the press went away: whoever gets the pointer now carries on.
            m_receiver = w;
        } else if (w != m_receiver) {
            return false;
        }
        const bool release = e->type() == QEvent::MouseButtonRelease;
        if (release && e->button() != Qt::LeftButton)
            return false;
        if (release && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            // A release sent while the button is still down is somebody's cancel (a scroll view took
            // the drag): the press is no longer the recognisers'.
            abandonPress();
            return false;
        }
        for (const QPointer<GestureRecognizer> &gr : snapshot()) {
            if (!gr || !gr->m_inPlay)
                continue;
            gr->m_lastGlobal = global;
            if (gr->m_state == GestureState::Possible || isActive(gr->m_state)) {
                if (release)
                    gr->released(global);
                else
                    gr->moved(global);
            }
        }
        const bool swallow = m_cancelled;
        if (release)
            endPress();
        return swallow;
    }

    void beginPress(QWidget *hit, const QPointF &global) {
        m_down = true;
        m_cancelled = false;
        m_receiver = hit;
        QList<QPointer<GestureRecognizer>> chain;
        for (QWidget *v = hit; v; v = v->parentWidget()) {
            auto it = m_byView.constFind(v);
            if (it == m_byView.constEnd())
                continue;
            for (const QPointer<GestureRecognizer> &gr : *it)
                if (gr && gr->m_enabled && v->isVisible())
                    chain << gr;
        }
        // A recogniser waiting for another tap on a view this press missed gives up.
        for (const QPointer<GestureRecognizer> &gr : snapshot())
            if (gr && !chain.contains(gr))
                failAndReset(gr);
        Touch touch{hit, global};
        for (const QPointer<GestureRecognizer> &gr : chain) {
            if (!gr || gr->m_inPlay)
                continue;
            if (gr->yieldsToButtons() && hit != gr->m_view && insideButton(hit, gr->m_view))
                continue;
            if (gr->m_delegate && !gr->m_delegate->gestureRecognizerShouldReceiveTouch(gr, touch))
                continue;
            if (!gr)
                continue;
            gr->m_inPlay = true;
            m_inPlay << gr;
        }
        for (const QPointer<GestureRecognizer> &gr : snapshot()) {
            if (!gr || gr->m_state != GestureState::Possible)
                continue;
            gr->m_lastGlobal = global;
            gr->pressed(global);
        }
    }

    // A disabled button takes no tap: the tap is its parent's (a loading video's status button).
    static bool insideButton(QWidget *hit, QWidget *view) {
        for (QWidget *w = hit; w && w != view; w = w->parentWidget())
            if (qobject_cast<QAbstractButton *>(w) && w->isEnabled())
                return true;
        return false;
    }

    void endPress() {
        m_down = false;
        m_receiver = nullptr;
        m_cancelled = false;
        for (const QPointer<GestureRecognizer> &gr : snapshot())
            if (gr && isDone(gr->m_state))
                gr->reset();
    }

    void abandonPress() {
        for (const QPointer<GestureRecognizer> &gr : snapshot())
            if (gr)
                cancelAndReset(gr);
        endPress();
    }

    // The widget under the press gives it up to the recognisers: it gets a release far outside itself,
    // the same cancel the scroll views' press tracker sends, so a button does not click, a scroll view
    // ends its tap unhandled, and the rest of the press goes to the recognisers only.
    void cancelPress() {
        if (!m_down || m_cancelled)
            return;
        m_cancelled = true;
        QWidget *w = m_receiver;
        if (!w)
            return;
        const QPointF far(-1e6, -1e6);
        QMouseEvent cancel(QEvent::MouseButtonRelease, far, w->mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
        m_sendingCancel = true;
        QCoreApplication::sendEvent(w, &cancel);
        m_sendingCancel = false;
    }

    void cancelAndReset(GestureRecognizer *gr) {
        if (!gr)
            return;
        if (isActive(gr->m_state))
            gr->setState(GestureState::Cancelled);
        if (gr)
            gr->reset();
    }

    void failAndReset(GestureRecognizer *gr) {
        if (gr->m_state == GestureState::Possible && gr->m_inPlay)
            gr->setState(GestureState::Failed);
        gr->reset();
    }

    void viewGone(QWidget *view) {
        const auto list = m_byView.take(view);
        for (const QPointer<GestureRecognizer> &gr : list) {
            if (!gr)
                continue;
            cancelAndReset(gr);
            if (gr)
                gr->m_view = nullptr;
        }
    }

    friend class GestureRecognizer;
    QHash<QWidget *, QList<QPointer<GestureRecognizer>>> m_byView;
    QList<QPointer<GestureRecognizer>> m_inPlay;
    QPointer<QWidget> m_receiver;
    bool m_down = false;
    bool m_cancelled = false;
    bool m_sendingCancel = false;
    quint64 m_pressTimestamp = 0;
    QPointF m_pressGlobal;
};

QPointF Touch::locationInView(const QWidget *w) const {
    return w ? w->mapFromGlobal(globalPos) : globalPos;
}

GestureRecognizer::GestureRecognizer(QObject *parent) : QObject(parent) {}

GestureRecognizer::~GestureRecognizer() {
    GestureManager::instance().forget(this);
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        GestureManager::instance().cancelAndReset(this);
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer *other) {
    if (other && other != this && !m_requiredToFail.contains(other))
        m_requiredToFail << other;
}

QPointF GestureRecognizer::locationInView(const QWidget *w) const {
    return w ? w->mapFromGlobal(m_lastGlobal) : m_lastGlobal;
}

bool GestureRecognizer::isPressed() const {
    return GestureManager::instance().isDown() && m_inPlay;
}

bool GestureRecognizer::recognises(State s) const {
    return m_state == State::Possible && (s == State::Began || s == State::Ended);
}

void GestureRecognizer::setState(State s) {
    if (!m_inPlay && s != State::Cancelled)
        return;
    auto &manager = GestureManager::instance();
    if (recognises(s)) {
        recognise(s);
        return;
    }
    if (s == m_state && s != State::Changed)
        return;
    if (s == State::Cancelled && !isActive(m_state))
        s = State::Failed;
    if (isDone(m_state))
        return;
    m_state = s;
    m_pending = State::Possible;
    QPointer<GestureRecognizer> self(this);
    if (s != State::Failed)
        emit action(this);
    if (!self)
        return;
    if (s == State::Failed)
        manager.failed(this);
    if (self)
        manager.settle(this);
}

void GestureRecognizer::recognise(State s) {
    auto &manager = GestureManager::instance();
    // Held back while a recogniser this one requires to fail may still recognise.
    for (const QPointer<GestureRecognizer> &other : m_requiredToFail) {
        if (!other || !other->m_inPlay)
            continue;
        if (other->m_state == State::Possible) {
            m_pending = s;
            return;
        }
        if (other->m_state != State::Failed) {
            setState(State::Failed);
            return;
        }
    }
    m_pending = State::Possible;
    if ((m_delegate && !m_delegate->gestureRecognizerShouldBegin(this)) || !manager.mayBegin(this)) {
        setState(State::Failed);
        return;
    }
    m_state = s;
    QPointer<GestureRecognizer> self(this);
    manager.recognised(this);
    if (!self)
        return;
    emit action(this);
    if (self)
        manager.settle(this);
}

void GestureRecognizer::reset() {
    DelayedCalls::cancelAll(this);
    auto &manager = GestureManager::instance();
    manager.m_inPlay.removeAll(this);
    m_inPlay = false;
    m_state = State::Possible;
    m_pending = State::Possible;
    resetGesture();
}

void addGestureRecognizer(QWidget *view, GestureRecognizer *recognizer) {
    if (view && recognizer)
        GestureManager::instance().attach(view, recognizer);
}

void removeGestureRecognizer(QWidget *view, GestureRecognizer *recognizer) {
    if (view && recognizer)
        GestureManager::instance().detach(view, recognizer);
}

QList<GestureRecognizer *> gestureRecognizers(const QWidget *view) {
    return GestureManager::instance().on(view);
}

} // namespace ui
