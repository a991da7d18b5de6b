/*
 * Draws a card of the fresh deck and plays a live room inside its picture through a replaceable
 * presenter. `setup` fills the views and keeps a weak reference to the record; `showLivingStrem`
 * later needs that record still alive to open its room. The full screen, pause, resume and destroy
 * calls carry no room id, so they act on whatever room the presenter has, even if another card
 * opened it.
 */
#include "discovery/FreshLivingCardView.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVSwipePlayerConfig.h"

#include <QUrl>

namespace {

// The live room's presenter in card mode.
class RoomPresenter : public FreshLivingCardView::Presenter {
public:
    // The show call takes just a view and a frame, so the room id and card mode reach the manager
    // through the config. It must therefore be set first, and a new one is made for each room.
    void showCard(const QString &roomId, QWidget *view, const QRectF &frame) override {
        auto config = std::make_shared<ZVSwipePlayerConfig>();
        config->cardWindowModel = true;
        config->roomID = roomId;
        ZVDraggableManager::manager().setConfig(config);
        ZVDraggableManager::manager().showCardWindowMode(view, frame);
    }
    void transferFromCardToFull() override { ZVDraggableManager::manager().transferFromCardToFull(); }
    void pauseLivingStream() override { ZVDraggableManager::manager().pauseLivingStream(); }
    void resumeLivingStream() override { ZVDraggableManager::manager().resumeLivingStream(); }
    void tryDestoryLivingStream() override { ZVDraggableManager::manager().tryDestoryLivingStream(); }
    QObject *shownRoom() const override { return ZVDraggableManager::manager().playerController(); }
};

// Not owned: whoever sets it must keep it alive until it is set back to null.
FreshLivingCardView::Presenter *g_testPresenter = nullptr;

ui::Label *label(QWidget *parent, qreal size, const QColor &colour, bool bold = false) {
    auto *l = new ui::Label(parent);
    l->setPixelFont(size, bold);
    l->setTextColor(colour);
    return l;
}

} // namespace

// Cards ask here on each call instead of keeping the result, so a changed presenter also takes
// effect for cards that already exist.
FreshLivingCardView::Presenter &FreshLivingCardView::presenter() {
    static RoomPresenter room;
    return g_testPresenter ? *g_testPresenter : room;
}

void FreshLivingCardView::setPresenterForTesting(Presenter *presenter) {
    g_testPresenter = presenter;
}

// On a phone, a 320 by 480 view with long side 480 gives the compact card at (10, 84), 300 by 332;
// 320 by 568 with long side 568 gives the full card at (20, 94), 280 by 400. Everything else,
// tablets included, gets a fixed height of 460: a 375 by 667 view gives 335 by 460 at (20, 104).
FreshLivingCardView::Placement FreshLivingCardView::placement(const QSizeF &viewSize, qreal longSide,
                                                              bool phone) {
    const qreal W = viewSize.width(), H = viewSize.height();
    if (phone && longSide < 568)
        return {true, QRectF(10, 84, W - 20, H - 148)};
    if (phone && longSide == 568)
        return {false, QRectF(20, 94, W - 40, H - 168)};
    return {false, QRectF(20, 104, W - 40, 460)};
}

// The views are children of the card, which frees them, so the raw pointers need no clean-up.
// `compact` shrinks the fonts here; `layoutSubviews` shrinks the padding, avatar and button to
// match.
FreshLivingCardView::FreshLivingCardView(bool compact, QWidget *parent)
    : DCKCardView(parent), m_compact(compact) {
    setBackgroundColor(Qt::white);
    m_livingIcon = new ui::ImageView(this);
    m_livingIcon->setContentMode(ui::ContentMode::AspectFill);
    m_livingIcon->setBackgroundColor(QColor(30, 30, 30));
    m_anchorIcon = new ui::ImageView(this);
    m_anchorIcon->setCircular(true);
    m_anchorName = label(this, compact ? 13 : 15, QColor(34, 34, 34), true);
    m_gameName = label(this, 12, QColor(153, 153, 153));
    m_livingRoomName = label(this, compact ? 14 : 16, QColor(34, 34, 34), true);
    m_anchorDescription = label(this, 13, QColor(102, 102, 102));
    m_anchorDescription->setWordWrap(true);
    m_anchorDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_viewerIndicator = new ui::ImageView(ui::imageNamed(QStringLiteral("Home_list_viewer_s")), this);
    m_viwerCount = label(this, 12, QColor(153, 153, 153));
    m_timerIndicator = label(this, 12, QColor(246, 146, 0));
    m_timerIndicator->setText(QStringLiteral("新鲜开播"));
    m_timerIndicator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_playBtn = new ui::Button(this);
    m_playBtn->setTitle(QStringLiteral("进入直播间"));
    m_playBtn->setTitleColor(Qt::white);
    m_playBtn->setBackgroundColor(QColor(246, 146, 0));
    m_playBtn->setPixelFont(compact ? 14 : 16);
    connect(m_playBtn, &ui::Button::touchUpInside, this, &FreshLivingCardView::joinLivingRoomAction);
}

