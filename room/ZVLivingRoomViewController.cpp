/*
 * Runs the screen of one live room: the shared player on top, the banner, chat list and chat bar
 * below, and the watching reward over them. Creation stores the room id and builds the views,
 * which starts the information request; its answer starts the chat, the video and the entry
 * report. The player view and the view model are shared by successive rooms, so quitTVRoom has to
 * unhook this room from both before the next is built. Late callbacks hold a QPointer and ask
 * isLive before touching the room. Leaving slides the view away and then has ZVDraggableManager
 * close the room.
 */
#include "room/ZVLivingRoomViewController.h"

#include "app/GlobalAppService.h"
#include "app/TipManager.h"
#include "app/im/RCRichMessage.h"
#include "app/im/ZVCustomMessageModel.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "app/util/ZVLogging.h"
#include "interaction/keyboard/LandscapeChatKeyBoard.h"
#include "interaction/reward/WatchingRewardModel.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "player/QVBrightnessView.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerHooks.h"
#include "player/QVPlayerRoomModel.h"
#include "player/QVPlayerView.h"
#include "room/ChatRoomAuthorityManager.h"
#include "room/LivingRoomChatLoader.h"
#include "room/LivingRoomCommentCell.h"
#include "room/LivingRoomInfoLoader.h"
#include "room/LivingRoomViewModel.h"
#include "room/RoomAuthorityModel.h"
#include "room/RoomText.h"
#include "room/ZVAnchorBannerView.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomHooks.h"
#include "room/ZVLivingRoomScrolling.h"

#include <QDebug>
#include <QEvent>

#include <utility>

const QColor ZVLivingRoomViewController::kRoomColor(237, 234, 229);

namespace {

const QString kCellIdentifier = QStringLiteral("LivingRoomCommentCell");
const QString kLeaveName = QStringLiteral("leaveLivingRoom");
const QString kRescrollName = QStringLiteral("stoppedScrolling");

using Pattern = RoomScreenState::ScreenPattern;

QRectF screenBounds() {
    return ui::Screen::mainScreen().bounds();
}

RoomScreenState &screenState() {
    return RoomScreenState::shared();
}

qint64 statusBarCode() {
    return qint64(ui::Application::shared().statusBarOrientation());
}

// The room's own view. The shared player view outlives every room: whatever deletes the
// room's view (its screen, or a window going away under it) never takes the player with it.
class RoomView final : public ui::LayoutView {
public:
    using ui::LayoutView::LayoutView;
    ~RoomView() override {
        QVPlayerView *player = QVPlayerView::sharedPlayerView();
        if (player->parentWidget() == this)
            ui::removeFromSuperview(player);
    }
};

} // namespace

// The room model as the player view sees it.
class ZVLivingRoomViewController::PlayerRoomModel final : public QVPlayerRoomModel {
public:
    // Each call goes to the shared view model afresh, so the player sees the anchor as it is now
    // and keeps no copy through this object.
    std::shared_ptr<IdsFeedItem> anchorModel() const override { return model().anchorModel(); }
    void setDanmuMessage(DanmuMessage hook) override { model().setDanmuMessage(std::move(hook)); }
    void sendCustomMessage(const std::shared_ptr<ZVCustomMessageModel> &message,
                           const std::function<void()> &success,
                           const std::function<void()> &error) override {
        // The model takes the message by reference, so a null one is dropped here, and then
        // neither callback runs.
        if (message)
            model().sendCustomMessage(*message, success, error);
    }
    void savePlayingHistory() override { model().savePlayingHistory(); }

private:
    static LivingRoomViewModel &model() { return LivingRoomViewModel::manager(); }
};

ZVLivingRoomViewController::ZVLivingRoomViewController(const QString &roomId, const QString &name)
    : m_roomID(roomId), m_playerModel(std::make_shared<PlayerRoomModel>()), m_openingName(name) {}

// The rule belongs to the base class and holds for all its screens, so one installation is enough.
// The function-local static makes the later calls do nothing.
void ZVLivingRoomViewController::installAutorotationRule() {
    static const bool installed = [] {
        ZVBaseViewController::setAutorotationRule([] { return screenState().allowsAutorotation(); });
        return true;
    }();
    (void)installed;
}

ZVLivingRoomViewController *ZVLivingRoomViewController::initWithRoomID(const QString &roomId,
                                                                       const QString &name) {
    installAutorotationRule();
    // The brightness display goes over the window the first room opens in.
    QVBrightnessView::sharedBrightnesView();
    // The media stack loads while the room builds and asks for its address.
    QVMediaModule::preload();
    // The room has no parent. The presenter takes it over and deletes it when it closes.
    auto *room = new ZVLivingRoomViewController(roomId, name);
    // The id has to be in the model before initUI, because loading the view in there already
    // starts the information request.
    room->viewModel().setRoomID(roomId);
    room->registerNotification();
    room->initUI();
    return room;
}

ZVLivingRoomViewController::~ZVLivingRoomViewController() {
    qCDebug(lcRoom).noquote()
        << QStringLiteral("%1释放了").arg(QString::fromLatin1(metaObject()->className()));
    // The view goes here, while the room is whole: left to the base class, it would go after the
    // room's own part, and its going-away hook (or a signal of a child of it) would run room code
    // on what is no longer a room.
    QWidget *view = viewIfLoaded();
    // Without the disconnect, deleting the view below would call roomViewDestroyed, which works on
    // a room that is still whole and may schedule its deletion.
    if (view)
        disconnect(view, &QObject::destroyed, this, nullptr);
    // A room destroyed while open (not closed by the presenter) still ends its visit.
    ZVDraggableManager::manager().roomGoingAway(this);
    DelayedCalls::cancelAll(this);
    removeNotification();
    // By now quitTVRoom has taken the shared player out of this view, so only what belongs to the
    // room goes with it.
    delete view;
}

void ZVLivingRoomViewController::presentRoom(const QString &roomId, const QString &name) {
    ZVDraggableManager::manager().showWithRoomId(roomId, name);
}

// The hook captures no room: it asks the presenter at the time of the call, so one installation
// serves all rooms.
void ZVLivingRoomViewController::installPlayerHooks() {
    QVPlayerHooks::shared().transferRoomToView = [](QWidget *view) {
        ZVDraggableManager::manager().transferToView(view);
    };
}

ZVLivingRoomViewController *ZVLivingRoomViewController::currentRoom() {
    return ZVDraggableManager::manager().playerController();
}

QVPlayerView *ZVLivingRoomViewController::playerView() const {
    return m_playerView;
}

void ZVLivingRoomViewController::setPlayerView(QVPlayerView *view) {
    m_playerView = view;
}

LivingRoomViewModel &ZVLivingRoomViewController::viewModel() const {
    return LivingRoomViewModel::manager();
}

std::shared_ptr<IdsFeedItem> ZVLivingRoomViewController::anchorModel() const {
    return viewModel().anchorModel();
}

// ---- Creation ----

void ZVLivingRoomViewController::registerNotification() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, ui::kDeviceOrientationDidChangeNotification,
                       [this](const Notification &) { onDeviceOrientationChange(); });
    center.addObserver(this, UserViewModel::kNotification_DidLogin,
                       [this](const Notification &) { userDidLogin(); });
}

