/*
 * Reads and changes a widget's geometry through ui::frame and ui::setFrame, storing nothing
 * itself. The setters hand a small edit to one helper that reads the frame, alters it and writes
 * it back. The screen sums climb the parent chain from the view and stop before the window, whose
 * own position is therefore not counted. One pair adds plain positions; the other also subtracts
 * scroll offsets, and screenFrame joins it with the view's size.
 */
#include "app/util/UIView+JXExtension.h"

#include "platform/ui/views/View.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>

namespace JXExtension {

namespace {
// The edit works on a local copy, and the frame is written once, after the edit returns.
void change(QWidget *v, const std::function<void(QRectF &)> &edit) {
    QRectF f = ui::frame(v);
    edit(f);
    ui::setFrame(v, f);
}
} // namespace

qreal left(const QWidget *v) {
    return ui::frame(v).x();
}
void setLeft(QWidget *v, qreal x) {
    change(v, [x](QRectF &f) { f.moveLeft(x); });
}
qreal top(const QWidget *v) {
    return ui::frame(v).y();
}
void setTop(QWidget *v, qreal y) {
    change(v, [y](QRectF &f) { f.moveTop(y); });
}
qreal right(const QWidget *v) {
    return ui::frame(v).right();
}
void setRight(QWidget *v, qreal r) {
    // QRectF's right is x + width, without QRect's off-by-one: a frame at x 10, 100 wide, given r
    // = 200 lands at x 100.
    change(v, [r](QRectF &f) { f.moveRight(r); });
}
qreal bottom(const QWidget *v) {
    return ui::frame(v).bottom();
}
void setBottom(QWidget *v, qreal b) {
    change(v, [b](QRectF &f) { f.moveBottom(b); });
}
qreal centerX(const QWidget *v) {
    return ui::frame(v).center().x();
}
void setCenterX(QWidget *v, qreal x) {
    // moveCenter sets both coordinates, so the present y is passed back in to keep it.
    change(v, [x](QRectF &f) { f.moveCenter(QPointF(x, f.center().y())); });
}
qreal centerY(const QWidget *v) {
    return ui::frame(v).center().y();
}
void setCenterY(QWidget *v, qreal y) {
    change(v, [y](QRectF &f) { f.moveCenter(QPointF(f.center().x(), y)); });
}
qreal width(const QWidget *v) {
    return ui::frame(v).width();
}
void setWidth(QWidget *v, qreal w) {
    // Holds the left edge, so it is the right edge that moves.
    change(v, [w](QRectF &f) { f.setWidth(w); });
}
qreal height(const QWidget *v) {
    return ui::frame(v).height();
}
void setHeight(QWidget *v, qreal h) {
    change(v, [h](QRectF &f) { f.setHeight(h); });
}
QPointF origin(const QWidget *v) {
    return ui::frame(v).topLeft();
}
void setOrigin(QWidget *v, const QPointF &p) {
    change(v, [p](QRectF &f) { f.moveTopLeft(p); });
}
QSizeF size(const QWidget *v) {
    return ui::frame(v).size();
}
void setSize(QWidget *v, const QSizeF &s) {
    change(v, [s](QRectF &f) { f.setSize(s); });
}

qreal ttScreenX(const QWidget *v) {
    qreal x = 0;
    // A view at left 10 in a parent at left 20, itself directly in the window, gives 30; null or a
    // window gives 0.
    for (const QWidget *w = v; w && !w->isWindow(); w = w->parentWidget())
        x += left(w);
    return x;
}

qreal ttScreenY(const QWidget *v) {
    qreal y = 0;
    for (const QWidget *w = v; w && !w->isWindow(); w = w->parentWidget())
        y += top(w);
    return y;
}

namespace {
// A scroll area's content offset; the content of a QScrollArea already moves as a widget, so only
// areas that draw their content themselves count.
QPointF contentOffset(const QWidget *w) {
    auto *area = qobject_cast<const QAbstractScrollArea *>(w);
    if (!area || qobject_cast<const QScrollArea *>(w))
        return {};
    return QPointF(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}
} // namespace

qreal screenViewX(const QWidget *v) {
    qreal x = 0;
    // A view at left 30 in the viewport (left 0) of a self-drawing area at left 10, scrolled by
    // 25, gives 30 + 0 + 10 - 25 = 15.
    for (const QWidget *w = v; w && !w->isWindow(); w = w->parentWidget())
        x += left(w) - contentOffset(w).x();
    return x;
}

qreal screenViewY(const QWidget *v) {
    qreal y = 0;
    for (const QWidget *w = v; w && !w->isWindow(); w = w->parentWidget())
        y += top(w) - contentOffset(w).y();
    return y;
}

QRectF screenFrame(const QWidget *v) {
    return QRectF(screenViewX(v), screenViewY(v), width(v), height(v));
}

QWidget *findFirstResponder(QWidget *v) {
    return ui::findFirstResponder(v);
}

} // namespace JXExtension
