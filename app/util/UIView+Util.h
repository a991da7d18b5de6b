#pragma once

#include <QRectF>
#include <QSizeF>
#include <QVariant>

class QWidget;
namespace ui {
class ViewController;
}

// Helpers on views.
namespace UIViewUtil {

// Clips the view to the rectangle with all four corners rounded by the radii.
void maskAllCornersWithRect(QWidget *v, const QRectF &rect, const QSizeF &radii);
QVariant userInfo(const QWidget *v);
void setUserInfo(QWidget *v, const QVariant &info);
// The controller whose view is `v` or holds it, nearest first; nullptr when none.
ui::ViewController *viewController(const QWidget *v);

} // namespace UIViewUtil
