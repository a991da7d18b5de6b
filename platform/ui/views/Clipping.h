#pragma once

#include <QtGlobal>

class QWidget;

namespace ui {

// The phone's clipsToBounds. Qt already clips every child widget to its parent's rectangle, so a view
// always clips to its bounds; with a corner radius the children are clipped to the rounded shape too
// (a mask that follows the view's size; its edge is not antialiased, so views that paint a picture
// round draw their own antialiased edge over it, as ImageView does). A radius of 0 takes the mask off.
void setClipsToBounds(QWidget *view, qreal cornerRadius = 0);
qreal clipCornerRadius(const QWidget *view);

} // namespace ui
