/*
 * Builds the overlay over the video and switches its controls between the small portrait pattern
 * and the two full-screen ones. Visibility works on two levels: the patterns show and hide
 * widgets, while the control view changes only move alphas, which a caller can apply at once or
 * animate. Chat messages become barrage descriptors in autoSendBarrage and reach the canvas on a
 * later turn of the event loop. The chat bar comes from a hook and may be absent; it is attached
 * only in the full-screen patterns. A debug label is refreshed by a delayed call that re-arms
 * itself.
 */
#include "player/QVPlayerControlView.h"

#include "app/im/RCRichMessage.h"
#include "app/im/ZVCustomMessageModel.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/util/StringUtil.h"
#include "app/util/UIColor+Util.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/im/RCTextMessage.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayStatusView.h"
#include "player/QVPlayerHooks.h"
#include "player/QVPlayerView.h"
#include "player/RoomScreenState.h"
#include "player/SourcequalityView.h"
#include "player/barrage/BarrageAttributedText.h"
#include "player/barrage/Driftloom.h"

#include <cstdlib>

namespace {

// Written into each descriptor and used to count the sprites on screen, so both uses must share
// this one name.
const QString kWalkTextSprite = QStringLiteral("BarrageWalkTextSprite");
const QString kStatTick = QStringLiteral("PlayerStatisticsTick");

// With a null parent the button has no Qt owner until something places it.
ui::Button *makeButton(QWidget *parent, const QString &normal, const QString &selected = {}) {
    auto *button = new ui::Button(parent);
    button->setImage(ui::imageNamed(normal), ui::ControlState::Normal);
    if (!selected.isEmpty())
        button->setImage(ui::imageNamed(selected), ui::ControlState::Selected);
    return button;
}

ui::ImageView *makeImageView(QWidget *parent, const QString &image) {
    auto *view = new ui::ImageView(ui::imageNamed(image), parent);
    return view;
}

// Colour text of a barrage line: a hex colour when it holds at least one hex digit, else none
// (the line flies white; the platform's scan would read text without digits as black).
std::optional<QColor> barrageColor(const QString &text) {
    // A null text means no colour was given; the caller then falls back to white.
    if (text.isNull())
        return std::nullopt;
    QString digits = text.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    // Only the first character after the optional # or 0x is tested: "#ff8800" passes on its f,
    // "red" stops at r.
    if (digits.isEmpty() || !isxdigit(digits.front().toLatin1()))
        return std::nullopt;
    // The whole text goes on, prefix included; the stripped copy served only the test.
    return UIColorUtil::colorFromHexString(text);
}

} // namespace