void ZVLivingRoomViewController::removeNotification() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ZVLivingRoomViewController::loadView() {
    auto *view = new RoomView(screenBounds());
    // While its colour fills every pixel of it Qt paints nothing of the screens beneath the room
    // (the home tab's banner and lists were painted under the video at every picture); made
    // clear (the small window, a card), it lets them show around the video.
    view->setOpaqueWhenFilled(true);
    view->setBackgroundColor(kRoomColor);
    // A room whose view went away with its window (the program closing, a test ending) is
    // closed at once rather than at the end of a slide that can no longer run.
    connect(view, &QObject::destroyed, this,
            [this] { ZVDraggableManager::manager().roomViewDestroyed(this); });
    setView(view);
}

void ZVLivingRoomViewController::viewDidLoad() {
    initData();
}

void ZVLivingRoomViewController::initUI() {
    if (m_didInitUI)
        return;
    const qreal w = screenBounds().width();
    // Set before view() is asked for below: loading the view runs initData, which connects the
    // player to the information loader and shows the opening state only if m_playerView is already
    // there.
    m_playerView = QVPlayerView::sharedPlayerView();
    m_playerView->setFrame(QRectF(0, 0, w, w * kPlayerAspect));
    connect(m_playerView->bars(), &QVPlayerBars::fadeStarted, this,
            &ZVLivingRoomViewController::controlBarsDidFade);
    // The first use of the view loads it, and loading starts the room's information request.
    QWidget *room = view();
    ui::addSubview(room, m_playerView);
    QPointer<ZVLivingRoomViewController> self(this);
    // These blocks are stored in the shared player, which outlives the room. They hold a QPointer
    // for that reason, and quitTVRoom takes them out again.
    m_playerView->goBackBlock = [self] {
        if (self)
            self->leaveLivingRoom();
    };
    m_playerView->fullPortraitBlock = [self] {
        if (self)
            self->showFullPortraitUI();
    };
    m_playerView->nomalPortraitBlock = [self] {
        if (self)
            self->showNomalPortraitUI();
    };

    const qreal roomW = ui::bounds(room).width();
    const qreal roomH = ui::bounds(room).height();
    m_anchorBanner = new ZVAnchorBannerView(room);
    m_anchorBanner->anchorIconTapedBlock = [self] {
        if (!self || self->m_quit)
            return;
        ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
        const auto anchor = self->anchorModel();
        if (!anchor || anchor->acc_id().isEmpty() || !hooks.showAnchorPage)
            return;
        // The page is opened first and the room then shrinks to the window, which uncovers it.
        hooks.showAnchorPage(anchor->anchor());
        ZVDraggableManager::manager().moveToWindowModeWithCompletionBlock({});
        // Remembered for the tap on the small window: when the room is full screen again,
        // ZVDraggableManager pops the anchor page and clears this flag.
        screenState().setDidPushAnchorPage(true);
    };
    if (ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
        hooks.makeFollowButton && hooks.bindFollowButton)
        m_anchorBanner->setFocusbtn(hooks.makeFollowButton(), hooks.bindFollowButton);
    const qreal playerBottom = ui::frame(m_playerView).bottom();
    m_anchorBanner->setFrame(QRectF(0, playerBottom, roomW, kBannerHeight));
    ui::addSubview(room, m_anchorBanner);

    const qreal bannerBottom = playerBottom + kBannerHeight;
    m_tableView =
        new ui::ListView(QRectF(0, bannerBottom, roomW, roomH - bannerBottom - kToolBarHeight), room);
    m_tableView->registerClass<LivingRoomCommentCell>(kCellIdentifier);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setRowHeight(24);
    m_tableView->setBackgroundColor(kRoomColor);
    ui::addSubview(room, m_tableView);

    m_unReadMesssageBtn = new ui::Button(room);
    m_unReadMesssageBtn->setBackgroundImage(ui::imageNamed(QStringLiteral("room_newmessage")));
    m_unReadMesssageBtn->setTitleColor(QColor(255, 172, 50));
    m_unReadMesssageBtn->setPixelFont(12);
    connect(m_unReadMesssageBtn, &ui::Button::touchUpInside, this, [this] { hanleUnReadMesssageBtnTaped(); });
    ui::addSubview(room, m_unReadMesssageBtn);
    m_unReadMesssageBtn->hide();
    placeUnreadButton();

    m_chatToolBar = ChatKeyBoard::keyBoard(room);
    m_chatToolBar->setDelegate(this);
    m_chatToolBar->setTransferToView(
        [](QWidget *view) { ZVDraggableManager::manager().transferToView(view); });
    ui::addSubview(room, m_chatToolBar);
    // The chat bar's frame drives the layout of the room: each change of it, from the keyboard or
    // a panel, moves the banner and the list.
    connect(m_chatToolBar, &ui::View::frameChanged, this,
            [this](const QRectF &, const QRectF &frame) { keyboardFrameChanged(frame); });

    // A tap on the list lowers the keyboard and still selects the row under it.
    m_tableTap = new ui::TapGestureRecognizer(this);
    m_tableTap->setCancelsTouchesInView(false);
    connect(m_tableTap, &ui::GestureRecognizer::action, this, [this](ui::GestureRecognizer *r) {
        if (r->state() == ui::GestureState::Ended)
            keyBoardHidden();
    });
    ui::addGestureRecognizer(m_tableView, m_tableTap);
    m_didInitUI = true;
    // Comes last because it fills the banner and the caption made above. Where the banner already
    // has its model, the opening name is not shown there.
    showRoomOpening();
}

// ---- Loading ----

qint64 ZVLivingRoomViewController::retryInitChatRoomCount() const {
    return m_chatLoader ? m_chatLoader->retryInitChatRoomCount() : 1;
}

void ZVLivingRoomViewController::initData() {
    // Both loaders are children of the room and go with it, but quitTVRoom stops them earlier,
    // when the room closes.
    m_chatLoader = new LivingRoomChatLoader(this);
    QPointer<ZVLivingRoomViewController> loaderOwner(this);
    m_chatLoader->setOnJoined([loaderOwner] {
        if (loaderOwner && loaderOwner->isLive())
            loaderOwner->installGiftFlashPanelView();
    });
    m_infoLoader = new LivingRoomInfoLoader(this);
    QPointer<ZVLivingRoomViewController> self(this);
    m_infoLoader->setOnLoaded([self] {
        if (self && self->isLive())
            self->roomInformationLoaded();
    });
    // Until the information comes the video says why, and a tap on it asks at once.
    m_infoLoader->setOnNotNow([self](const ZVError &error) {
        if (self && self->isLive() && self->m_playerView)
            self->m_playerView->roomInformationFailed(error);
    });
    // The final failure is shown on the video in any case. Only the codes QVPlayerView::leavesRoom
    // accepts also close the room, after a delay; with the others it stays open under the message.
    m_infoLoader->setOnFinal([self](const ZVError &error) {
        if (!self || !self->isLive())
            return;
        if (self->m_playerView)
            self->m_playerView->roomInformationFailed(error);
        if (QVPlayerView::leavesRoom(error.code))
            self->deleyLeaveLivingRoom();
    });
    if (m_playerView) {
        connect(m_playerView, &QVPlayerView::roomInformationAsked, m_infoLoader,
                &LivingRoomInfoLoader::tryNow);
        // Said at once, whatever the link does; the information's answer or its failure follows.
        m_playerView->roomOpening();
    }
    // Called after the hooks and the player's connection are in place, so that an answer finds
    // them however fast it comes.
    m_infoLoader->load();
}

