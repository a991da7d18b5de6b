#pragma once

#include "platform/foundation/ManualClock.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>

// QTest stamps its mouse events on a count of its own. Passed as an event's delay, this keeps the
// count up with the program's clock (a manual one in tests), so that what judges a press by when
// it was made (the emulated keyboard) finds the time the test let pass since the last event.
inline int mouseDelayKeepingUp() {
    static qint64 lastNs = 0;
    const qint64 now = Clock::monotonicNs();
    const qint64 passed = std::max<qint64>(0, now - lastNs); // a new clock starts from nothing
    lastNs = now;
    return int(std::clamp<qint64>((passed + 999'999) / 1'000'000, 1, 600'000));
}

// A finger on a shown widget tree, sending mouse events the way Qt does: the press goes to the
// deepest widget under it, and the moves and the release follow that widget. Each step moves the
// manual clock by `step` seconds so that speeds come out as in real use.
class Finger {
public:
    Finger(QWidget *root, ManualClock *clock, double step = 0.016)
        : m_root(root), m_clock(clock), m_step(step) {}

    void press(QPointF at) {
        const QPoint p = at.toPoint();
        QWidget *target = m_root->childAt(p);
        m_target = target ? target : m_root;
        QTest::mousePress(m_target, Qt::LeftButton, {}, local(p), mouseDelayKeepingUp());
    }
    void moveTo(QPointF at) {
        if (m_clock)
            m_clock->advance(m_step);
        QTest::mouseMove(receiver(), local(at.toPoint()), mouseDelayKeepingUp());
    }
    // Moves in `steps` equal steps.
    void moveBy(QPointF from, QPointF delta, int steps) {
        for (int i = 1; i <= steps; ++i)
            moveTo(from + delta * (qreal(i) / steps));
    }
    void release(QPointF at) {
        QTest::mouseRelease(receiver(), Qt::LeftButton, {}, local(at.toPoint()), mouseDelayKeepingUp());
    }

    // Press, move by `delta` in `steps` steps, release where it ended.
    void drag(QPointF from, QPointF delta, int steps = 10) {
        press(from);
        moveBy(from, delta, steps);
        release(from + delta);
    }
    // A drag that stops before the finger lifts: no flick, what was dragged rests where it was put.
    void dragAndHold(QPointF from, QPointF delta, int steps = 10) {
        press(from);
        moveBy(from, delta, steps);
        for (int i = 0; i < 5; ++i)
            moveTo(from + delta);
        release(from + delta);
    }
    void tap(QPointF at) {
        press(at);
        release(at);
    }

private:
    QWidget *receiver() const { return m_target ? m_target.data() : m_root; }
    QPoint local(QPoint rootPos) const { return receiver()->mapFrom(m_root, rootPos); }

    QWidget *m_root;
    ManualClock *m_clock;
    double m_step;
    QPointer<QWidget> m_target;
};