QVPlayerControlView::QVPlayerControlView(QWidget *parent)
    : ui::View(parent), m_random([] { return ::random(); }) {
    m_topImageView = makeImageView(this, QStringLiteral("QVPlayer.bundle/top_shadow"));
    m_bottomImageView = makeImageView(this, QStringLiteral("QVPlayer.bundle/bottom_shadow"));
    m_danmuView = new Driftloom(this);
    // Keeps 60 free above and below: an overlay 400 high leaves the lines a canvas of 280.
    m_danmuView->setCanvasMargin(QMarginsF(0, 60, 0, 60));
    ui::addSubview(this, m_danmuView->view());
    m_playerMoreBtn = makeButton(this, QStringLiteral("room_more_white"));
    // The same picture for all three states, so the icon does not change when the button is
    // selected or disabled.
    m_playerMoreBtn->setImage(ui::imageNamed(QStringLiteral("room_more_white")), ui::ControlState::Selected);
    m_playerMoreBtn->setImage(ui::imageNamed(QStringLiteral("room_more_white")), ui::ControlState::Disabled);
    m_sourcequalityBtn = new ui::Button(this);
    m_sourcequalityBtn->setBackgroundImage(ui::imageNamed(QStringLiteral("room_fullscreen_resolution")));
    m_sourcequalityBtn->setTitleColor(Qt::white);
    m_sourcequalityBtn->setPixelFont(14);
    m_sourcequalityBtn->setTitle(QStringLiteral("高清"));
    m_onLineLabel = new ui::Label(QStringLiteral("1024"), this);
    m_onLineLabel->setTextColor(Qt::white);
    m_onLineLabel->setPixelFont(16);
    m_onLineLabel->setTextAlignment(Qt::AlignCenter);
    m_onLineIcon = makeImageView(this, QStringLiteral("room_audience"));
    m_onLineIcon->setContentMode(ui::ContentMode::Center);
    m_backBtn = makeButton(this, QStringLiteral("room_back_white"));
    m_activity = new QVPlayStatusView(this);
    m_repeatBtn = makeButton(this, QStringLiteral("QVPlayer.bundle/repeat_video"));
    m_captionLabel = new ui::Label(this);
    m_captionLabel->setTextColor(Qt::white);
    m_captionLabel->setPixelFont(16);
    m_captionLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_giftBtn =
        makeButton(this, QStringLiteral("home_fullscreen_gift"), QStringLiteral("home_fullscreen_gift"));
    // Children of the bottom shadow: their frames are in its coordinates, and hiding it hides them
    // too.
    m_fullScreenBtn = makeButton(m_bottomImageView, QStringLiteral("room_fullscreen"));
    m_voiceBtn = makeButton(m_bottomImageView, QStringLiteral("room_mute_off"), QStringLiteral("room_mute"));
    // Made without a parent; placeChatBarButtons() hands this one and the barrage button to the
    // chat bar.
    m_startBtn =
        makeButton(nullptr, QStringLiteral("room_fullscreen_play"), QStringLiteral("room_fullscreen_pause"));
    m_danmuBtn = makeButton(nullptr, QStringLiteral("room_fullscreen_danmu"),
                            QStringLiteral("room_fullscreen_danmu_close"));
    // The lock button's alpha follows the bars, but no view holds it yet.
    m_lockBtn = makeButton(nullptr, QStringLiteral("QVPlayer.bundle/unlock-nor"),
                           QStringLiteral("QVPlayer.bundle/lock-nor"));
    // With no hook set, or a hook that returns null, both chat bar pointers stay null, and the
    // pattern code skips the bar.
    if (const auto &makeChatBar = QVPlayerHooks::shared().makeChatBar) {
        m_chatBar = makeChatBar(this);
        m_chatToolBar = m_chatBar ? m_chatBar->view() : nullptr;
    }

    m_repeatBtn->hide();
    m_danmuBtn->hide();
    m_fullScreenBtn->hide();
    m_voiceBtn->hide();
    m_sourcequalityBtn->hide();
    m_onLineIcon->hide();
    m_onLineLabel->hide();
    m_giftBtn->hide();
    // Also clears the sample audience number set above, so it is never seen.
    resetControlView();
}

QVPlayerControlView::~QVPlayerControlView() {
    // Nothing here gives the lock button a parent, so Qt's deletion of children would not reach
    // it.
    delete m_lockBtn;
    // A quality view still placed somewhere belongs to its parent, which deletes it; only a
    // detached one is deleted here.
    if (m_sourequalityView && !m_sourequalityView->parentWidget())
        delete m_sourequalityView.data();
    if (m_chatToolBar && !m_chatToolBar->parentWidget())
        delete m_chatToolBar;
    for (QWidget *button : {static_cast<QWidget *>(m_startBtn), static_cast<QWidget *>(m_danmuBtn)}) {
        if (!button->parentWidget())
            delete button;
    }
}

SourcequalityView *QVPlayerControlView::sourequalityView() {
    // Made on first use and without a parent, so the caller places it. If a parent has deleted it
    // meanwhile, the guarded pointer is null and a new one is made.
    if (!m_sourequalityView) {
        m_sourequalityView = new SourcequalityView;
        // The view can sit under another parent and outlive this overlay, so the block holds the
        // overlay only weakly.
        m_sourequalityView->setDebugBlock([self = QPointer<QVPlayerControlView>(this)] {
            qCDebug(lcPlayer, "debugBlock");
            if (self)
                self->showPlayerDebugInfo();
        });
    }
    return m_sourequalityView;
}

