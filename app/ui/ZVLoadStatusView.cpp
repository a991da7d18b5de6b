/*
 * Shows a screen's load state over its content and starts the loads itself. Every change passes
 * through setStatus: entering the loading state calls the load handler, and whoever receives the
 * answer reports it with a further setStatus call. A failure opens two ways back to loading, a tap
 * and a timed retry, and both check that the failure is still showing. The overlay is a child of
 * its host, which also refers to it through a dynamic property, so it can be found from the host
 * alone.
 */
#include "app/ui/ZVLoadStatusView.h"

#include "app/AppResources.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

#include <QMouseEvent>
#include <QPointer>

ZVLoadStatusView::ZVLoadStatusView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    commonInit();
}

void ZVLoadStatusView::commonInit() {
    setBackgroundColor(Qt::transparent);
    m_statusLabel = new ui::Label(this);
    m_statusLabel->setTextColor(QColor(153, 153, 153));
    m_statusLabel->setPixelFont(16);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setBackgroundColor(Qt::transparent);
    m_statusLabel->setNumberOfLines(0);
    m_stateImageView = new ui::ImageView(this);
    m_stateImageView->setBackgroundColor(Qt::transparent);
    // Both child views must exist by now, since setStatus resets them and lays them out. Starting
    // in success keeps a new overlay hidden.
    setStatus(ZVLoadStatusSuccess);
}

// Clears what the previous state showed, still picture and frames alike, so each state then shows
// only the parts it has content for.
void ZVLoadStatusView::resetStatusComponent() {
    m_statusLabel->hide();
    m_stateImageView->hide();
    m_stateImageView->setImage({});
    m_stateImageView->stopAnimating();
    m_stateImageView->setAnimationImages({});
}

void ZVLoadStatusView::setStatus(int status) {
    m_status = status;
    // A view without a parent would become a desktop window if shown; it shows when it is added.
    if (status != ZVLoadStatusSuccess && parentWidget())
        show();
    // Off for every state first; the failed case alone turns it on again.
    ui::setUserInteractionEnabled(this, false);
    switch (status) {
    case ZVLoadStatusLoading:
        m_retry.cancel(); // the load starts now; the run goes on counting until an answer
        resetStatusComponent();
        if (!m_animationImages.isEmpty()) {
            m_stateImageView->setAnimationImages(m_animationImages);
            // Whole seconds, as the frames' count divided by 5: six frames make one second a turn.
            m_stateImageView->setAnimationDuration(double(m_animationImages.size() / 5));
            m_stateImageView->show();
            m_stateImageView->startAnimating();
        }
        if (!m_loadingText.isEmpty()) {
            m_statusLabel->setText(m_loadingText);
            m_statusLabel->show();
        }
        // Views added to the host after the overlay would otherwise cover it.
        raise();
        break;
    case ZVLoadStatusFail:
        resetStatusComponent();
        // Needed for the tap that loads again, as taps pass through while interaction is off.
        ui::setUserInteractionEnabled(this, true);
        if (!m_failImage.isNull()) {
            m_stateImageView->setImage(m_failImage);
            m_stateImageView->show();
        }
        if (!m_failText.isEmpty()) {
            m_statusLabel->setText(m_failText);
            m_statusLabel->show();
        }
        raise();
        scheduleRetry();
        break;
    case ZVLoadStatusSuccess:
        // Ends the run of retries, so a later failure starts a new one.
        m_retry.succeeded();
        resetStatusComponent();
        hide();
        break;
    case ZVLoadStatusEmpty:
        m_retry.succeeded();
        resetStatusComponent();
        if (!m_emptyImage.isNull()) {
            m_stateImageView->setImage(m_emptyImage);
            m_stateImageView->show();
        }
        if (!m_emptyText.isEmpty()) {
            m_statusLabel->setText(m_emptyText);
            m_statusLabel->show();
        }
        break;
    default:
        break;
    }
    // The texts and pictures have just changed size or visibility, so the frames are worked out
    // again before the handler below can take over.
    setNeedsLayout();
    layoutIfNeeded();
    // The load starts last, inside this call, once the overlay shows the loading state.
    if (status == ZVLoadStatusLoading && m_loadHandler) {
        // The copy keeps the callable alive if the handler sets another one while it runs. A
        // handler that fails or succeeds at once calls setStatus from within this call; as nothing
        // follows here, its state stands.
        auto handler = m_loadHandler;
        handler();
    }
}

