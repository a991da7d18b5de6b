#pragma once

#include "platform/ui/views/ImageView.h"

#include <QTimer>

// The picture inside the refresh indicator; it paints its image turned by an angle about its centre.
class RXRotatingImageView : public ui::ImageView {
    Q_OBJECT
public:
    using ui::ImageView::ImageView;
    qreal angle() const { return m_angle; } // radians
    void setAngle(qreal radians);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    qreal m_angle = 0;
};

// The spinning picture of the lists' pull-to-refresh header and footer: it turns with the pull
// distance and spins at one turn per 0.65 s while a refresh runs.
class RXCustomRefreshView : public ui::View {
    Q_OBJECT
public:
    static constexpr double kTurnSeconds = 0.65;

    explicit RXCustomRefreshView(const QRectF &frame, QWidget *parent = nullptr);

    RXRotatingImageView *rotationImageView() const { return m_rotationImageView; }
    void startRefreshAnimation();
    void stopRefreshAnimation();
    void animationAtView(RXRotatingImageView *view);
    void rotationWithContentOffset(qreal offsetY);
    bool isSpinning() const { return m_spin.isActive(); }

private:
    void spinStep();

    RXRotatingImageView *m_rotationImageView;
    QTimer m_spin;
    qreal m_restAngle = 0; // the turn last set from the scroll offset
    qreal m_spinFrom = 0;  // the turn shown when the spin started
    qint64 m_spinStartNs = 0;
};
