/*
 * Queues messages and flies them one by one from right to left across randomly chosen rows. While
 * running, a repeating tick calls postView, which takes at most one message and posts it only if
 * the drawn row is free. A tag property on each flying pill marks its row as taken until the
 * flight ends.
 */
#include "interaction/keyboard/KSBarrageView.h"

#include "interaction/keyboard/KSBarrageItemView.h"

#include "app/im/RCRichMessage.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"

#include <QPointer>
#include <QRandomGenerator>

#include <cmath>

namespace {
const QString kTick = QStringLiteral("postView");
const char *const kRowTag = "barrageRowTag";
} // namespace

KSBarrageView::KSBarrageView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    m_random = [] { return QRandomGenerator::global()->generate(); };
}

KSBarrageView::~KSBarrageView() {
    stop();
}

void KSBarrageView::shotMessage(const QString &content) {
    m_dataArray.append(content);
    // When the queue is over its limit the oldest waiting messages are dropped, so the newest ones
    // survive.
    while (m_dataArray.size() > kMaxQueued)
        m_dataArray.removeFirst();
}

void KSBarrageView::shotMessage(const RCRichMessage &message) {
    shotMessage(message.content());
}

void KSBarrageView::start() {
    // Starting with an empty queue does nothing, so a message has to be queued first. Once
    // running, the tick goes on even when the queue runs dry.
    if (m_dataArray.isEmpty() || m_running)
        return;
    m_running = true;
    DelayedCalls::onMain(this, [this] {
        // stop may have been called before this deferred call runs.
        if (m_running)
            scheduleTick();
    });
}

void KSBarrageView::stop() {
    m_running = false;
    DelayedCalls::cancel(this, kTick);
}

void KSBarrageView::scheduleTick() {
    DelayedCalls::after(
        this, kTickSeconds,
        [this] {
            if (!m_running)
                return;
            postView();
            // Each tick arms the next one under the same name, which lets stop cancel whichever is
            // pending.
            scheduleTick();
        },
        kTick);
}

QWidget *KSBarrageView::itemInRow(int row) const {
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->property(kRowTag).toInt() == kItemTagBase + row)
            return w;
    }
    return nullptr;
}

void KSBarrageView::postView() {
    if (m_dataArray.isEmpty())
        return;
    // A view lower than one row has no row to post in.
    const int rows = int(std::floor(bounds().height() / kRowHeight));
    if (rows <= 0)
        return;
    const int row = int(m_random() % quint32(rows));
    // The message has not been taken yet, so on a busy row it stays at the head of the queue for a
    // later tick.
    if (itemInRow(row))
        return;
    const qreal screenW = ui::Screen::mainScreen().bounds().width();
    auto *item = new KSBarrageItemView(QRectF(screenW, row * kRowHeight, 10, 30), this);
    // The font is set before the text because the pill is measured when its text arrives.
    item->KSBarrageItemViewsetDanmuFont(m_font);
    item->KSBarrageItemViewsetDanmuAlpha(m_alpha);
    item->setAvatarWithImage(QPixmap(), m_dataArray.takeFirst());
    item->setProperty(kRowTag, kItemTagBase + row);
    item->show();
    const qreal width = ui::frame(item).width();
    // The pill travels the screen width plus its own width at 100 to 109 points a second: 90 wide
    // on a 375-point screen, it covers 465 points in 4.65 seconds at the slowest.
    const double seconds = (width + screenW) / double(100 + m_random() % 10);
    QRectF end = ui::frame(item);
    end.moveLeft(-width);
    ui::AnimationOptions options;
    options.curve = ui::Curve::Linear;
    QPointer<KSBarrageItemView> guard(item);
    ui::Animator::animate(
        seconds, {ui::Change::frameTo(item, end)},
        [guard](bool) {
            if (!guard)
                return;
            // The row is free as soon as the flight ends.
            guard->setProperty(kRowTag, QVariant());
            // deleteLater leaves the pill among the children until the event loop runs, so
            // itemInRow would still find it if its tag were not cleared first.
            guard->hide();
            guard->deleteLater();
        },
        options);
}
