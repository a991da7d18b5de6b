#pragma once

#include "platform/ui/views/StepsDrawnAlone.h"

#include <QPainter>
#include <QWidget>

// A small turning mark that draws its steps alone, drawn with antialiasing so that what lies
// under its edges shows: a loading icon over a still picture, a shaking button.
class TurningMark : public QWidget {
public:
    explicit TurningMark(QWidget *parent) : QWidget(parent), steps(this, [this](QPainter &p) { draw(p); }) {}
    double degrees = 0;
    int draws = 0; // of its look, by Qt's repaint or for a step
    ui::StepsDrawnAlone steps;

    void turn() {
        degrees += 37;
        steps.step();
    }

protected:
    void paintEvent(QPaintEvent *event) override { steps.paint(event); }

private:
    void draw(QPainter &p) {
        ++draws;
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(degrees);
        p.fillRect(QRectF(-8, -2, 16, 4), QColor(255, 255, 255, 200));
    }
};
