/*
 * Shows a widget turned or scaled by hiding it and painting a picture of it in a sibling.
 * setTransform records the wanted transform as a property of the widget, and
 * applyPresentationTransform makes, updates or removes the SnapshotView, which is found again
 * through a second property. The picture is taken on construction and on refresh; a new transform
 * only repaints it.
 */
#include "platform/ui/views/Snapshot.h"

#include "platform/ui/views/View.h"

#include <QPainter>

namespace ui {

namespace {
const char *const kTransformProp = "_ui_transform";
const char *const kSnapshotProp = "_ui_snapshot";
const char *const kAnimatingProp = "_ui_animating";

SnapshotView *snapshotView(const QWidget *w) {
    return w ? qobject_cast<SnapshotView *>(w->property(kSnapshotProp).value<QObject *>()) : nullptr;
}
} // namespace

QTransform transform(const QWidget *w) {
    const QVariant v = w ? w->property(kTransformProp) : QVariant();
    return v.isValid() ? v.value<QTransform>() : QTransform();
}

void setTransform(QWidget *w, const QTransform &t) {
    if (!w)
        return;
    // An invalid QVariant removes the property, and transform() reads a missing one as the
    // identity.
    w->setProperty(kTransformProp, t.isIdentity() ? QVariant() : QVariant(t));
    // While this property is non-zero the wanted transform is only recorded, so
    // presentationTransform may differ from transform().
    if (!w->property(kAnimatingProp).toInt())
        detail::applyPresentationTransform(w, t);
}

QWidget *snapshotOf(const QWidget *w) {
    return snapshotView(w);
}

SnapshotView::SnapshotView(QWidget *live, QWidget *parent) : QWidget(parent), m_live(live) {
    // The picture widget spans the whole parent and would otherwise take mouse events meant for
    // the siblings under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void SnapshotView::refresh() {
    if (!m_live)
        return;
    m_liveGeometry = m_live->geometry();
    // Drawn onto a clear picture, without a window background the view does not fill itself:
    // grab() left the corners of a rounded view black.
    const qreal dpr = m_live->devicePixelRatioF();
    QPixmap picture(m_live->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (m_live->autoFillBackground())
        flags |= QWidget::DrawWindowBackground;
    m_live->render(&picture, QPoint(), QRegion(), flags);
    m_picture = picture;
    // As large as the parent, so that parts turned or scaled beyond the live widget's own
    // rectangle still get painted.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    update();
}

void SnapshotView::setTransform(const QTransform &t) {
    m_transform = t;
    if (m_live && m_live->geometry() != m_liveGeometry) {
        m_liveGeometry = m_live->geometry();
    }
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    update();
}

void SnapshotView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // The phone turns and scales a view about its centre.
    const QPointF c = QRectF(m_liveGeometry).center();
    QTransform about;
    about.translate(c.x(), c.y());
    // Qt applies the left factor first: the transform acts about the origin, then the result moves
    // to the centre. For a 100 x 40 widget at (10, 20), scaled by 2, the corner (-50, -20) becomes
    // (-100, -40) and lands at (-40, 0).
    p.setTransform(m_transform * about);
    p.drawPixmap(QRectF(-m_liveGeometry.width() / 2.0, -m_liveGeometry.height() / 2.0, m_liveGeometry.width(),
                        m_liveGeometry.height()),
                 m_picture, QRectF(m_picture.rect()));
}

namespace detail {

void applyPresentationTransform(QWidget *w, const QTransform &t) {
    if (!w)
        return;
    SnapshotView *snap = snapshotView(w);
    if (t.isIdentity()) {
        if (snap) {
            // Cleared first, so that a transform set before the deferred deletion runs makes a new
            // picture.
            w->setProperty(kSnapshotProp, QVariant());
            snap->deleteLater();
            snap->hide();
            // Set only when the code below did the hiding; a widget that was not visible by then
            // is not shown here.
            if (w->property("_ui_hiddenForSnapshot").toBool()) {
                w->setProperty("_ui_hiddenForSnapshot", QVariant());
                w->show();
            }
        }
        return;
    }
    if (!snap) {
        if (!w->parentWidget())
            return;
        snap = new SnapshotView(w, w->parentWidget());
        w->setProperty(kSnapshotProp, QVariant::fromValue<QObject *>(snap));
        // The picture is a child of the parent, not of w, so it would outlive w without this.
        QObject::connect(w, &QObject::destroyed, snap, &QObject::deleteLater);
        snap->show();
        snap->raise();
        if (w->isVisible()) {
            w->setProperty("_ui_hiddenForSnapshot", true);
            w->hide();
        }
    }
    snap->setTransform(t);
}

QTransform presentationTransform(const QWidget *w) {
    if (SnapshotView *snap = snapshotView(w))
        return snap->transform();
    return QTransform();
}

} // namespace detail

} // namespace ui