// Starts what needs the room's information. The chat, the video and the entry report do not wait
// for one another, so a failure of one leaves the others running.
void ZVLivingRoomViewController::roomInformationLoaded() {
    const auto anchor = anchorModel();
    m_anchorBanner->setModel(anchor);
    loadChatRoomData();
    loadLivingVideoData();
    // Without an anchor the id is empty, and loadShareInfo then asks for nothing.
    loadShareInfo(anchor ? anchor->jump_id() : QString());
    receiptEnterRoomService();
    reloadChatList(true);
}

// A name of blanks counts as no name, and the room id stands in: for room 123 the result is "房间号
// 123". A usable name is returned as it came, blanks at its ends included.
QString ZVLivingRoomViewController::openingName() const {
    if (!m_openingName.trimmed().isEmpty())
        return m_openingName;
    return QStringLiteral("房间号 ") + m_roomID;
}

void ZVLivingRoomViewController::showRoomOpening() {
    if (m_anchorBanner && !m_anchorBanner->model())
        m_anchorBanner->showOpeningName(openingName());
    if (!m_playerView)
        return;
    // The video's caption too, until the information names the room.
    QVPlayerControlView *overlay = m_playerView->controlView();
    // A caption that is already there is kept: it may come from the information, which knows the
    // name better than the opener.
    if (overlay->captionLabel()->text().isEmpty()) {
        overlay->captionLabel()->setText(openingName());
        overlay->setNeedsLayout();
    }
}

void ZVLivingRoomViewController::loadChatRoomData() {
    if (!isLive())
        return;
    QPointer<ZVLivingRoomViewController> self(this);
    // The hook is set before the chat room is joined, so the first lines that arrive already reach
    // the list.
    viewModel().setMessageReceived([self](int added) {
        if (self && self->isLive())
            self->takeNewLines(added);
    });
    m_chatLoader->loadChatRoomData();
}

void ZVLivingRoomViewController::retryloadChatRoomData() {
    if (isLive())
        m_chatLoader->retryloadChatRoomData();
}

void ZVLivingRoomViewController::loadLivingVideoData() {
    if (!m_playerView || !isLive())
        return;
    // The player's data manager fetches the address; the room only decides to leave.
    QPointer<ZVLivingRoomViewController> self(this);
    m_playerView->playRoom(anchorModel(), m_playerModel, [self](const ZVError &error) {
        if (self && self->isLive() && QVPlayerView::leavesRoom(error.code))
            self->deleyLeaveLivingRoom();
    });
}

void ZVLivingRoomViewController::loadShareInfo(const QString &roomId) {
    // Qt's network calls start on the main thread; the model keeps what arrives.
    if (roomId.isEmpty() || !isLive())
        return;
    viewModel().fetchShareInfo(roomId, {});
}

void ZVLivingRoomViewController::receiptEnterRoomService() {
    // Whose entry this is, kept so that the answer and a later login can be compared with the user
    // of that moment.
    m_enteredAs = LivingRoomViewModel::loggedInUserId();
    m_entryUnderWay = true;
    QPointer<ZVLivingRoomViewController> self(this);
    viewModel().receiptEnterRoomService([self](const std::optional<ZVError> &error) {
        if (!self || !self->isLive())
            return;
        self->m_entryUnderWay = false;
        // Somebody logged in while it was under way: what came was the visitor's.
        if (self->m_enteredAs != LivingRoomViewModel::loggedInUserId()) {
            // For example, an entry sent for user A is answered after B has logged in: the answer
            // is dropped, and a new entry goes out that notes B.
            self->receiptEnterRoomService();
            return;
        }
        if (error) {
            // Not taken now (the service away or busy): the watching reward and the user's powers
            // in the room come with the entry, so it is reported again until the service takes it.
            self->m_entryRetry.failed();
            // By the time the retry fires, a login may have started an entry of its own; with one
            // under way the retry does nothing, so two never run side by side from here.
            self->m_entryRetry.schedule([self] {
                if (self && self->isLive() && !self->m_entryUnderWay)
                    self->receiptEnterRoomService();
            });
            return;
        }
        self->m_entryRetry.succeeded();
        self->showWatchingRewardView();
    });
}

void ZVLivingRoomViewController::userDidLogin() {
    // Before the first report the loading's own will be the user's, and one under way is followed
    // by another when it ends. The player announces a login when it turns with the login panel
    // up, and nobody has logged in then.
    if (!isLive() || !m_enteredAs || m_entryUnderWay || *m_enteredAs == LivingRoomViewModel::loggedInUserId())
        return;
    receiptEnterRoomService();
}

void ZVLivingRoomViewController::showWatchingRewardView() {
    const auto authority = viewModel().roomAuthorityModel();
    // Without an authority model there is no status, and no reward view is made.
    const auto status =
        authority ? ZVJSONMapper::modelWithJSON<WatchingRewardModel>(authority->watching_reward_status())
                  : nullptr;
    QWidget *room = viewIfLoaded();
    if (m_rewardView && status) {
        // A later entry (the user's, after a login in the room) brings the state the service now
        // counts for whoever watches.
        m_rewardView->setConfigModel(status);
        m_rewardView->startService();
        return;
    }
    // From here on the view is made for the first time. It takes a loaded room view and a status
    // that enables the reward; otherwise the room goes without it until a later entry brings one.
    if (!room || m_rewardView || !status || !status->watchingRewardEnable())
        return;
    auto *reward = new ZVWatchingRewardView;
    reward->setConfigModel(status);
    if (const auto anchor = viewModel().anchorModel())
        reward->setRoomID(anchor->jump_id());
    m_rewardView = reward;
    // The room may have become a small window while the entry was under way. setDetailViewsHidden
    // has noted that, so the new view starts hidden like the other details.
    reward->setHidden(m_detailViewsHidden);
    // Its places follow the room view's and the overlay's size (a turn resizes them later).
    room->installEventFilter(this);
    if (m_playerView)
        m_playerView->controlView()->installEventFilter(this);
    // Judged by the last turn this room has laid itself out for, not by how the device is held
    // now.
    const bool landscape = m_lastOrientation == qint64(ui::InterfaceOrientation::LandscapeRight) ||
                           m_lastOrientation == qint64(ui::InterfaceOrientation::LandscapeLeft);
    const Pattern pattern = m_playerView ? Pattern(m_playerView->currentScreenPattern()) : Pattern::Inline;
    // Landscape needs both the turn and the player's landscape pattern. A portrait room with the
    // full-portrait pattern gets the full-portrait place, and anything else the normal one.
    placeWatchingReward(landscape && pattern == Pattern::Landscape ? ZVWatchingRewardUIStatusLandscape
                        : pattern == Pattern::FullPortrait         ? ZVWatchingRewardUIStatusFullPortrait
                                                                   : ZVWatchingRewardUIStatusNormal);
    // A view that appears over the large video has to match the bars at once, since
    // controlBarsDidFade only tells of later fades.
    if (landscape || pattern == Pattern::FullPortrait)
        ui::setAlpha(reward, controlBarsShown() ? 1 : 0);
    reward->startService();
}

