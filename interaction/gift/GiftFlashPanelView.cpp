/*
 * Hands queued gift messages to two reusable flash views. Adding a message only stores it; a call
 * to checkFlahMessage takes one from the front and starts it on a free lane. Each finished flash
 * calls checkFlahMessage again, so a started queue keeps moving without further calls from
 * outside. The panel itself is visible only from the start of a flash until neither lane is
 * playing.
 */
#include "interaction/gift/GiftFlashPanelView.h"

#include "app/im/RCRichMessage.h"
#include "app/im/RichMessageExtra.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/GiftModel.h"
#include "app/net/GiftSenderModel.h"
#include "interaction/gift/GiftFlashView.h"
#include "platform/image/ImageLoader.h"
#include "player/RoomScreenState.h"

#include <algorithm>

namespace {

// A missing message or extra gives null here, so callers need to test only the result.
std::shared_ptr<ZVRichMessageGiftAction> actionOf(const GiftFlashPanelView::Message &message) {
    const auto extra = message ? message->messageExtra() : nullptr;
    return extra ? extra->giftAction() : nullptr;
}

bool roomIsSmall() {
    return RoomScreenState::shared().isSmall();
}

} // namespace

GiftFlashPanelView::GiftFlashPanelView(QWidget *parent) : ui::View(parent) {
    initializeThePanel();
}

GiftFlashPanelView::GiftFlashPanelView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    initializeThePanel();
}

void GiftFlashPanelView::initializeThePanel() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown only while a flash plays: in landscape the panel lies over the video, and an idle
    // panel there, though it shows nothing, would send each of its pictures through Qt's repaint.
    setHidden(true);
    m_leftGiftFlash = new GiftFlashView(this);
    ui::setFrame(m_leftGiftFlash, QRectF(0, 0, GiftFlashView::kWidth, GiftFlashView::kHeight));
    // Only the y of each lane lasts, 0 and 85: a flash sets its own x on every run.
    m_rightGiftFlash = new GiftFlashView(this);
    ui::setFrame(m_rightGiftFlash, QRectF(0, 85, GiftFlashView::kWidth, GiftFlashView::kHeight));
}

void GiftFlashPanelView::addFlashMessage(const Message &message) {
    if (roomIsSmall())
        return;
    m_flashList.push_back(message);
    // Flashes are for the moment: in a busy room the oldest waiting ones give way.
    while (m_flashList.size() > kMaxQueued)
        m_flashList.pop_front();
}

double GiftFlashPanelView::holdTime(const Message &taken, const Message &successor) {
    const auto action = actionOf(taken);
    const auto next = actionOf(successor);
    // An animate_time_min of 2500 gives 2.5 s and 9000 is cut to 6 s. With nothing waiting, next
    // is null and the full hold applies.
    if (action && next && action->animate() == 1 && next->animate() == 2)
        return std::clamp(double(action->animate_time_min()) * 0.001, 0.0, kHoldSeconds);
    return kHoldSeconds;
}

void GiftFlashPanelView::checkFlahMessage() {
    if (m_flashList.empty() || roomIsSmall())
        return;
    GiftFlashView *lane = nullptr;
    if (m_leftGiftFlash && !m_leftGiftFlash->active())
        lane = m_leftGiftFlash;
    else if (m_rightGiftFlash && !m_rightGiftFlash->active())
        lane = m_rightGiftFlash;
    if (!lane)
        return;
    const Message taken = m_flashList.front();
    m_flashList.pop_front();
    // Read after the pop, so this is the message behind the taken one; it stays in the queue.
    const Message successor = m_flashList.empty() ? nullptr : m_flashList.front();
    setHidden(false);
    lane->animationWithMessage(
        taken, holdTime(taken, successor), [self = QPointer<GiftFlashPanelView>(this)] {
            if (!self)
                return;
            // Refill before testing the lanes: the finished lane is already inactive and may be
            // taken again at once, and testing first would hide the panel between two flashes. In
            // a small room nothing starts, so the panel hides after the last flash.
            self->checkFlahMessage();
            const auto playing = [](const GiftFlashView *l) { return l && l->active(); };
            if (!playing(self->m_leftGiftFlash) && !playing(self->m_rightGiftFlash))
                self->setHidden(true);
        });
}

void GiftFlashPanelView::preInitMessage(const Message &message) {
    const auto action = actionOf(message);
    if (!action)
        return;
    QList<QUrl> urls;
    if (action->gift() && !action->gift()->pic().isEmpty())
        urls << QUrl(action->gift()->pic());
    if (action->from_user() && !action->from_user()->avatar().isEmpty())
        urls << QUrl(action->from_user()->avatar());
    if (!urls.isEmpty())
        ImageLoader::shared().prefetch(urls);
}