void QVPlayerControlView::setBackButtonPlace(qreal top, qreal leading) {
    // The arguments come as top, then leading, but the point holds x first. The top row is aligned
    // to the back button, so all of it moves at the next layout.
    m_backPlace = QPointF(leading, top);
    setNeedsLayout();
}

void QVPlayerControlView::layoutSubviews() {
    // The top row is hung from the right edge leftwards, on the back button's middle. With a width
    // of 375, a leading of 5 and a label 40 wide, the more button starts at 326, the label at 281
    // and the audience icon at 242; the caption gets what is left, from 44 to 242.
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    ui::setFrame(m_topImageView, QRectF(0, 0, w, 80));
    ui::setFrame(m_bottomImageView, QRectF(0, h - 50, w, 50));
    // The canvas lays itself out over the overlay less its margin.
    m_danmuView->view()->layoutSubviews();

    const QRectF back(m_backPlace.x(), m_backPlace.y(), 44, 44);
    ui::setFrame(m_backBtn, back);
    const qreal midY = back.center().y();
    const QRectF more(w - 5 - 44, midY - 22, 44, 44);
    ui::setFrame(m_playerMoreBtn, more);
    // Takes the same place as the audience label; the patterns show one and hide the other.
    ui::setFrame(m_sourcequalityBtn, QRectF(more.left() - 47, midY - 11, 47, 22));
    // The width is measured only here, so a new audience number needs a layout pass to get its
    // room.
    const qreal labelWidth = m_onLineLabel->sizeThatFits(QSizeF(0, 0)).width();
    const QRectF label(more.left() - 5 - labelWidth, midY - 11, labelWidth, 22);
    ui::setFrame(m_onLineLabel, label);
    const QRectF icon(label.left() + 5 - 44, midY - 22, 44, 44);
    ui::setFrame(m_onLineIcon, icon);
    // The clamp keeps the width from going negative on an overlay narrower than the two 30
    // margins.
    ui::setFrame(m_activity, QRectF(30, h / 2 - 30, std::max<qreal>(0, w - 60), 60));
    const QSizeF repeat = m_repeatBtn->sizeThatFits();
    ui::setFrame(m_repeatBtn,
                 QRectF(QPointF(w / 2 - repeat.width() / 2, h / 2 - repeat.height() / 2), repeat));
    const qreal captionLeft = back.right() - 5;
    ui::setFrame(m_captionLabel,
                 QRectF(captionLeft, midY - 22, std::max<qreal>(0, icon.left() - captionLeft), 44));
    ui::setFrame(m_giftBtn, QRectF(w - 6 - 40, h / 2 + 28 - 20, 40, 40));
    // In the bottom shadow's coordinates: the button runs from 4 to 48 in a bar 50 high.
    ui::setFrame(m_fullScreenBtn, QRectF(w - 5 - 44, 50 - 2 - 44, 44, 44));
    ui::setFrame(m_voiceBtn, QRectF(5, 50 - 2 - 44, 44, 44));
    // The bar is detached in portrait; it is placed only while it is a child of this overlay.
    if (m_chatToolBar && m_chatToolBar->parentWidget() == this)
        resetChatBarFrame(h);
}

void QVPlayerControlView::resetChatBarFrame(qreal height) {
    // The frame is taller than what shows: with a height of 800, a tool bar of 50 and a keyboard
    // height of 250 it runs from 750 to 1000, so only the tool bar lies above the bottom edge.
    if (m_chatBar)
        m_chatBar->resetFrame(
            QRectF(0, height - m_chatBar->toolBarHeight(), bounds().width(), m_chatBar->keyBoardHeight()));
}

void QVPlayerControlView::resetControlView() {
    m_captionLabel->clear();
    m_onLineLabel->clear();
    setBackgroundColor(Qt::transparent);
    m_repeatBtn->hide();
}

