/*
 * Small widget helpers: a rounded clip mask, one value kept on the widget as a dynamic property,
 * and a controller lookup left to ui::ViewController.
 */
#include "app/util/UIView+Util.h"

#include "platform/ui/controllers/ViewController.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace UIViewUtil {

namespace {
const char *const kUserInfoProp = "_ui_userInfo";
}

void maskAllCornersWithRect(QWidget *v, const QRectF &rect, const QSizeF &radii) {
    if (!v)
        return;
    QPainterPath path;
    path.addRoundedRect(rect, radii.width(), radii.height());
    // QRegion takes whole coordinates, so the curve is flattened and rounded; the mask does not
    // follow a later resize.
    v->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QVariant userInfo(const QWidget *v) {
    return v ? v->property(kUserInfoProp) : QVariant();
}

void setUserInfo(QWidget *v, const QVariant &info) {
    if (v)
        v->setProperty(kUserInfoProp, info);
}

ui::ViewController *viewController(const QWidget *v) {
    return ui::ViewController::owning(v);
}

} // namespace UIViewUtil