QWidget *ZVLivingRoomViewController::rewardView() const {
    return m_rewardView;
}

void ZVLivingRoomViewController::placeWatchingReward(qint64 uiStatus) {
    QWidget *room = viewIfLoaded();
    if (!m_rewardView || !room)
        return;
    // In landscape the reward sits in the player's overlay, because the video covers the room's
    // own views. Without a player it stays in the room.
    QWidget *host = uiStatus == ZVWatchingRewardUIStatusLandscape && m_playerView
                        ? static_cast<QWidget *>(m_playerView->controlView())
                        : room;
    // Added only on a change of host, as adding it again could disturb the stacking order.
    if (m_rewardView->parentWidget() != host)
        ui::addSubview(host, m_rewardView);
    m_rewardView->setUIStatus(uiStatus);
    if (host == room) {
        restackOverTable();
    } else {
        m_rewardView->raise();
        // Each placing in landscape comes through here. Qt::UniqueConnection keeps the connection
        // single; it needs a member function as the slot, so a lambda would not do.
        if (LandscapeChatKeyBoard *bar = landscapeChatBar())
            connect(bar, &ui::View::frameChanged, this, &ZVLivingRoomViewController::layoutWatchingReward,
                    Qt::UniqueConnection);
    }
    layoutWatchingReward();
}

void ZVLivingRoomViewController::layoutWatchingReward() {
    QWidget *host = m_rewardView ? m_rewardView->parentWidget() : nullptr;
    if (!host)
        return;
    // For a host 800 high, the normal place has its lower edge at 800 - 70 = 730. The other two
    // have their centre at 400 - 20 = 380, whatever the view's height is, because half of it is
    // added to the lower edge and all of it taken off for the top.
    const QRectF b = ui::bounds(host);
    const qreal w = ZVWatchingRewardView::kWidth;
    const qreal h = ZVWatchingRewardView::kHeight;
    // Portrait: 70 above the bottom; full screen and landscape: 20 above the middle.
    qreal bottom = m_rewardView->uiStatus() == ZVWatchingRewardUIStatusNormal ? b.height() - 70
                                                                              : b.height() / 2 - 20 + h / 2;
    // The landscape chat bar raised over the keyboard or a panel would cover it: it waits above.
    if (const QWidget *bar = landscapeChatBar(); bar && bar->parentWidget() == host && bar->isVisible()) {
        // At rest the bar ends at the lower edge of the host; half a point of slack absorbs
        // rounding. Once it is raised, the smaller of the two edges wins, so the bar can push the
        // reward up but never down.
        const qreal barTop = ui::frame(bar).top();
        if (barTop + ChatKeyBoardBase::kChatToolBarHeight < b.height() - 0.5)
            bottom = std::min(bottom, barTop - kRewardGapOverChatBar);
    }
    // The right edge stays 2 points inside the host.
    ui::setFrame(m_rewardView, QRectF(b.width() - 2 - w, bottom - h, w, h));
}

// Null without a player, and also when the overlay's chat bar is of another class, so callers have
// to check.
LandscapeChatKeyBoard *ZVLivingRoomViewController::landscapeChatBar() const {
    return m_playerView ? qobject_cast<LandscapeChatKeyBoard *>(m_playerView->controlView()->chatToolBar())
                        : nullptr;
}

// Puts the reward directly above the chat list and below whatever lies over the list, then brings
// the gift flash panel to the front. It has to run again whenever the list has been raised.
void ZVLivingRoomViewController::restackOverTable() {
    QWidget *room = viewIfLoaded();
    if (!room || !m_tableView)
        return;
    if (m_rewardView && m_rewardView->parentWidget() == room) {
        // Qt stacks siblings in the order of their parent's children.
        QWidget *above = nullptr;
        // Looks for the first widget after the list, leaving out the reward itself. With the
        // children table, button, chat bar, reward it finds the button, and the reward goes
        // between table and button. With nothing after the list, raising the reward has the same
        // effect.
        bool afterTable = false;
        for (QObject *child : room->children()) {
            if (child == m_tableView) {
                afterTable = true;
            } else if (afterTable && child != m_rewardView && child->isWidgetType()) {
                above = static_cast<QWidget *>(child);
                break;
            }
        }
        if (above)
            m_rewardView->stackUnder(above);
        else
            m_rewardView->raise();
    }
    if (m_giftFlashPanel)
        m_giftFlashPanel->raise();
}

bool ZVLivingRoomViewController::eventFilter(QObject *watched, QEvent *event) {
    // The filter sits on the room view and on the overlay, but only the one that holds the reward
    // now matters. The event is passed on in either case.
    if (event->type() == QEvent::Resize && m_rewardView && watched == m_rewardView->parentWidget())
        layoutWatchingReward();
    return ZVBaseViewController::eventFilter(watched, event);
}

// ---- Leaving ----

void ZVLivingRoomViewController::leaveLivingRoom() {
    // A second call during the slide, from another tap or a late error, must not start a second
    // one.
    if (m_quit || m_leaving)
        return;
    m_leaving = true;
    // Drops a delayed leave or rescroll still waiting, which would otherwise fire during the
    // slide.
    DelayedCalls::cancelAll(this);
    QWidget *room = viewIfLoaded();
    QPointer<ZVLivingRoomViewController> self(this);
    // Goes to the overload that takes the room: if the presenter shows another room by the end of
    // the slide, that one is left open.
    auto close = [self] {
        if (self)
            ZVDraggableManager::manager().quitDraggableTVRoom(self);
    };
    // With no view there is nothing to slide, and the room closes right away.
    if (!room) {
        close();
        return;
    }
    const QRectF b = screenBounds();
    ui::Animator::animate(kLeaveSlideSeconds,
                          {ui::Change::frameTo(room, QRectF(0, b.height(), b.width(), b.height()))},
                          [close](bool) { close(); }, {0, ui::Curve::EaseInOut});
}

void ZVLivingRoomViewController::deleyLeaveLivingRoom() {
    if (!isLive())
        return;
    // Waits before leaving, so the failure shown on the video stays there for a while. Leaving by
    // hand or quitting cancels the wait.
    DelayedCalls::after(
        this, kLeaveDelay, [this] { leaveLivingRoom(); }, kLeaveName);
}