void QVPlayerControlView::initViewStatus() {
    // Without a stream address there is nothing to mute or enlarge, so both buttons stay hidden.
    const bool valid = RoomScreenState::shared().hasStreamAddress();
    m_voiceBtn->setHidden(!valid);
    m_fullScreenBtn->setHidden(!valid);
}

void QVPlayerControlView::startOrStopDanmuByToggle() {
    // Selected means barrage is switched off. This only applies the button's state and does not
    // flip it, so it can be called again whenever a pattern is entered.
    if (m_danmuBtn->isSelected())
        stopDanmu();
    else
        startDanmu();
}

void QVPlayerControlView::placeChatBarButtons() {
    if (!m_chatBar)
        return;
    // The barrage button is added only once and then stays with the chat bar, while the start
    // button is detached and handed over anew each time.
    if (!m_danmuBtn->parentWidget())
        ui::addSubview(m_chatToolBar, m_danmuBtn);
    m_chatBar->setBtnRight(m_danmuBtn);
    if (m_startBtn->parentWidget())
        ui::removeFromSuperview(m_startBtn);
    m_chatBar->setBtnLeft(m_startBtn);
    // Qt hides a widget whose parent changes, so both are shown after they are placed.
    m_startBtn->show();
    m_danmuBtn->show();
}

void QVPlayerControlView::showFullScreenPattern(bool stopStatistics) {
    // Landscape closes the debug statistics; full portrait leaves them running.
    if (stopStatistics)
        stopPlayDebugInfo();
    // Restores the user's choice, since portrait stops the barrage without touching the button's
    // selection.
    startOrStopDanmuByToggle();
    m_fullScreenBtn->hide();
    m_danmuBtn->show();
    if (m_chatToolBar) {
        if (m_chatToolBar->parentWidget())
            ui::removeFromSuperview(m_chatToolBar);
        ui::addSubview(this, m_chatToolBar);
        m_chatToolBar->show();
    }
    m_sourcequalityBtn->show();
    m_onLineIcon->hide();
    m_onLineLabel->hide();
    m_giftBtn->show();
    placeChatBarButtons();
    m_voiceBtn->hide();
    // Uses the screen's height, not the overlay's, which may still have its old size at this
    // point. The next layoutSubviews() places the bar again by the overlay's own height.
    resetChatBarFrame(ui::Screen::mainScreen().bounds().height());
    if (m_chatBar)
        m_chatBar->layoutIfNeeded();
}

void QVPlayerControlView::showLandscape() {
    showFullScreenPattern(true);
}

void QVPlayerControlView::showFullPortrait() {
    showFullScreenPattern(false);
}

void QVPlayerControlView::showPortrait() {
    stopPlayDebugInfo();
    // Stops the barrage whatever the button says; its selection is kept for the next full-screen
    // pattern.
    stopDanmu();
    initViewStatus();
    m_giftBtn->hide();
    m_danmuBtn->hide();
    if (m_chatToolBar)
        m_chatToolBar->hide();
    m_sourcequalityBtn->hide();
    m_onLineIcon->show();
    m_onLineLabel->show();
    // Once detached, the bar is left alone by layoutSubviews() until a full-screen pattern adds it
    // back.
    if (m_chatToolBar && m_chatToolBar->parentWidget())
        ui::removeFromSuperview(m_chatToolBar);
    // The landscape share sheet was laid out for the full screen being left.
    if (const auto &dismissLandscape = QVPlayerHooks::shared().dismissLandscapeShareSheet)
        dismissLandscape();
    hiddeSourcequalityView();
}

std::vector<ui::Change> QVPlayerControlView::showControlViewChanges() const {
    // While locked, only the lock button comes back; the other controls keep the alpha they have.
    if (m_lockBtn->isSelected())
        return {ui::Change::alphaTo(m_lockBtn, 1)};
    std::vector<ui::Change> changes;
    // The chat bar's entry is null when no hook made one, hence the test on each widget.
    for (QWidget *w : std::initializer_list<QWidget *>{m_topImageView, m_bottomImageView, m_danmuBtn,
                                                       m_lockBtn, m_captionLabel, m_sourcequalityBtn,
                                                       m_onLineLabel, m_onLineIcon, m_chatToolBar, m_giftBtn})
        if (w)
            changes.push_back(ui::Change::alphaTo(w, 1));
    return changes;
}