// Works down from the picture and up from the button; the description gets what is left between.
// For a full card of 335 by 460, the picture is 188 high, the avatar starts at 200, the room name
// at 252 and the description at 278; the button starts at 404, which leaves the description 96
// points.
void FreshLivingCardView::layoutSubviews() {
    const QRectF b = bounds();
    const qreal w = b.width();
    const qreal pad = m_compact ? 8 : 12;
    // Sixteen to nine, rounded down to a whole point: a width of 300 gives 168.75, so 168.
    const qreal pictureH = std::floor(w * 0.0625 * 9);
    ui::setFrame(m_livingIcon, QRectF(0, 0, w, pictureH));
    const qreal avatar = m_compact ? 32 : 40;
    qreal y = pictureH + pad;
    ui::setFrame(m_anchorIcon, QRectF(pad, y, avatar, avatar));
    ui::setFrame(m_anchorName, QRectF(pad * 2 + avatar, y, w - avatar - pad * 3, avatar / 2));
    ui::setFrame(m_gameName, QRectF(pad * 2 + avatar, y + avatar / 2, w - avatar - pad * 3, avatar / 2));
    y += avatar + pad;
    ui::setFrame(m_livingRoomName, QRectF(pad, y, w - 2 * pad, 22));
    y += 26;
    const qreal buttonH = m_compact ? 36 : 44;
    const qreal bottom = b.height() - pad - buttonH;
    ui::setFrame(m_viewerIndicator, QRectF(pad, bottom - 24, 14, 14));
    ui::setFrame(m_viwerCount, QRectF(pad + 18, bottom - 26, w / 2, 18));
    ui::setFrame(m_timerIndicator, QRectF(w / 2, bottom - 26, w / 2 - pad, 18));
    // Ends 4 points above the viewer count. On a card too short for it the difference turns
    // negative, and the clamp gives an empty frame instead.
    ui::setFrame(m_anchorDescription, QRectF(pad, y, w - 2 * pad, std::max<qreal>(0, bottom - 30 - y)));
    ui::setFrame(m_playBtn, QRectF(pad, bottom, w - 2 * pad, buttonH));
    m_playBtn->setCornerRadius(buttonH / 2);
}

void FreshLivingCardView::setup(const std::shared_ptr<IdsFeedItem> &item) {
    // Compares the record object, not its contents: a record changed in place is not shown again,
    // while an equal one in a new object is. A null record leaves the card as it was.
    if (!item || item == m_currentModel.lock())
        return;
    m_didPauseLivingStrem = false;
    // Held weakly, so the card does not keep a record alive once its list has been replaced;
    // `currentModel` then returns null.
    m_currentModel = item;
    m_livingRoomName->setText(item->title());
    m_viwerCount->setText(item->friendlyOnlineString());
    ImageLoader::shared().setImage(m_anchorIcon, QUrl(item->avatar()));
    m_anchorName->setText(item->room_name());
    ImageLoader::shared().setImage(m_livingIcon, QUrl(item->img()));
    m_anchorDescription->setText(item->title());
    m_gameName->setText(item->game_name());
}

void FreshLivingCardView::showLivingStrem() {
    const auto item = m_currentModel.lock();
    if (!item)
        return;
    m_didPauseLivingStrem = false;
    // The frame is the picture's own bounds as they are now, so the card must have been laid out
    // before this call.
    presenter().showCard(item->jump_id(), m_livingIcon, ui::bounds(m_livingIcon));
}

void FreshLivingCardView::joinLivingRoomAction() {
    presenter().transferFromCardToFull();
}

// The flag tells the card's users that a pause was asked for; it stays set until `showLivingStrem`
// opens a room or `setup` takes another record.
void FreshLivingCardView::pauseLivingStream() {
    presenter().pauseLivingStream();
    m_didPauseLivingStrem = true;
}

void FreshLivingCardView::resumeLivingStream() {
    presenter().resumeLivingStream();
}

void FreshLivingCardView::destroyLivingStream() {
    presenter().tryDestoryLivingStream();
}
