#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

namespace ui {

// A rotated or scaled view. Widgets cannot be transformed, so while a transform other than the
// identity is set, a picture of the live widget painted with the transform (about the widget's
// centre, as on the phone) stands in its place and the live widget is hidden. Back at the identity the
// picture goes and the live widget shows again.
void setTransform(QWidget *w, const QTransform &t);
QTransform transform(const QWidget *w);

// The picture shown in place of `w`, or nullptr when none is shown.
QWidget *snapshotOf(const QWidget *w);

class SnapshotView : public QWidget {
    Q_OBJECT
public:
    SnapshotView(QWidget *live, QWidget *parent);
    void setTransform(const QTransform &t);
    QTransform transform() const { return m_transform; }
    QWidget *live() const { return m_live; }
    void refresh(); // takes a new picture of the live widget

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPointer<QWidget> m_live;
    QPixmap m_picture;
    QRect m_liveGeometry;
    QTransform m_transform;
};

namespace detail {
void applyPresentationTransform(QWidget *w, const QTransform &t);
QTransform presentationTransform(const QWidget *w);
} // namespace detail

} // namespace ui