std::vector<ui::Change> QVPlayerControlView::hideControlViewChanges() const {
    // Unlike showing, hiding does not ask about the lock: the lock button fades with the rest.
    std::vector<ui::Change> changes;
    for (QWidget *w : std::initializer_list<QWidget *>{m_topImageView, m_bottomImageView, m_danmuBtn,
                                                       m_lockBtn, m_captionLabel, m_sourcequalityBtn,
                                                       m_chatToolBar, m_onLineLabel, m_onLineIcon, m_giftBtn})
        if (w)
            changes.push_back(ui::Change::alphaTo(w, 0));
    return changes;
}

namespace {
void apply(const std::vector<ui::Change> &changes) {
    for (const ui::Change &c : changes) {
        if (c.target)
            ui::setAlpha(c.target, c.alpha);
    }
}
} // namespace

void QVPlayerControlView::showControlView() {
    apply(showControlViewChanges());
}

void QVPlayerControlView::showControlViewTop() {
    // Leaves out the bottom shadow and the barrage button, which keep their alpha, and does not
    // ask about the lock.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_topImageView, m_lockBtn, m_captionLabel, m_sourcequalityBtn,
                                          m_onLineLabel, m_onLineIcon, m_chatToolBar, m_giftBtn})
        ui::setAlpha(w, 1);
}

void QVPlayerControlView::hideControlView() {
    apply(hideControlViewChanges());
}

void QVPlayerControlView::showLockPlayerUI() {
    // Must come first: it takes the lock button to 0 as well, and the next line brings it back.
    hideControlView();
    ui::setAlpha(m_lockBtn, 1);
}

void QVPlayerControlView::showUnLockPlayerUI() {
    // Goes through the lock test, so the lock button must be deselected before this call for the
    // other controls to return.
    showControlView();
}

void QVPlayerControlView::startDanmu() {
    m_danmuView->view()->show();
    m_danmuView->start();
}

void QVPlayerControlView::stopDanmu() {
    m_danmuView->view()->hide();
    m_danmuView->stop();
}

void QVPlayerControlView::hiddeSourcequalityView() {
    // The view is only detached, not deleted, so sourequalityView() can hand out the same one
    // again.
    if (m_sourequalityView && m_sourequalityView->parentWidget())
        ui::removeFromSuperview(m_sourequalityView);
}

// Barrage feed.

float QVPlayerControlView::barrageDelay(qsizetype spritesOnScreen) {
    // Each sprite on screen adds 0.1, so 12 of them give a delay of 1.2: the fuller the screen,
    // the later a new line starts.
    return float(spritesOnScreen) * 0.1f;
}

void QVPlayerControlView::autoSendBarrage(const std::shared_ptr<RCMessageContent> &message) {
    const qsizetype n = m_danmuView->spritesNumberWithName(kWalkTextSprite);
    qCDebug(lcPlayer, "spriteNumber  %ld", long(n));
    const BarrageDispatcher *dispatcher = m_danmuView->dispatcher();
    // Lines posted below but not yet delivered count too; otherwise a burst within one turn of the
    // event loop would pass the limit unnoticed. A message over the limit is dropped, not kept for
    // later.
    const qsizetype waiting = (dispatcher ? dispatcher->waitingSprites().size() : 0) + m_barrageQueued;
    if (waiting >= kBarrageWaitingLimit)
        return;
    const double delay = double(barrageDelay(n));
    std::optional<BarrageDescriptor> descriptor =
        walkTextSpriteDescriptorWithDirection(1, message.get(), delay);
    if (!descriptor)
        return;
    // Raised only after the last early return, so each increment is matched by the decrement in
    // the queued call.
    ++m_barrageQueued;
    // Queued even on the same thread, so the caller returns before the canvas gets the line. The
    // descriptor is captured by value because the local one is gone by then.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<QVPlayerControlView>(this), d = *descriptor] {
            if (!self)
                return;
            --self->m_barrageQueued;
            self->m_danmuView->receive(d);
        },
        Qt::QueuedConnection);
}

