#pragma once

#include "platform/ui/views/StepWorker.h"
#include "platform/ui/views/StepsDrawnAlone.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

// A mark whose looks follow the time alone (a loading icon's turn): 12 phases a turn, a frame of
// the movers' clock apart, each named, and their clock for steps put off the main thread. Its
// looks are of a set the test may change under it (a look never drawn).
class PhasedMark : public QWidget {
public:
    explicit PhasedMark(QWidget *parent) : QWidget(parent), steps(this, [this](QPainter &p) { draw(p); }) {
        since.start();
        steps.nameLooks([this] { return ui::StepsDrawnAlone::LookKey{set->load(), phase}; });
        steps.lookOverTime([this] {
            return [since = since, set = set,
                    shown = phase]() mutable -> std::optional<ui::StepsDrawnAlone::LookKey> {
                const int now = phaseAt(since.elapsed());
                if (now == shown)
                    return std::nullopt;
                shown = now;
                return ui::StepsDrawnAlone::LookKey{set->load(), now};
            };
        });
    }
    static int phaseAt(qint64 ms) { return int(ms / ui::StepWorker::kFrameMs % 12); }
    // Its step on the movers' clock.
    void step() {
        ++mainSteps;
        const int now = phaseAt(since.elapsed());
        if (now == phase)
            return;
        phase = now;
        steps.step();
    }

    int phase = 0;
    int mainSteps = 0;
    std::shared_ptr<std::atomic<qint64>> set = std::make_shared<std::atomic<qint64>>(0);
    QElapsedTimer since;
    ui::StepsDrawnAlone steps;

protected:
    void paintEvent(QPaintEvent *event) override { steps.paint(event); }

private:
    void draw(QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(phase * 30 + set->load() * 15);
        p.fillRect(QRectF(-8, -2, 16, 4), QColor(255, 255, 255, 200));
    }
};
