/*
 * Clips a view to a rounded rectangle with a widget mask. The radius is kept as a dynamic property
 * on the view itself, so the one shared event filter holds no state per view and rebuilds the mask
 * from that property at each resize.
 */
#include "platform/ui/views/Clipping.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace ui {

namespace {

const char *const kClipRadiusProp = "_ui_clipRadius";

void applyMask(QWidget *w) {
    const qreal radius = clipCornerRadius(w);
    if (radius <= 0 || w->width() <= 0 || w->height() <= 0) {
        w->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), radius, radius);
    w->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

class MaskFollower : public QObject {
public:
    static MaskFollower &instance() {
        static auto *f = new MaskFollower;
        return *f;
    }

protected:
    bool eventFilter(QObject *obj, QEvent *e) override {
        if (e->type() == QEvent::Resize && obj->isWidgetType())
            applyMask(static_cast<QWidget *>(obj));
        return false;
    }
};

} // namespace

void setClipsToBounds(QWidget *view, qreal cornerRadius) {
    if (!view)
        return;
    // An invalid QVariant removes the dynamic property, so clipCornerRadius then reads 0 and
    // applyMask clears the mask.
    view->setProperty(kClipRadiusProp, cornerRadius > 0 ? QVariant(cornerRadius) : QVariant());
    view->removeEventFilter(&MaskFollower::instance());
    if (cornerRadius > 0)
        view->installEventFilter(&MaskFollower::instance());
    applyMask(view);
}

qreal clipCornerRadius(const QWidget *view) {
    return view ? view->property(kClipRadiusProp).toReal() : 0;
}

} // namespace ui