std::optional<BarrageDescriptor>
QVPlayerControlView::walkTextSpriteDescriptorWithDirection(int direction, const RCMessageContent *message,
                                                           double delay) const {
    if (!message)
        return std::nullopt;
    BarrageDescriptor descriptor;
    if (const auto *rich = dynamic_cast<const RCRichMessage *>(message)) {
        // Null or blank content makes no line at all, so the caller queues nothing.
        if (rich->content().isNull() || StringUtil::isWhiteString(rich->content()))
            return std::nullopt;
        descriptor.setSpriteName(kWalkTextSprite);
        const auto &extra = rich->messageExtra();
        // This item carries a picture after its text and so needs attributed text; any other rich
        // message goes as a plain string.
        if (rich->itemIdValue() == 1001) {
            BarrageAttributedText text(rich->content());
            QImage picture;
            const auto action = extra ? extra->giftAction() : nullptr;
            const auto gift = action ? action->gift() : nullptr;
            // Only what is cached already, at once: the main thread never waits for a picture.
            if (gift && !gift->pic().isEmpty())
                picture = ImageLoader::shared().cachedImage(QUrl(gift->pic())).toImage();
            // Appended even when the cache had nothing; the image is then null and the 30 by 24
            // rectangle stays the same.
            text.appendAttachment(picture, QRectF(0, -6, 30, 24));
            descriptor.params().insert(QStringLiteral("attributedText"), QVariant::fromValue(text));
        } else {
            descriptor.params().insert(QStringLiteral("text"), rich->content());
        }
        // Applies to both kinds of rich message; a missing extra or an unreadable colour gives
        // white.
        const std::optional<QColor> colour = extra ? barrageColor(extra->textColor()) : std::nullopt;
        descriptor.params().insert(QStringLiteral("textColor"), colour.value_or(QColor(Qt::white)));
    } else if (const auto *text = dynamic_cast<const RCTextMessage *>(message)) {
        if (text->content().isNull() || StringUtil::isWhiteString(text->content()))
            return std::nullopt;
        descriptor.setSpriteName(kWalkTextSprite);
        descriptor.params().insert(QStringLiteral("text"), text->content());
        descriptor.params().insert(QStringLiteral("textColor"), QColor(Qt::white));
    } else {
        return std::nullopt;
    }
    // The random value runs from 0 to 2147483647, so speeds lie between 50 and 150; a value
    // halfway gives about 100.
    descriptor.params().insert(QStringLiteral("speed"), 50 + 100 * double(m_random()) / 2147483647.0);
    descriptor.params().insert(QStringLiteral("direction"), direction);
    // An empty screen gives a delay of 0, and then the key is left out.
    if (delay > 0)
        descriptor.params().insert(QStringLiteral("delay"), delay);
    return descriptor;
}

// What the chat bar tells.

void QVPlayerControlView::chatKeyBoardTextViewDidBeginEditing(RFTextView *) {
    if (resetAutoFadeBlock)
        resetAutoFadeBlock();
}

void QVPlayerControlView::chatKeyBoardFaceBtnPressed(bool) {
    if (resetAutoFadeBlock)
        resetAutoFadeBlock();
}

void QVPlayerControlView::chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                                        const std::function<void()> &success,
                                                        const std::function<void()> &error) {
    // The message is copied into shared ownership, so the receiver can keep it after the caller's
    // reference is gone. With no block set, neither success nor error is called.
    if (sendCustomMessageBlock)
        sendCustomMessageBlock(std::make_shared<ZVCustomMessageModel>(message), success, error);
}

void QVPlayerControlView::chatKeyBoardWillShowLogin() {
    if (showPortraitThenLoginBlock)
        showPortraitThenLoginBlock();
}

