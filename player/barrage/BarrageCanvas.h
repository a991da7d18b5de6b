#pragma once

#include "platform/ui/views/StepsDrawnAlone.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <memory>

class BarrageSpriteView;

// The transparent view over the video that holds the comments. It fills its superview less
// `margin` and paints every sprite view itself, in one pass, in the order of its sprite views
// (back-most first). It moves on its own (ui::StepsDrawnAlone): over a video its steps are drawn
// with the video's pictures, in their place between what lies under and over it. While `masked`
// (the default) it takes no touch at all; unmasked, a touch goes to the first sprite view that
// takes it and otherwise on to whatever lies beneath.
class BarrageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BarrageCanvas(QWidget *parent = nullptr);
    ~BarrageCanvas() override;

    QMarginsF margin() const { return m_margin; }
    void setMargin(const QMarginsF &margin);
    bool isMasked() const { return m_masked; }
    void setMasked(bool masked);

    void layoutSubviews();
    QRectF bounds() const { return QRectF(0, 0, width(), height()); }

    const QList<std::shared_ptr<BarrageSpriteView>> &spriteViews() const { return m_views; }
    void insertSpriteView(const std::shared_ptr<BarrageSpriteView> &view, qsizetype index);
    void removeSpriteView(const std::shared_ptr<BarrageSpriteView> &view);
    void removeAllSpriteViews();

    // The sprite view a touch at `point` (canvas coordinates) belongs to; none when masked.
    BarrageSpriteView *hitTest(const QPointF &point) const;

    void paintSprites(QPainter &painter, qreal devicePixelRatio) const;
    // The comments changed within `area` (the canvas's coordinates): a step of the canvas.
    void spritesChanged(const QRect &area);
    qint64 stepsDrawnAlone() const { return m_steps.stepsDrawnAlone(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void didMoveToSuperview();
    void setNeedsLayout();
    QWidget *widgetBeneath(const QPointF &point);
    void forward(QMouseEvent *event);

    QMarginsF m_margin;
    bool m_masked = true;
    bool m_layoutPosted = false;
    QPointer<QWidget> m_watchedParent;
    QList<std::shared_ptr<BarrageSpriteView>> m_views;
    std::weak_ptr<BarrageSpriteView> m_pressedView;
    QPointer<QWidget> m_forwardTarget;
    ui::StepsDrawnAlone m_steps;
};