void ZVLivingRoomViewController::quitTVRoom() {
    // Quitting runs once. The presenter quits a room at closing and its destructor asks again
    // later, when the next room may already use the shared model and player; without this check
    // that second call would reset them under it.
    if (m_quit)
        return;
    // Set before anything is torn down, so that what the steps below set off already finds the
    // room closed.
    m_quit = true;
    DelayedCalls::cancelAll(this);
    if (m_chatLoader)
        m_chatLoader->quit();
    if (m_infoLoader)
        m_infoLoader->quit();
    if (m_playerView) {
        // The player lives on and would keep asking the stopped loader for the room's information.
        disconnect(m_playerView, nullptr, m_infoLoader, nullptr);
        m_playerView->cancelAutoFadeOutControlBar();
    }
    LivingRoomViewModel &model = viewModel();
    // The model serves the next room too, so the data and both hooks of this one are taken out.
    // The presenter quits the old room before it builds the new one, so this comes ahead of the
    // new room's own set-up.
    model.reset();
    model.setMessageReceived({});
    model.setFlashMessage({});
    disMissGiftView();
    if (m_rewardView) {
        m_rewardView->stopService();
        m_rewardView->deleteLater();
    }
    resetPlayer();
    m_currentHoldMessage.reset();
    // The list is emptied together with its lines: a reload with the old lines would show a room
    // that has closed.
    m_shownLines.clear();
    if (m_tableView)
        m_tableView->reloadData();
    if (m_playerView) {
        // The blocks point at this room. Left in place, the shared player would keep them until
        // the next room sets its own.
        m_playerView->goBackBlock = nullptr;
        m_playerView->fullPortraitBlock = nullptr;
        m_playerView->nomalPortraitBlock = nullptr;
        // The player is taken out only if it still lies in this room's view; placed elsewhere, it
        // is not this room's to remove.
        if (viewIfLoaded() && m_playerView->parentWidget() == viewIfLoaded())
            ui::removeFromSuperview(m_playerView);
    }
    // Cleared last, as resetPlayer and the steps above still need it.
    m_playerView = nullptr;
}

void ZVLivingRoomViewController::resetPlayer() {
    if (m_playerView) {
        m_playerView->setViewModel(nullptr);
        m_playerView->resetPlayer();
    }
}

// ---- The chat list ----

// The list shows the pool's lines as it last took them (reloadChatList), so that its counts and
// rows agree between the steps of one update.
int ZVLivingRoomViewController::numberOfSectionsInListView(ui::ListView *) {
    // No lines means no section at all. reloadChatList checks for exactly one section, so the
    // first lines after an empty list come by a full reload.
    return m_shownLines.isEmpty() ? 0 : 1;
}

int ZVLivingRoomViewController::listViewNumberOfRowsInSection(ui::ListView *, int) {
    return int(m_shownLines.size());
}

ui::CollectionViewCell *ZVLivingRoomViewController::listViewCellForRowAtIndexPath(ui::ListView *list,
                                                                                  const ui::IndexPath &path) {
    // The cast relies on initUI having registered LivingRoomCommentCell under this identifier.
    auto *cell =
        static_cast<LivingRoomCommentCell *>(list->dequeueReusableCellWithIdentifier(kCellIdentifier, path));
    // A row beyond the lines gets an emptied cell: a reused one would otherwise still show its
    // former line.
    if (path.item() >= 0 && path.item() < m_shownLines.size())
        cell->updateUIWithMessage(m_shownLines.at(path.item()), viewModel().roomAuthorityModel());
    else
        cell->resetUI();
    return cell;
}

void ZVLivingRoomViewController::listViewDidSelectRowAtIndexPath(ui::ListView *list,
                                                                 const ui::IndexPath &path) {
    list->deselectItemAtIndexPath(path, true);
    didSelectLine(path.item());
}

// Brings the list in line with the model's pool, with row steps where the pool has only slid and
// with a full reload otherwise or when whole is set. The full reload also covers an empty pool and
// a first line that the list does not know.
void ZVLivingRoomViewController::reloadChatList(bool whole) {
    if (!m_tableView)
        return;
    const auto &pool = viewModel().messageArray();
    const QList<LivingRoomViewModel::Line> lines = pool ? *pool : QList<LivingRoomViewModel::Line>();
    // The pool loses lines at its start (the oldest, when full) and gains them at its end: the
    // list takes the same steps and keeps the other rows. Anything else reloads.
    const qsizetype dropped = whole || lines.isEmpty() ? -1 : m_shownLines.indexOf(lines.first());
    // Shown A B C D and a pool of C D E give dropped 2 and kept 2: C and D match, rows 0 and 1 are
    // deleted, and E is inserted as row 2.
    const qsizetype kept = dropped < 0 ? 0 : m_shownLines.size() - dropped;
    // The size test comes before std::equal, which would read past the end of a pool shorter than
    // the kept lines. The list's own counts have to agree as well, or its row steps would start
    // from the wrong state.
    const bool slid = dropped >= 0 && lines.size() >= kept && m_tableView->numberOfSections() == 1 &&
                      m_tableView->numberOfRowsInSection(0) == m_shownLines.size() &&
                      std::equal(m_shownLines.cbegin() + dropped, m_shownLines.cend(), lines.cbegin());
    if (!slid) {
        m_shownLines = lines;
        m_tableView->reloadData();
        return;
    }
    std::vector<ui::IndexPath> rows;
    // The lines are removed before the list is told, because it may ask for its row count during
    // the step and must then get the new one.
    if (dropped > 0) {
        m_shownLines.remove(0, dropped);
        for (int r = 0; r < int(dropped); ++r)
            rows.push_back(ui::IndexPath::forRow(r, 0));
        m_tableView->deleteRowsAtIndexPaths(rows);
    }
    // Row numbers for the insertion count from the list after the deletion, so the new ones start
    // at kept.
    if (lines.size() > kept) {
        m_shownLines = lines;
        rows.clear();
        for (int r = int(kept); r < int(lines.size()); ++r)
            rows.push_back(ui::IndexPath::forRow(r, 0));
        m_tableView->insertRowsAtIndexPaths(rows);
    }
}

void ZVLivingRoomViewController::scrollViewDidEndDecelerating(ui::ScrollView *) {
    stoppedScrolling();
}

void ZVLivingRoomViewController::scrollViewDidEndDragging(ui::ScrollView *, bool willDecelerate) {
    // When the list goes on decelerating, scrollViewDidEndDecelerating brings the same step later,
    // at the place where the list really stops.
    if (!willDecelerate)
        stoppedScrolling();
}

void ZVLivingRoomViewController::takeNewLines(int count) {
    if (!m_tableView)
        return;
    // Decided once for all the lines of the change, by the list as it was before them.
    const bool following = isFollowingEnd();
    // The reload comes before the rule, which needs the content height with the new lines in it.
    reloadChatList();
    applyScrollingRule(count, following);
}

// Tells whether the list is close enough to its end to go along with new lines. Content 1000 high,
// scrolled to 560 in a list 400 high, leaves 40, which is compared with kReadingDistance. The
// caller makes sure that there is a list.
bool ZVLivingRoomViewController::isFollowingEnd() const {
    const qreal toEnd = m_tableView->contentSize().height() -
                        (m_tableView->contentOffset().y() + m_tableView->bounds().height());
    // Its own scroll to the end still under way counts as being there.
    return toEnd <= kReadingDistance || (m_tableView->isScrollAnimating() && !m_tableView->isUserScrolling());
}

// Judges the list where it stands now, so it suits the moment when scrolling has stopped. With
// false no line is counted.
void ZVLivingRoomViewController::scrollToBottomFromMesssageCallBack(bool newLine) {
    applyScrollingRule(newLine ? 1 : 0, false);
}

