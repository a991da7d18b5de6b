#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;

// Geometry of a view in points. Each setter changes only the named quantity and keeps the others.
// Kept as the app's geometry helpers though no screen calls them today (screens use ui::frame).
namespace JXExtension {

qreal left(const QWidget *v);
void setLeft(QWidget *v, qreal x);
qreal top(const QWidget *v);
void setTop(QWidget *v, qreal y);
qreal right(const QWidget *v);
void setRight(QWidget *v, qreal right); // moves the view; the width stays
qreal bottom(const QWidget *v);
void setBottom(QWidget *v, qreal bottom);
qreal centerX(const QWidget *v);
void setCenterX(QWidget *v, qreal x);
qreal centerY(const QWidget *v);
void setCenterY(QWidget *v, qreal y);
qreal width(const QWidget *v);
void setWidth(QWidget *v, qreal w);
qreal height(const QWidget *v);
void setHeight(QWidget *v, qreal h);
QPointF origin(const QWidget *v);
void setOrigin(QWidget *v, const QPointF &p);
QSizeF size(const QWidget *v);
void setSize(QWidget *v, const QSizeF &s);

// Sums of left (top) over the view and all its superviews.
qreal ttScreenX(const QWidget *v);
qreal ttScreenY(const QWidget *v);
// Where the view is on the screen, scrolled content taken into account.
qreal screenViewX(const QWidget *v);
qreal screenViewY(const QWidget *v);
QRectF screenFrame(const QWidget *v);

// The text input at or below `v` that has the focus, depth first; nullptr when none.
QWidget *findFirstResponder(QWidget *v);

} // namespace JXExtension