void ZVLoadStatusView::scheduleRetry() {
    // Failed again while a try is already pending (a screen telling its failure twice) keeps
    // that try at its time.
    if (!m_loadHandler || m_retry.isPending())
        return;
    // The failure is counted before the next try is scheduled, so that the wait takes it into
    // account.
    m_retry.failed();
    m_retry.schedule([this] {
        // The state may have changed during the wait, for instance by a load the screen started,
        // and then there is nothing to retry.
        if (m_status == ZVLoadStatusFail)
            setStatus(ZVLoadStatusLoading);
    });
}

void ZVLoadStatusView::statusLabelTapped() {
    if (m_status == ZVLoadStatusFail)
        setStatus(ZVLoadStatusLoading);
}

void ZVLoadStatusView::mousePressEvent(QMouseEvent *e) {
    // Accepting the press makes this widget the mouse grabber, so the matching release comes here,
    // and keeps the press from going on to the parent.
    e->accept();
}

void ZVLoadStatusView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    // A finger dragged off the overlay before lifting cancels the tap.
    if (rect().contains(e->position().toPoint()))
        statusLabelTapped();
}

void ZVLoadStatusView::layoutSubviews() {
    const QPointF c = bounds().center();
    const qreal screenWidth = ui::Screen::mainScreen().bounds().width();
    // Leaves 10 points on each side of the screen: at a width of 375 the text wraps within 355.
    // The two lines below cap the result, because the fitted size may exceed what was offered.
    QSizeF labelSize = m_statusLabel->sizeThatFits(QSizeF(screenWidth - 20, 200));
    labelSize.setWidth(std::min(labelSize.width(), screenWidth - 20));
    labelSize.setHeight(std::min<qreal>(labelSize.height(), 200));
    QRectF label(QPointF(0, 0), labelSize);
    label.moveCenter(c);
    QRectF image(QPointF(0, 0), m_stateImageView->sizeThatFits({}));
    image.moveCenter(c);
    // When both show, the picture moves up 30 and the text hangs from its lower edge. With the
    // centre at y = 200 and a picture 60 high, the picture spans 140 to 200 and the text starts at
    // 200. One shown alone stays centred. isHidden is used because it tells the child's own flag,
    // even while the overlay itself is not on screen.
    if (!m_statusLabel->isHidden() && !m_stateImageView->isHidden()) {
        image.moveCenter(c - QPointF(0, 30));
        label.moveTop(image.bottom());
    }
    ui::setFrame(m_statusLabel, label);
    ui::setFrame(m_stateImageView, image);
}

namespace KQLoadStatus {

namespace {
const char *const kStatusViewProp = "_kq_statusView";
}

ZVLoadStatusView *statusView(const QWidget *host) {
    if (!host)
        return nullptr;
    // A host without the property yields an empty pointer, and so does one whose overlay was
    // deleted; the cast then gives nullptr.
    return qobject_cast<ZVLoadStatusView *>(host->property(kStatusViewProp).value<QPointer<QObject>>());
}

void setStatusView(QWidget *host, ZVLoadStatusView *view) {
    if (host)
        host->setProperty(kStatusViewProp, QVariant::fromValue(QPointer<QObject>(view)));
}

void addLoadStatusViewWithLoadHandler(QWidget *host, std::function<void()> loadHandler) {
    if (!host || statusView(host))
        return;
    initAppResources();
    auto *overlay = new ZVLoadStatusView(ui::bounds(host), host);
    overlay->setLoadHandler(std::move(loadHandler));
    overlay->setFailImage(ui::imageNamed(QStringLiteral("network")));
    overlay->setEmptyImage(ui::imageNamed(QStringLiteral("my_blank")));
    overlay->setFailText(QStringLiteral("加载失败...") + QLatin1Char('\n') +
                         QStringLiteral("请点击屏幕，重新加载"));
    overlay->setEmptyText(QStringLiteral("暂无内容"));
    overlay->setLoadingText(QStringLiteral("正在加载中..."));
    QList<QPixmap> frames;
    // The number is padded to two digits, giving loading_01 to loading_06.
    for (int i = 1; i <= 6; ++i)
        frames << ui::imageNamed(QStringLiteral("loading_%1").arg(i, 2, 10, QLatin1Char('0')));
    overlay->setAnimationImages(frames);
    // The host's own ground, so that the overlay hides the list beneath it. A plain widget has no
    // backgroundColor and gives its palette's window colour.
    const QColor hostColor = qobject_cast<ui::View *>(host) ? static_cast<ui::View *>(host)->backgroundColor()
                                                            : host->palette().color(QPalette::Window);
    overlay->setBackgroundColor(hostColor);
    // The overlay stays hidden (success) until the screen starts loading.
    ui::setAutoresizingMask(overlay, ui::FlexibleWidth | ui::FlexibleHeight);
    overlay->raise();
    setStatusView(host, overlay);
}

} // namespace KQLoadStatus