// Content 1000, list height 400 and offset 500 leave 100 below, more than 60: with 2 unread and 3
// new lines the count becomes 5, shown on the button under the inline video. Had the list followed
// the end, the greatest offset would stand in for 500, nothing would be left below, and the list
// would scroll down with the count at 0.
void ZVLivingRoomViewController::applyScrollingRule(qint64 newLines, bool followedEnd) {
    if (!m_tableView)
        return;
    const QSizeF content = m_tableView->contentSize();
    const QRectF b = m_tableView->bounds();
    ZVLivingRoomScrolling::Input in;
    in.contentHeight = content.height();
    in.boundsHeight = b.height();
    // A list that followed the end before the new lines is judged as at the new end.
    in.offsetY = followedEnd ? m_tableView->maximumContentOffset().y() : m_tableView->contentOffset().y();
    in.newLines = newLines;
    in.screenPattern = m_playerView ? m_playerView->currentScreenPattern() : 1;
    in.unread = m_unreadMesaage;
    const auto out = ZVLivingRoomScrolling::decide(in);
    m_unreadMesaage = out.unread;
    if (out.showButton) {
        m_unReadMesssageBtn->setTitle(QStringLiteral("%1条未读消息").arg(out.unread));
        m_unReadMesssageBtn->show();
        m_unReadMesssageBtn->raise();
    } else {
        m_unReadMesssageBtn->hide();
    }
    // The rectangle is the last screenful: for content 1000 and a list 400 high it starts at 600.
    if (out.scrollToEnd)
        m_tableView->scrollRectToVisible(QRectF(0, content.height() - b.height(), b.width(), b.height()),
                                         true);
}

// With no new lines the rule keeps the count while the user reads further up, and clears it with
// the button once the list rests near its end.
void ZVLivingRoomViewController::stoppedScrolling() {
    scrollToBottomFromMesssageCallBack(false);
}

void ZVLivingRoomViewController::hanleUnReadMesssageBtnTaped() {
    if (!m_tableView)
        return;
    // A full reload before the jump, so the end scrolled to is the end of the pool as it is now.
    reloadChatList(true);
    m_unreadMesaage = 0;
    m_unReadMesssageBtn->hide();
    m_tableView->scrollToBottom(true);
}

// A button 100 by 34, centred, its lower edge 6 above the list's. For a list 400 wide that ends at
// 700 it lies at x 150, y 660. It is worked out from the list's frame, so it has to be placed
// again after the list moves.
QRectF ZVLivingRoomViewController::unreadButtonFrame() const {
    const QRectF t = m_tableView ? ui::frame(m_tableView) : QRectF();
    return QRectF((t.width() - 100) / 2, t.bottom() - 34 - 6, 100, 34);
}

void ZVLivingRoomViewController::placeUnreadButton() {
    if (m_unReadMesssageBtn)
        ui::setFrame(m_unReadMesssageBtn, unreadButtonFrame());
}

void ZVLivingRoomViewController::keyBoardHidden() {
    if (m_chatToolBar)
        m_chatToolBar->keyboardDown();
}

void ZVLivingRoomViewController::keyboardFrameChanged(const QRectF &frame) {
    // The banner and the list follow the bar only under the inline video. In the other patterns
    // and in the small window they are laid out differently or hidden, and moving them would undo
    // that.
    if (!m_playerView || m_playerView->currentScreenPattern() != int(Pattern::Inline) ||
        screenState().isSmall() || !isLive())
        return;
    QWidget *room = viewIfLoaded();
    if (!room)
        return;
    const qreal w = screenBounds().width();
    const qreal roomW = ui::bounds(room).width();
    const qreal roomH = ui::bounds(room).height();
    // The bar is down when its top plus its resting height meets the room's lower edge. If that
    // height were 50 in a room 800 high, y 750 would be down and y 450 raised.
    const bool raised = frame.y() + kToolBarHeight != roomH;
    if (raised) {
        m_playerView->hideControlView();
        // The order matters: the list goes over the video, the bar over the list, and the reward
        // then finds its place between them again.
        m_tableView->raise();
        if (m_chatToolBar)
            m_chatToolBar->raise();
        restackOverTable();
    }
    m_playerView->setFrame(QRectF(0, 0, w, w * kPlayerAspect));
    std::vector<ui::Change> changes;
    if (raised) {
        // Raised, the banner folds away and the list takes all the height above the bar, at alpha
        // 0.8 so that the video shows through it.
        changes = {ui::Change::frameTo(m_anchorBanner, QRectF(0, 0, roomW, 0)),
                   ui::Change::alphaTo(m_anchorBanner, 0),
                   ui::Change::frameTo(m_tableView, QRectF(0, 0, roomW, frame.y())),
                   ui::Change::alphaTo(m_tableView, 0.8)};
    } else {
        // Down again, each view goes back to the place initUI gave it, with full alpha.
        const QRectF banner(0, w * kPlayerAspect, roomW, kBannerHeight);
        changes = {ui::Change::frameTo(m_anchorBanner, banner), ui::Change::alphaTo(m_anchorBanner, 1),
                   ui::Change::frameTo(m_tableView, QRectF(0, banner.bottom(), roomW,
                                                           roomH - banner.bottom() - kToolBarHeight)),
                   ui::Change::alphaTo(m_tableView, 1)};
    }
    ui::Animator::animate(kKeyboardFollowSeconds, std::move(changes));
    placeUnreadButton();
}

// ---- Keyboard hand-offs ----

void ZVLivingRoomViewController::chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                                               const std::function<void()> &success,
                                                               const std::function<void()> &error) {
    // When the room is not live the message is dropped, and neither callback runs.
    if (isLive())
        viewModel().sendCustomMessage(message, success, error);
}

void ZVLivingRoomViewController::chatKeyBoardShouldShowGiftPanel(ChatKeyBoardBase *) {
    ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
    // Kept so that disMissGiftView can hand the panel back on a turn to landscape or when the room
    // quits.
    if (isLive() && hooks.showPortraitGiftView)
        m_giftView = hooks.showPortraitGiftView(this);
}

void ZVLivingRoomViewController::disMissGiftView() {
    ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
    if (m_giftView && hooks.dismissGiftView)
        hooks.dismissGiftView(m_giftView);
    m_giftView = nullptr;
}

void ZVLivingRoomViewController::installGiftFlashPanelView() {
    ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
    QWidget *room = viewIfLoaded();
    // One panel per room: a second joining finds it and changes nothing. Without the hook the room
    // has no flash display.
    if (!room || m_giftFlashPanel || !hooks.makeGiftFlashPanel)
        return;
    m_giftFlashPanel = hooks.makeGiftFlashPanel(this);
    if (!m_giftFlashPanel)
        return;
    ui::setFrame(m_giftFlashPanel, QRectF(0, ui::bounds(room).height() / 2 - 20, 260, 130));
    ui::addSubview(room, m_giftFlashPanel);
    QPointer<ZVLivingRoomViewController> self(this);
    // Set only once there is a panel to show the lines. The hook lies in the shared model, so it
    // checks the room and the panel at each call, and quitTVRoom removes it.
    viewModel().setFlashMessage([self](const std::shared_ptr<RCRichMessage> &line) {
        ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
        if (self && self->isLive() && self->m_giftFlashPanel && hooks.addFlashMessage)
            hooks.addFlashMessage(self->m_giftFlashPanel, line);
    });
}

// ---- Patterns and turns ----