// Debug statistics.

void QVPlayerControlView::showPlayerDebugInfo() {
    // The label doubles as the sign that the panel is open; a second call leaves it and its timer
    // alone.
    if (m_debugLabel)
        return;
    m_debugLabel = new ui::Label;
    m_debugLabel->setTextAlignment(Qt::AlignCenter);
    m_debugLabel->setTextColor(Qt::red);
    m_debugLabel->setNumberOfLines(0);
    // The label covers the whole overlay, so without this it would swallow the taps meant for the
    // controls under it.
    m_debugLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::addSubview(this, m_debugLabel);
    ui::setFrame(m_debugLabel, bounds());
    ui::setAutoresizingMask(m_debugLabel, ui::FlexibleSize);
    startStatTimer();
}

void QVPlayerControlView::startStatTimer() {
    // Drops a tick still pending, so that two chains never run side by side.
    DelayedCalls::cancel(this, kStatTick);
    m_statTicking = true;
    scheduleStat();
}

void QVPlayerControlView::scheduleStat() {
    DelayedCalls::after(
        this, 1.0,
        [this] {
            // updateStat() may close the panel and clear the flag, so the flag is read after it;
            // the chain then ends here. The first figures appear one second after the panel opens.
            updateStat();
            if (m_statTicking)
                scheduleStat();
        },
        kStatTick);
}

ui::Label *QVPlayerControlView::debugLabel() const {
    return m_debugLabel;
}

bool QVPlayerControlView::isStatTimerRunning() const {
    return m_statTicking;
}

QString QVPlayerControlView::addressForDisplay(const QUrl &url) {
    // Scheme, host and path remain. Credentials and query values, which can hold access keys, do
    // not get onto the screen.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePort | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

void QVPlayerControlView::updateStat() {
    QVPlayerView *view = QVPlayerView::sharedPlayerView();
    QVMediaPlayer *player = view->player();
    // With no player the whole panel closes, which also ends the ticking.
    if (!player) {
        stopPlayDebugInfo();
        return;
    }
    if (!m_debugLabel)
        return;
    const MediaPlayerStatistics s = player->statistics();
    // The arguments must follow the format's order and types exactly; the casts to long and long
    // long match %ld and %lld on platforms where the field types differ.
    m_debugLabel->setText(QString::asprintf(
        "SDK Version:v%s\nstreamerUrl:%s\nplay time:%.1fs\nplayable Time:%.1fs\nvideo duration%.1fs\ncached "
        "times:%.1fs/%ld\ncached max "
        "time:%.1fs\naudioBufferByteLength:%d\naudioBufferTimeLength:%d\naudioTotalDataSize:"
        "%lld\nvideoBufferByteLength:%d\nvideoBufferTimeLength:%d\nvideoTotalDataSize:%lld\ntotalDataSize:%"
        "lld\n",
        qUtf8Printable(s.version), qUtf8Printable(addressForDisplay(view->videoURL())),
        s.currentPlaybackTime_s, s.playableDuration_s, s.duration_s, s.bufferEmptyDuration_s,
        long(s.bufferEmptyCount), s.maxBufferTime_s, s.qos.audioBufferByteLength,
        s.qos.audioBufferTimeLength_ms, (long long)s.qos.audioTotalDataSize, s.qos.videoBufferByteLength,
        s.qos.videoBufferTimeLength_ms, (long long)s.qos.videoTotalDataSize, (long long)s.qos.totalDataSize));
}

void QVPlayerControlView::stopPlayDebugInfo() {
    if (m_debugLabel) {
        ui::removeFromSuperview(m_debugLabel);
        m_debugLabel->deleteLater();
        // Cleared at once, though the label itself is deleted later, so showPlayerDebugInfo() can
        // open a new panel straight away.
        m_debugLabel = nullptr;
    }
    // The cancel alone is not enough when this runs inside a tick: that call is already under way
    // and would schedule the next one if the flag were still set.
    m_statTicking = false;
    DelayedCalls::cancel(this, kStatTick);
}
