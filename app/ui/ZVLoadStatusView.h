#pragma once

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"
#include "platform/ui/views/View.h"

#include <QList>
#include <QPixmap>
#include <functional>

namespace ui {
class ImageView;
class Label;
} // namespace ui

enum ZVLoadStatus {
    ZVLoadStatusLoading = 0,
    ZVLoadStatusFail = 1,
    ZVLoadStatusSuccess = 2,
    ZVLoadStatusEmpty = 3
};

// The overlay of a list screen: loading (animated frames and a text, and the load starts), failed (a
// picture and a text; a tap anywhere loads again), empty (a picture and a text) and success (hidden).
// Outside the failed state it lets taps through to the list beneath.
//
// While it shows the failure it also loads again by itself, in the screen content's rhythm of the
// connections' table (quick after a blip, every 10 s through a long outage), so a screen opened
// while the service was away fills once it is back, without a tap. A tap tries at once; an answer
// (success or empty) ends the run; the tries die with the overlay, so a closed screen asks for
// nothing more.
class ZVLoadStatusView : public ui::View {
    Q_OBJECT
public:
    explicit ZVLoadStatusView(const QRectF &frame, QWidget *parent = nullptr);

    ui::ImageView *stateImageView() const { return m_stateImageView; }
    ui::Label *statusLabel() const { return m_statusLabel; }
    QList<QPixmap> animationImages() const { return m_animationImages; }
    void setAnimationImages(const QList<QPixmap> &images) { m_animationImages = images; }
    QPixmap emptyImage() const { return m_emptyImage; }
    void setEmptyImage(const QPixmap &pm) { m_emptyImage = pm; }
    QPixmap failImage() const { return m_failImage; }
    void setFailImage(const QPixmap &pm) { m_failImage = pm; }
    QString emptyText() const { return m_emptyText; }
    void setEmptyText(const QString &t) { m_emptyText = t; }
    QString failText() const { return m_failText; }
    void setFailText(const QString &t) { m_failText = t; }
    QString loadingText() const { return m_loadingText; }
    void setLoadingText(const QString &t) { m_loadingText = t; }
    std::function<void()> loadHandler() const { return m_loadHandler; }
    void setLoadHandler(std::function<void()> h) { m_loadHandler = std::move(h); }

    int status() const { return m_status; }
    // The way back while failed: its next try is pending (isPending) at its spacing.
    const RetryRhythm &retryRhythm() const { return m_retry; }
    void setStatus(int status);
    void triggerLoading() { setStatus(ZVLoadStatusLoading); }
    void setStatusEmpty() { setStatus(ZVLoadStatusEmpty); }
    void setStatusFail() { setStatus(ZVLoadStatusFail); }
    void setStatusSuccess() { setStatus(ZVLoadStatusSuccess); }

    void statusLabelTapped();

protected:
    void layoutSubviews() override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void commonInit();
    void resetStatusComponent();
    void scheduleRetry();

    ui::ImageView *m_stateImageView = nullptr;
    ui::Label *m_statusLabel = nullptr;
    QList<QPixmap> m_animationImages;
    QPixmap m_emptyImage, m_failImage;
    QString m_emptyText, m_failText, m_loadingText;
    std::function<void()> m_loadHandler;
    int m_status = ZVLoadStatusSuccess;
    RetryRhythm m_retry{this, Connection::ScreenContent};
};

// Attaching the overlay to a host view.
namespace KQLoadStatus {

// Attaches the overlay once: a second call on the same host changes nothing, its block included.
void addLoadStatusViewWithLoadHandler(QWidget *host, std::function<void()> loadHandler);
// The overlay attached to the host, or nullptr. The host owns the overlay as its child; this
// reference does not keep it alive.
ZVLoadStatusView *statusView(const QWidget *host);
void setStatusView(QWidget *host, ZVLoadStatusView *view);

} // namespace KQLoadStatus
