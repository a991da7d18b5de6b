/*
 * Plays one gift flash at a time: it slides in from the left, holds, fades out and then reports
 * completion. The stages are chained through callbacks, each starting the next, and the caller's
 * completion function is moved along the chain to the end. The active flag spans the whole run,
 * including the wait before the start, and tells the owner whether the view can be given another
 * message. Since the view is reused, each run refreshes colours, texts and pictures, and the end
 * restores its opacity.
 */
#include "interaction/gift/GiftFlashView.h"

#include "app/im/RCRichMessage.h"
#include "app/im/RichMessageExtra.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/GiftModel.h"
#include "app/net/GiftSenderModel.h"
#include "interaction/gift/GiftText.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "player/QVPlayerView.h"

#include <QPointer>

namespace {

const QString kHold = QStringLiteral("GiftFlashHold");

} // namespace

// A landscape status bar or pattern 3 gives a see-through black background with an orange caption;
// otherwise the background is solid orange with a pale caption.
GiftFlashView::Look GiftFlashView::lookFor(bool statusBarLandscape, int screenPattern) {
    if (statusBarLandscape || screenPattern == 3)
        return {Qt::black, 0.4, QColor(246, 146, 0)};
    return {QColor(246, 146, 0), 1.0, QColor(251, 205, 163)};
}

GiftFlashView::GiftFlashView(QWidget *parent)
    : ui::View(QRectF(0, 0, kWidth, kHeight), parent), m_containerView(new ui::View(this)),
      m_backImageView(new ui::View(m_containerView)), m_senderIcon(new ui::ImageView(m_containerView)),
      m_senderNickname(new ui::Label(m_containerView)), m_sendCaption(new ui::Label(m_containerView)),
      m_giftIcon(new ui::ImageView(m_containerView)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_containerView->setCornerRadius(kHeight / 2);
    m_backImageView->setCornerRadius(kHeight / 2);
    m_senderIcon->setCircular(true);
    m_senderIcon->setContentMode(ui::ContentMode::AspectFill);
    m_giftIcon->setContentMode(ui::ContentMode::AspectFit);
    m_senderNickname->setPixelFont(13);
    m_senderNickname->setTextColor(Qt::white);
    m_sendCaption->setPixelFont(12);
    setHidden(true);
}

// The texts take what is left between the sender's icon and the gift picture. For bounds of 200 by
// 44, textX is 46 and textWidth is 200 - 10 - 46 - 52 = 92, so the text ends at 138, just where
// the picture begins. The picture starts 4 points above the container's top.
void GiftFlashView::layoutSubviews() {
    const QRectF b = bounds();
    ui::setFrame(m_containerView, QRectF(0, 0, b.width() - 10, b.height()));
    ui::setFrame(m_backImageView, ui::bounds(m_containerView));
    ui::setFrame(m_senderIcon, QRectF(4, 4, b.height() - 8, b.height() - 8));
    const qreal textX = b.height() + 2;
    const qreal textWidth = b.width() - 10 - textX - 52;
    ui::setFrame(m_senderNickname, QRectF(textX, 5, textWidth, 18));
    ui::setFrame(m_sendCaption, QRectF(textX, 23, textWidth, 17));
    ui::setFrame(m_giftIcon, QRectF(b.width() - 10 - 52, -4, 52, 52));
}

void GiftFlashView::configureUI() {
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    // Looked up at each start, so a flash already playing keeps its colours when the screen turns.
    // Without a player, pattern 1 leaves the choice to the status bar.
    const Look look = lookFor(ui::isLandscape(ui::Application::shared().statusBarOrientation()),
                              player ? player->currentScreenPattern() : 1);
    m_backImageView->setBackgroundColor(look.background);
    // The opacity goes on the background view alone; the texts and icons are its siblings, so they
    // stay fully opaque.
    ui::setAlpha(m_backImageView, look.backgroundAlpha);
    m_sendCaption->setTextColor(look.caption);
}

void GiftFlashView::animationWithMessage(const std::shared_ptr<RCRichMessage> &message, double holderTime,
                                         std::function<void()> complete) {
    // Set before the deferred start, or the owner could see this lane as free and give it a second
    // message in between.
    m_active = true;
    DelayedCalls::onMain(this, [this, message, holderTime, complete = std::move(complete)]() mutable {
        start(message, holderTime, std::move(complete));
    });
}

void GiftFlashView::start(const std::shared_ptr<RCRichMessage> &message, double holderTime,
                          std::function<void()> complete) {
    configureUI();
    // A lane idle since it was made has never been laid out (a hidden view gets its size only when
    // shown): place the labels now, so that the texts are fitted to their real widths.
    layoutSubviews();
    // A lane is reused: nothing of the previous flash may show through a message that lacks it.
    m_senderNickname->clear();
    m_sendCaption->clear();
    const auto extra = message ? message->messageExtra() : nullptr;
    const auto action = extra ? extra->giftAction() : nullptr;
    const auto gift = action ? action->gift() : nullptr;
    const auto sender = action ? action->from_user() : nullptr;
    // Set even when there is no sender, with an empty URL, so that the previous flash's address is
    // not kept.
    ImageLoader::shared().setImage(m_senderIcon, sender ? QUrl(sender->avatar()) : QUrl());
    ImageLoader::shared().setImage(m_giftIcon, gift ? QUrl(gift->pic()) : QUrl());
    if (sender)
        setElidedText(m_senderNickname, sender->nick_name(), ui::frame(m_senderNickname).width());
    if (gift && !gift->name().isEmpty())
        setElidedText(m_sendCaption, QStringLiteral("送出%1").arg(gift->name()),
                      ui::frame(m_sendCaption).width());

    setHidden(false);
    const QRectF at = frame();
    // Starts one full width left of the parent's edge and slides to x = 10. The y is kept, as it
    // is what places the lane in the panel.
    ui::setFrame(this, QRectF(-kWidth, at.y(), kWidth, kHeight));
    QPointer<GiftFlashView> self(this);
    ui::Animator::animate(kMoveSeconds, {ui::Change::frameTo(this, QRectF(10, at.y(), kWidth, kHeight))},
                          [self, holderTime, complete = std::move(complete)](bool) mutable {
                              if (!self)
                                  return;
                              // The hold begins only after the slide has ended, so a 6 s hold
                              // stays on screen for 6 s plus two moves of kMoveSeconds. If the
                              // view is destroyed on the way, the chain stops and the completion
                              // function is not called.
                              DelayedCalls::after(
                                  self, holderTime,
                                  [self, complete = std::move(complete)]() mutable {
                                      if (self)
                                          self->fadeOut(std::move(complete));
                                  },
                                  kHold);
                          });
}

void GiftFlashView::fadeOut(std::function<void()> complete) {
    QPointer<GiftFlashView> self(this);
    ui::Animator::animate(kMoveSeconds, {ui::Change::alphaTo(this, 0)},
                          [self, complete = std::move(complete)](bool) {
                              if (!self)
                                  return;
                              // Hidden before the opacity goes back to 1, or the faded flash would
                              // show again for a moment. Without the reset, the next run would
                              // slide in invisible.
                              self->setHidden(true);
                              ui::setAlpha(self, 1);
                              // Cleared before the completion function runs, because that call
                              // looks for a free lane and may start this same view again.
                              self->m_active = false;
                              if (complete)
                                  complete();
                          });
}
