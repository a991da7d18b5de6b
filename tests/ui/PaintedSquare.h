#pragma once

#include <QPainter>
#include <QWidget>

// A square of one colour that counts its paints: a button over the video, a still picture
// under a status.
class PaintedSquare : public QWidget {
public:
    using QWidget::QWidget;
    QColor colour = Qt::red;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};