void ZVLivingRoomViewController::setDetailViewsHidden(bool hidden) {
    // Noted for a reward view that is made later, which then starts hidden or shown like the rest.
    m_detailViewsHidden = hidden;
    // The alphas are left as they are here: a list dimmed by the raised keyboard keeps its 0.8.
    setDetailsHidden(hidden, false);
    if (m_rewardView)
        m_rewardView->setHidden(hidden);
}

void ZVLivingRoomViewController::setStatusBarHiddenWhileInFront(bool hidden) {
    if (std::exchange(m_statusBarHiddenInFront, hidden) != hidden)
        setNeedsStatusBarAppearanceUpdate(); // a drag says so at every step
}

// Shows or hides the list, the chat bar and the banner together. Called for a view that is
// missing, it skips it. With resetAlpha, showing them also undoes the fading the raised keyboard
// causes.
void ZVLivingRoomViewController::setDetailsHidden(bool hidden, bool resetAlpha) {
    for (QWidget *w : {static_cast<QWidget *>(m_tableView), static_cast<QWidget *>(m_chatToolBar.data()),
                       static_cast<QWidget *>(m_anchorBanner)}) {
        if (!w)
            continue;
        w->setHidden(hidden);
        if (!hidden && resetAlpha)
            ui::setAlpha(w, 1);
    }
}

void ZVLivingRoomViewController::showFullPortraitUI() {
    if (!isLive() || !m_playerView)
        return;
    setDetailsHidden(true);
    const QRectF b = screenBounds();
    ui::Animator::animate(kPatternChangeSeconds,
                          {ui::Change::frameTo(m_playerView, QRectF(0, 0, b.width(), b.height()))});
    placeWatchingReward(ZVWatchingRewardUIStatusFullPortrait);
    keyBoardHidden();
    // The presenter listens to this code: it turns its pans on for 1, off for 3, and ignores the
    // rest.
    if (m_delegate)
        m_delegate->didDeviceOrientationChange(this, kFullPortraitOrientationCode);
}

void ZVLivingRoomViewController::showNomalPortraitUI() {
    if (!isLive() || !m_playerView)
        return;
    setDetailsHidden(false);
    const QRectF b = screenBounds();
    const qreal playerH = b.width() * kPlayerAspect;
    ui::Animator::animate(kPatternChangeSeconds,
                          {ui::Change::frameTo(m_playerView, QRectF(0, 0, b.width(), playerH))});
    const QRectF banner(0, playerH, ui::bounds(view()).width(), kBannerHeight);
    // The banner and the list are put in place at once, while only the player shrinks by
    // animation.
    m_anchorBanner->setFrame(banner);
    ui::setFrame(m_tableView,
                 QRectF(0, banner.bottom(), b.width(), b.height() - banner.bottom() - kToolBarHeight));
    placeUnreadButton();
    placeWatchingReward(ZVWatchingRewardUIStatusNormal);
    // Bars hidden over the full-screen video took the reward with them; under the video it shows.
    if (m_rewardView)
        ui::setAlpha(m_rewardView, 1);
    if (m_delegate)
        m_delegate->didDeviceOrientationChange(this, statusBarCode());
    // The list has a new height by now, so the scrolling rule runs again after a delay: a list
    // near its end goes back to it, one being read stays.
    DelayedCalls::after(
        this, kRescrollDelay, [this] { stoppedScrolling(); }, kRescrollName);
}

void ZVLivingRoomViewController::onDeviceOrientationChange() {
    const RoomScreenState &state = screenState();
    // Only a landscape stream with an address takes part in turns. The small window and the
    // full-portrait pattern keep their own layout whatever the device does.
    if (!isLive() || !m_playerView || state.isSmall() || !state.hasStreamAddress() ||
        state.streamOrientation() != RoomScreenState::StreamOrientation::Landscape ||
        m_playerView->currentScreenPattern() == int(Pattern::FullPortrait))
        return;
    // Landscape and upright portrait are handled below. Any other orientation leaves the layout
    // and m_lastOrientation untouched, so the next turn is compared with the last one laid out.
    const ui::InterfaceOrientation o = ui::Application::shared().statusBarOrientation();
    const qint64 code = qint64(o);
    // The notification can repeat for the same orientation; without this test the whole layout
    // would run again each time.
    if (code == m_lastOrientation)
        return;
    auto *room = static_cast<ui::View *>(view());
    if (ui::isLandscape(o)) {
        room->setBackgroundColor(Qt::black);
        setDetailsHidden(true);
        QPointer<ZVLivingRoomViewController> self(this);
        // The screen's bounds are read when the turn has been laid out.
        DelayedCalls::onMain(this, [self] {
            if (self && self->isLive() && self->m_playerView)
                self->m_playerView->setFrame(screenBounds());
        });
        // showWatchingRewardView reads this value when the reward is first made after the turn.
        m_lastOrientation = code;
        if (m_rewardView)
            ui::setAlpha(m_rewardView, controlBarsShown() ? 1 : 0);
        keyBoardHidden();
        disMissGiftView();
        showLandScapeUI();
        if (m_delegate)
            m_delegate->didDeviceOrientationChange(this, code);
    } else if (o == ui::InterfaceOrientation::Portrait) {
        room->setBackgroundColor(kRoomColor);
        setDetailsHidden(false);
        if (m_rewardView)
            ui::setAlpha(m_rewardView, 1);
        const QRectF b = screenBounds();
        const qreal playerH = b.width() * kPlayerAspect;
        m_playerView->setFrame(QRectF(0, 0, b.width(), playerH));
        // The banner starts where the video ends and the list where the banner ends, down to the
        // chat bar, the same split as in showNomalPortraitUI.
        const QRectF banner(0, playerH, ui::bounds(room).width(), kBannerHeight);
        m_anchorBanner->setFrame(banner);
        ui::setFrame(m_tableView,
                     QRectF(0, banner.bottom(), b.width(), b.height() - banner.bottom() - kToolBarHeight));
        m_lastOrientation = qint64(ui::InterfaceOrientation::Portrait);
        showPortraitUI();
        if (m_delegate)
            m_delegate->didDeviceOrientationChange(this, m_lastOrientation);
    }
}

void ZVLivingRoomViewController::showLandScapeUI() {
    // In landscape the panel's top lies 40 above the middle of the view, at 160 for a height of
    // 400; in portrait it lies 20 above.
    if (m_giftFlashPanel)
        ui::setFrame(m_giftFlashPanel, QRectF(0, ui::bounds(view()).height() / 2 - 40, 270, 130));
    placeWatchingReward(ZVWatchingRewardUIStatusLandscape);
}

void ZVLivingRoomViewController::showPortraitUI() {
    if (m_giftFlashPanel)
        ui::setFrame(m_giftFlashPanel, QRectF(0, ui::bounds(view()).height() / 2 - 20, 270, 130));
    placeUnreadButton();
    placeWatchingReward(ZVWatchingRewardUIStatusNormal);
    DelayedCalls::after(
        this, kRescrollDelay, [this] { stoppedScrolling(); }, kRescrollName);
}

bool ZVLivingRoomViewController::controlBarsShown() const {
    return m_playerView && m_playerView->bars()->isShownOrShowing();
}

void ZVLivingRoomViewController::controlBarsDidFade(bool in) {
    // Over the full-screen video the reward shows and hides with the bars, from the moment their
    // fade starts; under the inline video it stays.
    if (!m_rewardView)
        return;
    // Fading in shows the reward in any pattern, so it cannot stay invisible when the pattern has
    // changed in between.
    if (in) {
        ui::setAlpha(m_rewardView, 1);
        return;
    }
    const bool landscape = ui::isLandscape(ui::Application::shared().statusBarOrientation());
    if (landscape || (m_playerView && m_playerView->currentScreenPattern() == int(Pattern::FullPortrait)))
        ui::setAlpha(m_rewardView, 0);
}

// ---- The chat lines' sheets ----

void ZVLivingRoomViewController::didSelectLine(int row) {
    // The row comes from the list, and the lines may have changed since, so it is checked against
    // what is shown now.
    if (!isLive() || row < 0 || row >= m_shownLines.size())
        return;
    const auto line = m_shownLines.at(row);
    const auto &sender = line->senderUserInfo();
    const QString senderId = sender ? sender->userId : QString();
    // A sheet opens for item ids from 100 to 199, both included; 99 and 200 open none. Lines
    // without a sender id and the user's own lines open none either.
    const qint64 item = line->itemIdValue();
    if (senderId.isEmpty() || senderId == LivingRoomViewModel::loggedInUserId() || item < 100 || item > 199)
        return;
    // Past the test above the sender id is not empty, so the sender is known to exist.
    const QString name = sender->name;
    const auto titled = [&name](const char *withName, const char *without) {
        return name.isEmpty() ? QString::fromUtf8(without)
                              : RoomText::fill(QString::fromUtf8(withName), {name});
    };
    // The sheets work on this line, not on a row number: rows shift when the pool drops its oldest
    // lines, and the line stays held even after it has left the list.
    m_currentHoldMessage = line;
    // The room master gets the managing sheet, whoever the sender is. Anyone else gets the sheet
    // to unblock a sender already blocked, or else the one to block.
    if (viewModel().isRoomMaster()) {
        showSheet(ManageSheet, titled("禁言/拉黑用户%@", "禁言/拉黑"),
                  {QStringLiteral("禁言"), QStringLiteral("拉黑")});
    } else if (viewModel().roomAuthorityManager().isBlockUserWithID(senderId)) {
        showSheet(UnblockSheet, titled("举报/解除屏蔽用户%@", "举报/解除屏蔽"),
                  {QStringLiteral("解除屏蔽"), QStringLiteral("举报")});
    } else {
        showSheet(BlockSheet, titled("举报/屏蔽用户%@", "举报/屏蔽"),
                  {QStringLiteral("屏蔽"), QStringLiteral("举报")});
    }
}

// Shows a sheet whose tag tells actionSheetClickedButtonAtIndex which choices the indexes stand
// for. The order of the buttons is therefore part of the contract between the two.
void ZVLivingRoomViewController::showSheet(int tag, const QString &title, const QStringList &buttons,
                                           bool blackTranslucent) {
    auto *sheet = new ui::ActionSheet(title, QStringLiteral("取消"), QString(), buttons);
    sheet->setTag(tag);
    if (blackTranslucent)
        sheet->setStyle(ui::ActionSheet::Style::BlackTranslucent);
    QPointer<ZVLivingRoomViewController> self(this);
    // The buttons in order, then the cancel button.
    const int cancel = int(buttons.size());
    // Cancel is reported as the number of buttons: with two buttons the choices are 0 and 1 and
    // cancel is 2, which the branches for the choices do not take.
    sheet->setClickedHandler([self, tag, sheet, cancel](int index) {
        if (self)
            self->actionSheetClickedButtonAtIndex(tag, index == sheet->cancelButtonIndex() ? cancel : index);
    });
    sheet->show();
}

void ZVLivingRoomViewController::showReportView() {
    showSheet(ReportSheet, QStringLiteral("请选择举报类型"),
              {QStringLiteral("举报弹幕"), QStringLiteral("举报昵称"), QStringLiteral("举报头像")}, true);
}

void ZVLivingRoomViewController::actionSheetClickedButtonAtIndex(int tag, int buttonIndex) {
    // A copy, because the branches below reset m_currentHoldMessage while the line and its sender
    // are still in use.
    const auto line = m_currentHoldMessage;
    if (!line || !isLive())
        return;
    const auto &sender = line->senderUserInfo();
    const QString senderId = sender ? sender->userId : QString();
    const QString name = sender ? sender->name : QString();
    LivingRoomViewModel &model = viewModel();
    const auto tip = [&name](const char *withName, const char *without) {
        TipManager::showTip(name.isEmpty() ? QString::fromUtf8(without)
                                           : RoomText::fill(QString::fromUtf8(withName), {name}));
    };
    switch (tag) {
    case ManageSheet:
        // The line stays held for the next sheet, which asks for the length of the silence. The
        // second choice acts at once and lets the line go.
        if (buttonIndex == 0) {
            showSheet(SilenceSheet, QStringLiteral("请选择禁言时长"),
                      {QStringLiteral("5分钟"), QStringLiteral("1小时"), QStringLiteral("24小时"),
                       QStringLiteral("解除禁言")});
        } else if (buttonIndex == 1) {
            model.handleUerAuthorityActcionByMessage(*line, 2, {});
            m_currentHoldMessage.reset();
        }
        break;
    case SilenceSheet: {
        // Seconds, in the order of the sheet's first three buttons: 300 for 5分钟, 3600 for 1小时,
        // 86400 for 24小时. The fourth button, index 3, lifts the silence with action 3 and needs no
        // time.
        static const qint64 durations[] = {300, 3600, 86400};
        if (buttonIndex >= 0 && buttonIndex < 3)
            model.handleUerAuthorityActcionByMessage(*line, 1,
                                                     {{QStringLiteral("time"), durations[buttonIndex]}});
        else if (buttonIndex == 3)
            model.handleUerAuthorityActcionByMessage(*line, 3, {});
        // Let go for cancel too, index 4 here, as no further sheet follows.
        m_currentHoldMessage.reset();
        break;
    }
    case BlockSheet:
    case UnblockSheet:
        if (buttonIndex == 0) {
            // Both sheets share the order: 0 changes the block, 1 goes on to reporting. The tag
            // tells which way the block changes.
            if (tag == BlockSheet) {
                model.roomAuthorityManager().blockUserWithID(senderId);
                tip("屏蔽用户%@成功", "屏蔽成功");
            } else {
                model.roomAuthorityManager().cancleBlockUserWithID(senderId);
                tip("解除屏蔽用户%@成功", "解除屏蔽成功");
            }
            m_currentHoldMessage.reset();
        } else if (buttonIndex == 1) {
            // The line is not released here, because the report sheet takes the sender from it.
            showReportView();
        }
        break;
    case ReportSheet:
        if (buttonIndex >= 0 && buttonIndex < 3) {
            // The three buttons become the values 5, 6 and 7: 5 for 举报弹幕, 6 for 举报昵称, 7 for 举报头像.
            // Reordering the buttons in showReportView would change what is reported.
            GlobalAppService::manager().illegalReportWithTargetType(2, senderId, 5 + buttonIndex);
            m_currentHoldMessage.reset();
        }
        break;
    default:
        break;
    }
}
