/*
 * Plays one room at a time in a single long-lived widget: control clicks, player notifications,
 * service answers and network changes are turned into events for m_playback, while m_bars is told
 * when the controls should show, hide or stay. A room comes in through playRoom, prepareRoom and
 * fetchAddress obtain a stream address, setVideoURL takes one into use, configQVPlayer builds the
 * player for it, and resetPlayer ends the visit. Replies that arrive later carry the m_visit they
 * were asked under and are dropped once that number has moved on. RoomScreenState shares the
 * small, locked and stream orientation facts that decide which layout applies. A fetched address
 * is held in m_fetchedURL just for the length of the event that announces it.
 */
#include "player/QVPlayerView.h"

#include "app/TipManager.h"
#include "app/im/RCRichMessage.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/settings/ZVSettingsStore.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkReachability.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayStatusView.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerDataManager.h"
#include "player/QVPlayerDataSource.h"
#include "player/QVPlayerHooks.h"
#include "player/QVPlayerRoomModel.h"
#include "player/RoomScreenState.h"
#include "player/SourcequalityView.h"
#include "player/heartbeat/ZVSocketManager.h"

#include <QPainter>

namespace {

const QString kBackButtonAction = QStringLiteral("backButtonAction");
// Kept for diagnostics only: the probe never contacts it.
const QString kReachabilityHost = QStringLiteral("www.apple.com");

} // namespace

// The first call builds the view and later calls return the same pointer, so callers must not
// delete it. Between rooms it is resetPlayer, not destruction, that puts it back to a starting
// state.
QVPlayerView *QVPlayerView::sharedPlayerView() {
    // Rooms move the view between screens and never own it; it lives as long as the process.
    static QVPlayerView *view = new QVPlayerView;
    return view;
}

// unLockTheScreen and both wire methods reach the overlay through controlView(), which builds it
// on first use, so no separate step creates it here. The view is its own recognizer's delegate:
// gestureRecognizerShouldReceiveTouch decides which touches may become a tap.
QVPlayerView::QVPlayerView() : QVPlayerBaseView(QRectF()), m_bars(new QVPlayerBars(this)) {
    setLayerContents(LayerContents::Loading);
    setPattern(Pattern::Inline);
    unLockTheScreen();
    wireBars();
    wireControls();
    m_tapRecognizer = new ui::TapGestureRecognizer(this);
    m_tapRecognizer->setDelegate(this);
    ui::addGestureRecognizer(this, m_tapRecognizer);
    connect(m_tapRecognizer, &ui::GestureRecognizer::action, this,
            [this](ui::GestureRecognizer *tap) { tapAction(int(tap->state())); });
}

void QVPlayerView::wireBars() {
    // A function is handed over rather than two values, so the keyboard and small-room states are
    // read afresh each time m_bars asks and cannot go stale.
    m_bars->setContext([this] {
        return QVPlayerBars::Context{isKeyboardOpen(), RoomScreenState::shared().isSmall()};
    });
    connect(m_bars, &QVPlayerBars::fadeStarted, this, &QVPlayerView::fadeBars);
    // A press on a control of bars fading out brings them back, whatever the control does.
    QVPlayerControlView *overlay = controlView();
    // The back and more buttons are not in this list, so pressing them raises no Pressed event.
    // m_bars is the context object of the connections, which therefore end with it.
    for (ui::Button *control :
         {overlay->startBtn(), overlay->voiceBtn(), overlay->fullScreenBtn(), overlay->danmuBtn(),
          overlay->giftBtn(), overlay->sourcequalityBtn(), overlay->lockBtn()})
        connect(control, &ui::Button::pressed, m_bars,
                [bars = m_bars] { bars->handle(QVPlayerBars::Event::Pressed); });
}

// The actions hang on a release inside the button, whereas wireBars listens to the press. The bars
// have thus been told of a press before the action it leads to runs.
void QVPlayerView::wireControls() {
    QVPlayerControlView *overlay = controlView();
    connect(overlay->backBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::backButtonAction);
    connect(overlay->startBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::startAction);
    connect(overlay->voiceBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::voiceButtonAction);
    connect(overlay->playerMoreBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::playerMoreAction);
    connect(overlay->fullScreenBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::fullScreenAction);
    connect(overlay->lockBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::lockScreenAction);
    connect(overlay->danmuBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::danmuButtonAction);
    connect(overlay->giftBtn(), &ui::Button::touchUpInside, this, &QVPlayerView::giftAction);
    connect(overlay->sourcequalityBtn(), &ui::Button::touchUpInside, this,
            &QVPlayerView::sourcequalityActioin);
    // A tap on the room's caption goes back, as the back button does.
    auto *captionTap = new ui::TapGestureRecognizer(overlay->captionLabel());
    ui::setUserInteractionEnabled(overlay->captionLabel(), true);
    ui::addGestureRecognizer(overlay->captionLabel(), captionTap);
    connect(captionTap, &ui::GestureRecognizer::action, this, [this](ui::GestureRecognizer *tap) {
        if (tap->state() == ui::GestureState::Ended)
            backButtonAction();
    });
}

QVPlayerView::~QVPlayerView() = default;

HostReachability *QVPlayerView::hostReachability() const {
    return m_hostReachability;
}

// Created on first use and kept from room to room; resetPlayer clears its quality and status
// instead of replacing it.
QVPlayerDataManager *QVPlayerView::dataManager() {
    if (!m_dataManager)
        m_dataManager = new QVPlayerDataManager(this);
    return m_dataManager;
}

// Builds the overlay on first use, so callers need no null check. Code that must not bring it into
// being, such as isKeyboardOpen and shouldReceiveTouch, tests m_controlView directly.
QVPlayerControlView *QVPlayerView::controlView() {
    if (!m_controlView) {
        m_controlView = new QVPlayerControlView(this);
        ui::setFrame(m_controlView, bounds());
        ui::setAutoresizingMask(m_controlView, ui::FlexibleSize);
    }
    return m_controlView;
}

void QVPlayerView::layoutSubviews() {
    ui::setFrame(controlView(), bounds());
    if (m_player && m_player->view())
        ui::setFrame(m_player->view(), bounds());
}

void QVPlayerView::setLayerContents(LayerContents contents) {
    m_layerContents = contents;
    update();
}

void QVPlayerView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (m_layerContents == LayerContents::Black) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const QPixmap image =
        ui::imageNamed(m_layerContents == LayerContents::LoadingPortrait ? QStringLiteral("loading_bgView_p")
                                                                         : QStringLiteral("loading_bgView"));
    // Black goes underneath first, so a missing image or one with transparent parts leaves no
    // unpainted area. The image is stretched to the whole rectangle without keeping its
    // proportions.
    p.fillRect(rect(), Qt::black);
    if (!image.isNull())
        p.drawPixmap(rect(), image);
}

// Playback.

void QVPlayerView::setVideoURL(const QUrl &url) {
    // A non-empty address opens a new visit, so replies asked for under the one before it are
    // ignored, and then builds a player at once or when the media module has loaded. An empty
    // address takes the short way: background, observers and overlay are reset and NoAddress is
    // raised.
    m_videoURL = url;
    setLayerContents(LayerContents::Loading);
    // Both branches need the observers gone. Without this each new address would add another set,
    // and one notification would be handled several times; it also takes away the audio route
    // observer that configureVolume added for the previous player.
    removeObservers();
    if (url.isEmpty()) {
        m_playback.handle(RoomPlayback::Event::NoAddress);
    } else {
        ++m_visit;
        m_playback.handle(RoomPlayback::Event::NewAddress);
        RoomScreenState::shared().setHasStreamAddress(true);
        addEventHanler();
        registerObservers();
        // Called by hand because the rotation observer just added reports only later turns, and
        // the device may already be in landscape.
        onDeviceOrientationChange();
        // An inline room starts in the inline layout (its audience count among it) whatever the
        // stream: the rotation above applies it only once a stream's orientation is known, which
        // the first room's is not yet.
        const RoomScreenState &screen = RoomScreenState::shared();
        if (!m_isFullScreen && !screen.isSmall() && pattern() == Pattern::Inline &&
            !ui::isLandscape(ui::Application::shared().statusBarOrientation()))
            controlView()->showPortrait();
        QVMedia *media = QVMediaModule::media();
        if (media) {
            configQVPlayer(media);
        } else {
            // The media module is still loading: the new address shows loading until it is there.
            m_waitingForMedia = true;
            // The late call is checked twice: a newer address has raised m_visit, and resetPlayer
            // has both raised it and cleared m_waitingForMedia. Either is enough to keep a player
            // from being built for a room already left.
            QVMediaModule::whenLoaded(this, [this, visit = m_visit](QVMedia *loaded) {
                if (visit != m_visit || !m_waitingForMedia)
                    return;
                m_waitingForMedia = false;
                if (loaded)
                    configQVPlayer(loaded);
                else
                    m_playback.handle(RoomPlayback::Event::CannotPlay,
                                      {.words = QStringLiteral("视频组件加载失败")});
            });
        }
        // This comes after the layout steps above because they still read the pattern the previous
        // address left: onDeviceOrientationChange returns early on FullPortrait, and showPortrait
        // is called only if the pattern was Inline.
        setPattern(Pattern::Inline);
    }
    controlView()->initViewStatus();
    // Runs for each non-empty address, so a room whose address is fetched again and set through
    // here is saved again.
    if (!url.isEmpty()) {
        if (auto model = viewModel())
            model->savePlayingHistory();
    }
}

void QVPlayerView::playRoom(const std::shared_ptr<IdsFeedItem> &room,
                            const std::shared_ptr<QVPlayerRoomModel> &model,
                            std::function<void(const ZVError &error)> failed) {
    // The data manager, the failure callback, the visit number and the model are all in place
    // before RoomHandedOver is raised, so that work started by that event finds this room's values
    // and not those of the room before.
    dataManager()->setAnchorRoomModel(room);
    m_roomFailed = std::move(failed);
    ++m_visit;
    setViewModel(model);
    m_playback.handle(RoomPlayback::Event::RoomHandedOver);
}

void QVPlayerView::prepareRoom() {
    // Works in two steps: the stream information first, then the address for the current quality.
    // Both replies check the view and the visit; a request made in visit 5 that answers after
    // setVideoURL or resetPlayer has raised the number to 6 is dropped. Failures reach takeAnswer
    // with first set to true, which allows it to call m_roomFailed.
    const quint64 visit = m_visit;
    QPointer<QVPlayerView> self(this);
    dataManager()->initStreamInfoWithCompletion([self, visit](const std::optional<ZVError> &error) {
        if (!self || self->m_visit != visit)
            return;
        if (error) {
            // Without a fetch the prepare answers before it returns: the failure waits a turn.
            DelayedCalls::onMain(self, [self, visit, e = *error] {
                // The visit is checked a second time because it can end during the turn that was
                // waited.
                if (self && self->m_visit == visit)
                    self->takeAnswer(service_answer::of(e), e, true);
            });
            return;
        }
        QVPlayerDataManager *prepared = self->dataManager();
        prepared->streamUrlForQualitytag(
            prepared->qualityTag(),
            [self, visit](const QString &url) {
                if (!self || self->m_visit != visit)
                    return;
                if (url.isNull()) {
                    self->takeAnswer(ServiceAnswer::Unusable, {}, true);
                    return;
                }
                // The address is lent to whatever runs inside the event, such as
                // playFetchedAddress or reloadStream. Clearing it before handle returns would give
                // them an empty address; leaving it set would make a later reloadStream put it
                // back over the m_videoURL then in use.
                self->m_fetchedURL = QUrl(url);
                self->m_playback.handle(RoomPlayback::Event::AddressFetched);
                self->m_fetchedURL.clear();
            },
            [self, visit](const ZVError &error) {
                if (self && self->m_visit == visit)
                    self->takeAnswer(service_answer::of(error), error, true);
            });
    });
}

void QVPlayerView::addEventHanler() {
    NotificationCenter::defaultCenter().addObserver(
        this, kNetworkReachabilityChangedNotification,
        [this](const Notification &n) { netWorkStateChanged(n); });
    // Each address gets a new probe, and the old one is deleted first so that two do not report
    // side by side. On the first call the pointer is null, and deleting null does nothing.
    delete m_hostReachability.data();
    m_hostReachability = new HostReachability(kReachabilityHost, this);
    m_hostReachability->startNotifier();
    controlView()->backBtn()->setImage(ui::imageNamed(QStringLiteral("room_back_white")),
                                       ui::ControlState::Normal);
    controlView()->sourcequalityBtn()->setTitle(dataManager()->qualityTag(), ui::ControlState::Normal);
    listeningRotating();
}

// setVideoURL calls this before configQVPlayer, so nothing posted while a player is being set up
// is missed. The player names and the login name share one handler, and handlePlayerNotify tells
// them apart by name.
void QVPlayerView::registerObservers() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    auto player = [this](const Notification &n) { handlePlayerNotify(n); };
    for (const QString &name :
         {MediaPlayerNotification::IsPreparedToPlayDidChange, MediaPlayerNotification::PlaybackStateDidChange,
          MediaPlayerNotification::PlaybackDidFinish, MediaPlayerNotification::LoadStateDidChange,
          MediaPlayerNotification::NaturalSizeAvailable, kWatchingRewardLoginNotification})
        center.addObserver(this, name, player);
    center.addObserver(this, ui::kApplicationDidBecomeActiveNotification,
                       [this](const Notification &) { appDidEnterPlayGround(); });
    center.addObserver(this, ui::kApplicationWillResignActiveNotification,
                       [this](const Notification &) { appDidEnterBackground(); });
}

// Takes away everything registered for this view, including the rotation, reachability and audio
// route observers added by other methods. An observer meant to last from one address to the next
// would have to be added again after this.
void QVPlayerView::removeObservers() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Stops the player and takes its video widget away, but leaves m_player set: configQVPlayer then
// assigns a new one and resetPlayer drops it. The widget is deleted through the event loop, so
// events still under way in it can finish.
void QVPlayerView::retireVideoView() {
    if (!m_player)
        return;
    m_player->stop();
    if (QWidget *video = m_player->view()) {
        ui::removeFromSuperview(video);
        video->deleteLater();
    }
}

// Needs a loaded media module and m_videoURL already set. The old player is retired before
// m_player is assigned, since afterwards it could no longer be reached through this view, and the
// settings are applied before prepareToPlay.
void QVPlayerView::configQVPlayer(QVMedia *media) {
    m_dataSource = std::make_unique<QVPlayerDataSource>();
    // A replaced player must neither play on nor be heard from again.
    retireVideoView();
    m_player = media->makePlayer(m_videoURL);
    QVMediaPlayer::Settings settings;
    settings.hardwareDecoding = ZVSettingsStore::sharedInstance().isHardDecode();
    m_player->configure(settings);
    if (QWidget *video = m_player->view()) {
        ui::addSubview(this, video);
        // The video is added after the overlay, so it has to be lowered; otherwise it would cover
        // the controls and take their touches.
        video->lower();
        ui::setFrame(video, bounds());
        ui::setAutoresizingMask(video, ui::FlexibleSize);
    }

    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedMonitor();
    if (monitor.isReachableViaWWAN() && ZVSettingsStore::sharedInstance().isTipNoWIFI() &&
        !m_isWWANShowAlert && !m_isWWANShowingAlert) {
        // prepareToPlay is left out in this branch: the player is configured but stays unprepared
        // until alertViewClickedButtonAtIndex prepares it on acceptance.
        m_playback.handle(RoomPlayback::Event::HeldForCellular);
        showWWANAlert();
    } else {
        m_player->prepareToPlay();
        m_playback.handle(RoomPlayback::Event::Configured);
    }

    // Each stream starts with its bars shown (a hide under way turns back), except in a small room.
    m_bars->handle(QVPlayerBars::Event::MediaChanged);
    controlView()->resetAutoFadeBlock = [self = QPointer<QVPlayerView>(this)] {
        if (self)
            self->keepBarsUp();
    };
    configureVolume(media);
    layoutIfNeeded();
}

// A stream starts with sound on, whatever the user chose for the one before, so the button and the
// player are set together. The route observer is added once per player and goes with the next
// removeObservers.
void QVPlayerView::configureVolume(QVMedia *media) {
    controlView()->voiceBtn()->setSelected(false);
    if (m_player)
        m_player->setMuted(false);
    media->watchAudioRoute();
    NotificationCenter::defaultCenter().addObserver(
        this, QVMediaModule::kRouteChangeNotification,
        [this](const Notification &n) { audioRouteChangeListenerCallback(n); });
}

void QVPlayerView::showWWANAlert() {
    auto *alert =
        new ui::AlertView(QString(), QStringLiteral("wifi已经断开，继续播放将产生流量费用，是否继续？"),
                          QStringLiteral("取消"), {QStringLiteral("继续")});
    alert->setTag(kWWANAlertTag);
    alert->setClickedHandler([self = QPointer<QVPlayerView>(this), alert](int index) {
        if (self)
            self->alertViewClickedButtonAtIndex(alert, index);
    });
    // Raised before the alert shows, so a network report or a new stream that arrives while the
    // question is open does not put up a second alert.
    m_isWWANShowingAlert = true;
    alert->show();
}

// The player prepared is the one in use at the time of the click, which need not be the one the
// question was asked for. If resetPlayer has dropped the player meanwhile, or the answer is
// cancel, only the showing flag is cleared.
void QVPlayerView::alertViewClickedButtonAtIndex(ui::AlertBase *alert, int buttonIndex) {
    if (alert && alert->tag() == kWWANAlertTag && buttonIndex != alert->cancelButtonIndex() && m_player) {
        m_player->prepareToPlay();
        // Set on acceptance and left alone by resetPlayer, so one yes also covers later rooms. A
        // cancel does not set it, and the question can come again.
        m_isWWANShowAlert = true;
        m_playback.handle(RoomPlayback::Event::CellularAccepted);
    }
    m_isWWANShowingAlert = false;
}

void QVPlayerView::handlePlayerNotify(const Notification &n) {
    // Handled ahead of the sender test below, because this notification is not tied to the player
    // in use and that test would drop it.
    if (n.name == kWatchingRewardLoginNotification) {
        if (m_player)
            showPortraitThenLogin();
        return;
    }
    // Only the player in use is listened to: a replaced or reset one may still have posts
    // under way.
    if (!m_player || n.object != m_player->notificationSender())
        return;
    using namespace MediaPlayerNotification;
    using Event = RoomPlayback::Event;
    if (n.name == IsPreparedToPlayDidChange) {
        m_playback.handle(Event::Prepared);
        // The audience count service is started again each time the stream becomes prepared;
        // startZorvHearService ends the earlier run first.
        startZorvHearService();
    } else if (n.name == PlaybackStateDidChange) {
        const MediaPlaybackState playback = m_player->playbackState();
        if (playback == MediaPlaybackState::Stopped)
            m_playback.handle(Event::PlaybackStopped);
        else if (playback == MediaPlaybackState::Playing)
            m_playback.handle(Event::PlaybackPlaying);
    } else if (n.name == NaturalSizeAvailable) {
        // A 1280x720 stream counts as landscape and a 720x1280 one as portrait. A square one such
        // as 720x720 also counts as portrait, since the width must be strictly greater.
        const QSize size = m_player->naturalSize();
        RoomScreenState::shared().setStreamOrientation(
            size.width() > size.height() ? StreamOrientation::Landscape : StreamOrientation::Portrait);
    } else if (n.name == LoadStateDidChange) {
        // The load state is a set of bits, so the two tests are independent. A state holding both
        // kinds raises Stalled first and Playable after it.
        const int load = m_player->loadState();
        if (load & MediaLoadState::Stalled)
            m_playback.handle(Event::Stalled);
        if (load & (MediaLoadState::Playable | MediaLoadState::PlaythroughOK)) {
            m_playback.handle(Event::Playable, {.bufferEmptiedBefore = m_player->bufferingCount() != 0});
        }
    } else if (n.name == PlaybackDidFinish) {
        const QVariant reason = n.userInfo.value(FinishReasonKey);
        // An invalid QVariant would turn into 0, which could be mistaken for a real reason, so a
        // notification without one is ignored. The error code below is tested the same way before
        // it is converted.
        if (!reason.isValid())
            return;
        const int r = reason.toInt();
        if (r == int(MediaFinishReason::PlaybackEnded)) {
            m_playback.handle(Event::Ended, {.live = m_player->isLive()});
        } else if (r == int(MediaFinishReason::UserExited)) {
            m_playback.handle(Event::UserExited);
        } else if (r == int(MediaFinishReason::PlaybackError)) {
            const QVariant error = n.userInfo.value(ErrorKey);
            qCDebug(lcPlayer, "player finished with error %s", qPrintable(error.toString()));
            if (!error.isValid())
                return;
            const int code = error.toInt();
            m_playback.handle(code == MediaError::HostNotResolved    ? Event::NameNotResolved
                              : code == MediaError::ConnectionFailed ? Event::ConnectionFailed
                              : code == MediaError::StreamSilent     ? Event::StreamSilent
                              : code == MediaError::TooManyRedirects ? Event::RedirectLoop
                                                                     : Event::OtherError);
        }
    }
}

// Keeps the player and its video widget and only loads an address into them, unlike
// playFetchedAddress, which goes through setVideoURL and gets a new player.
void QVPlayerView::reloadStream() {
    // After a fetch, its address is the one in use from now on.
    if (!m_fetchedURL.isEmpty())
        m_videoURL = m_fetchedURL;
    if (m_player)
        m_player->reloadWithFlush(m_videoURL);
}

void QVPlayerView::playFetchedAddress() {
    // setVideoURL takes the address by reference and reads it again at its end, so m_fetchedURL
    // has to stay filled until it returns. The methods that raise AddressFetched clear it only
    // after handle comes back.
    setVideoURL(m_fetchedURL);
}

// Asks for the room's streams anew (the cache emptied first): the data manager answers with what
// plays now, the user's pick or, when that is gone, what played or its own choice.
void QVPlayerView::fetchAddress() {
    const quint64 visit = m_visit;
    QPointer<QVPlayerView> self(this);
    dataManager()->refetchStream(
        [self, visit](const QVPlayerDataManager::StreamChoice &choice) {
            if (self && self->m_visit == visit)
                self->takeChoice(choice);
        },
        [self, visit](const ZVError &error) {
            // With first set to false m_roomFailed is not called, and an answer to leave the room
            // goes through deleyGoBack instead.
            if (self && self->m_visit == visit)
                self->takeAnswer(service_answer::of(error), error, false);
        });
}

void QVPlayerView::takeChoice(const QVPlayerDataManager::StreamChoice &choice) {
    if (choice.url.isNull()) {
        takeAnswer(ServiceAnswer::Unusable, {}, false);
        return;
    }
    // The quality button names what plays; a pick the service no longer offers is said once.
    controlView()->sourcequalityBtn()->setTitle(choice.title, ui::ControlState::Normal);
    if (choice.pickDropped)
        TipManager::showTip(
            QStringLiteral("%1暂不可用，已切换为%2").arg(dataManager()->pickedQuality(), choice.title));
    m_fetchedURL = QUrl(choice.url);
    m_playback.handle(RoomPlayback::Event::AddressFetched);
    m_fetchedURL.clear();
}

// Turns a service answer into the matching playback event; first tells the opening request made by
// prepareRoom from a later fetch. An error code of 0 stands for no error given, so no words are
// looked up for it, and a Usable answer raises nothing here.
void QVPlayerView::takeAnswer(ServiceAnswer answer, const ZVError &error, bool first) {
    using Event = RoomPlayback::Event;
    const QString words = error.code ? service_answer::wordsFor(error) : QString();
    switch (answer) {
    case ServiceAnswer::Usable:
        break;
    case ServiceAnswer::Ended:
        // Written before the event, so that whatever looks at isPlayerManmadeForbidSendGift once
        // the state has changed measures from this ending.
        m_livingEndTimeStamp = Clock::nowSeconds();
        m_playback.handle(Event::FetchEnded, {.words = words});
        if (first && m_roomFailed)
            m_roomFailed(error);
        break;
    case ServiceAnswer::LeaveRoom:
        m_playback.handle(Event::FetchLeave, {.words = words});
        // The room that handed itself over leaves by itself; a run's answer goes back as the
        // back button would (in full screen it only turns back to the inline video).
        if (first && m_roomFailed)
            m_roomFailed(error);
        else
            deleyGoBack();
        break;
    case ServiceAnswer::OutOfReach:
        m_playback.handle(Event::FetchOutOfReach);
        break;
    case ServiceAnswer::Refused:
        m_playback.handle(Event::FetchRefused, {.words = words});
        break;
    case ServiceAnswer::Unusable:
        m_playback.handle(Event::FetchUnusable);
        break;
    }
}

void QVPlayerView::roomOpening() {
    m_playback.handle(RoomPlayback::Event::RoomOpening);
}

// The counterpart of takeAnswer for the room's information: the same kinds of answer, but raised
// as room events and without leaving the room from here. Usable is grouped with the refusals
// because this method runs only when the information has failed.
void QVPlayerView::roomInformationFailed(const ZVError &error) {
    using Event = RoomPlayback::Event;
    const QString words = service_answer::wordsFor(error);
    switch (service_answer::of(error)) {
    case ServiceAnswer::Ended:
        m_livingEndTimeStamp = Clock::nowSeconds();
        m_playback.handle(Event::LivingEnded, {.words = words});
        break;
    case ServiceAnswer::LeaveRoom:
        m_playback.handle(Event::RoomClosed, {.words = words});
        break;
    case ServiceAnswer::OutOfReach:
        m_playback.handle(Event::RoomOutOfReach);
        break;
    case ServiceAnswer::Usable:
    case ServiceAnswer::Refused:
    case ServiceAnswer::Unusable:
        m_playback.handle(Event::RoomRefused, {.words = words});
        break;
    }
    // No address of an earlier room stays with a room whose information did not come.
    if (!m_videoURL.isEmpty())
        setVideoURL(QUrl());
}

void QVPlayerView::dropAddress() {
    setVideoURL(QUrl());
}

// A state asked for from outside goes through m_playback like any other event instead of being
// written directly, so m_playback stays the one place that decides the state.
void QVPlayerView::setState(int state) {
    m_playback.handle(RoomPlayback::Event::SetState, {.state = state});
}

// Puts one look on two surfaces: the background of this view, which Layer::Unchanged leaves as it
// was, and the status view in the overlay. A tap on the status view becomes a Tap event;
// shouldReceiveTouch refuses touches there, so the same tap does not also switch the bars.
void QVPlayerView::show(const RoomPlayback::Look &look) {
    switch (RoomPlayback::layerFor(look.state)) {
    case RoomPlayback::Layer::Loading:
        setLayerContents(LayerContents::Loading);
        break;
    case RoomPlayback::Layer::Black:
        setLayerContents(LayerContents::Black);
        break;
    case RoomPlayback::Layer::Unchanged:
        break;
    }
    controlView()->activity()->show(look, [self = QPointer<QVPlayerView>(this)] {
        if (self)
            self->m_playback.handle(RoomPlayback::Event::Tap);
    });
}

void QVPlayerView::showError(const ZVError &error) {
    using Event = RoomPlayback::Event;
    const QString words = error.localizedDescription();
    // The ended code is tested before leavesRoom, so it gives LivingEnded even if leavesRoom would
    // accept it too.
    if (error.code == kLivingEndErrorCode) {
        m_livingEndTimeStamp = Clock::nowSeconds();
        m_playback.handle(Event::LivingEnded, {.words = words});
    } else if (leavesRoom(error.code)) {
        m_playback.handle(Event::RoomClosed, {.words = words});
    } else {
        m_playback.handle(Event::ErrorShown, {.words = words});
    }
}

bool QVPlayerView::isPlayerManmadeForbidSendGift() const {
    // The comparison is strict: at exactly kGiftRefusalSeconds after the ending this is still
    // false, and it turns true only beyond that.
    return state() == StateLivingEnded && Clock::nowSeconds() - m_livingEndTimeStamp > kGiftRefusalSeconds;
}

// The selected start button stands for playing, and startAction works out its event from that, so
// play and pause change the button together with the player. Without a player the button is left
// as it is.
void QVPlayerView::play() {
    if (!m_player)
        return;
    m_player->play();
    controlView()->startBtn()->setSelected(true);
}

void QVPlayerView::pause() {
    if (!m_player)
        return;
    m_player->pause();
    controlView()->startBtn()->setSelected(false);
}

// The wait belongs to this view, so the cancelAll in resetPlayer withdraws it; a room left in the
// meantime does not trigger a second way back.
void QVPlayerView::deleyGoBack() {
    DelayedCalls::after(
        this, kGoBackDelay, [this] { backButtonAction(); }, kBackButtonAction);
}

// Ends the visit and readies the view for the next room without destroying it. Order matters:
// pause and retireVideoView do nothing without a player, so they run while m_player is still set,
// and only then is it dropped. The failure callback is cleared early, so that the room being left
// is not called any more.
void QVPlayerView::resetPlayer() {
    ZVSocketManager::manager().endZorvheart();
    DelayedCalls::cancelAll(this);
    m_roomFailed = nullptr;
    dataManager()->setQualityTag(QString());
    dataManager()->resetStatus();
    if (parentWidget())
        ui::removeFromSuperview(this);
    RoomScreenState::shared().setHasStreamAddress(false);
    setPattern(Pattern::Inline);
    // The next room's stream is not this one's: until it reports its size nothing turns for it.
    RoomScreenState::shared().setStreamOrientation(StreamOrientation::Unknown);
    pause();
    retireVideoView();
    m_playback.handle(RoomPlayback::Event::Reset);
    m_player.reset();
    controlView()->resetControlView();
    removeObservers();
    // Replies of the visit that ends here change nothing from now on.
    ++m_visit;
    m_waitingForMedia = false;
    // A room left in landscape must not leave the app turned.
    if (ui::isLandscape(ui::Application::shared().statusBarOrientation()) || m_isFullScreen) {
        interfaceOrientation(kPortraitOrientation);
        manualSetPortraitStatus();
        controlView()->showPortrait();
    }
    // The bars as a new player view has them: hidden until the next room or stream shows them,
    // drawn so that the room's fade in starts from shown controls.
    m_bars->handle(QVPlayerBars::Event::Reset);
    controlView()->showControlView();
}

// Hooked to the application resigning active, so it runs as soon as the application loses focus.
// With background play switched on the stream simply runs on.
void QVPlayerView::appDidEnterBackground() {
    if (!ZVSettingsStore::sharedInstance().isBackGroundPlay())
        pause();
}

void QVPlayerView::appDidEnterPlayGround() {
    if (ZVSettingsStore::sharedInstance().isBackGroundPlay() || !m_player)
        return;
    // With background play off the stream was paused on leaving, so it is loaded afresh and
    // started instead of continuing from what was buffered before.
    m_player->reloadWithFlush(m_videoURL);
    play();
}

void QVPlayerView::netWorkStateChanged(const Notification &n) {
    // The notification's sender is the probe itself; one sent by any other kind of object is
    // ignored.
    const auto *probe = dynamic_cast<const HostReachability *>(n.object.data());
    if (!probe)
        return;
    const int status = probe->currentReachabilityStatus();
    // A report of the status already known ends here, so repeated posts bring neither a second
    // question about cellular data nor a second message about the lost connection.
    if (status == networkStatus())
        return;
    if (status == HostReachability::ReachableViaWWAN && ZVSettingsStore::sharedInstance().isTipNoWIFI() &&
        !m_isWWANShowAlert && !m_isWWANShowingAlert) {
        m_playback.handle(RoomPlayback::Event::HeldForCellular);
        showWWANAlert();
    } else if (status == HostReachability::NotReachable) {
        TipManager::showError(QStringLiteral("网络似乎已经断开，请检查网络"));
    }
    // A stream lost while the network was gone need not wait out its spacing.
    m_playback.setNetworkStatus(status);
}

void QVPlayerView::audioRouteChangeListenerCallback(const Notification &n) {
    const int reason = n.userInfo.value(QVMediaModule::kRouteChangeReasonKey).toInt();
    // When the output in use goes away, as when headphones are pulled out, playback is started
    // again through play(), which also corrects the start button. The other reasons are only
    // logged.
    if (reason == kOldDeviceUnavailable)
        play();
    else if (reason == kNewDeviceAvailable || reason == kCategoryChange)
        qCDebug(lcPlayer, "audio route changed, reason %d", reason);
}

// Screen patterns.

void QVPlayerView::interfaceOrientation(int orientation) {
    // Any value other than kLandscapeOrientation means portrait. A device that already reports the
    // target would show no change if it were set again, so a rotation attempt is requested
    // instead; this matters when the device is held in landscape while the interface is still
    // upright.
    ui::Device &device = ui::Device::currentDevice();
    const ui::DeviceOrientation target = orientation == kLandscapeOrientation
                                             ? ui::DeviceOrientation::LandscapeLeft
                                             : ui::DeviceOrientation::Portrait;
    if (device.orientation() == target)
        device.attemptRotationToDeviceOrientation();
    else
        device.setOrientation(target);
}

void QVPlayerView::listeningRotating() {
    NotificationCenter::defaultCenter().addObserver(
        this, ui::kDeviceOrientationDidChangeNotification,
        [this](const Notification &) { onDeviceOrientationChange(); });
}

// On a locked screen the button only unlocks. In a small room, or before the stream has reported
// its size, it does nothing, because the right kind of full screen depends on the stream's shape.
void QVPlayerView::fullScreenAction() {
    if (m_isLocked) {
        unLockTheScreen();
        return;
    }
    const StreamOrientation stream = RoomScreenState::shared().streamOrientation();
    if (RoomScreenState::shared().isSmall() || stream == StreamOrientation::Unknown)
        return;
    if (stream == StreamOrientation::Portrait) {
        if (!m_player || !m_player->isPlaying())
            setLayerContents(LayerContents::LoadingPortrait);
        controlView()->setBackButtonPlace(0, 5);
        // Portrait full screen is recorded in the pattern alone and m_isFullScreen stays false.
        // backButtonAction relies on this to tell it from landscape full screen, where the
        // interface has to be turned back.
        m_isFullScreen = false;
        setPattern(Pattern::FullPortrait);
        if (fullPortraitBlock)
            fullPortraitBlock();
        willShowFullPortrait();
        controlView()->showFullPortrait();
    } else {
        // Only the turn is requested here; the layout and m_isFullScreen follow when the rotation
        // reaches onDeviceOrientationChange. Starting from portrait this asks for landscape, and
        // from upside down it asks for upright first.
        switch (ui::Application::shared().statusBarOrientation()) {
        case ui::InterfaceOrientation::Portrait:
            interfaceOrientation(kLandscapeOrientation);
            break;
        case ui::InterfaceOrientation::PortraitUpsideDown:
            interfaceOrientation(kPortraitOrientation);
            break;
        default:
            interfaceOrientation(m_isFullScreen ? 1 : 3);
            break;
        }
    }
    // Comes last because willShowFullPortrait has just asked the bars to hide; the user has worked
    // a control, so a fade under way turns back.
    autoFadeOutControlBar();
}

void QVPlayerView::onDeviceOrientationChange() {
    // A locked screen keeps its layout and counts as full screen however the device is turned.
    if (m_isLocked) {
        m_isFullScreen = true;
        return;
    }
    const RoomScreenState &screen = RoomScreenState::shared();
    // A small room and a stream not known to be landscape keep their layout when the device turns,
    // and so does portrait full screen, which is left with the back button instead.
    if (screen.isSmall() || screen.streamOrientation() != StreamOrientation::Landscape ||
        pattern() == Pattern::FullPortrait)
        return;
    // The device notification is only the prompt; the layout follows the status bar, which shows
    // how the interface really stands. Upside-down portrait matches neither branch and changes
    // nothing but the pending layout.
    const ui::InterfaceOrientation o = ui::Application::shared().statusBarOrientation();
    if (o == ui::InterfaceOrientation::Portrait) {
        controlView()->setBackButtonPlace(0, 5);
        m_isFullScreen = false;
        willShowPortrait();
        controlView()->showPortrait();
    } else if (ui::isLandscape(o)) {
        controlView()->setBackButtonPlace(5, 10);
        m_isFullScreen = true;
        willShowLandscape();
    }
    controlView()->layoutIfNeeded();
}

// Sets the pattern, closes what was opened for the former one and hides the bars. The overlay's
// own layout is left to the caller, which follows with showPortrait.
void QVPlayerView::willShowPortrait() {
    setPattern(Pattern::Inline);
    dissmissPresentView();
    hideControlView();
}

void QVPlayerView::willShowFullPortrait() {
    setPattern(Pattern::FullPortrait);
    dissmissPresentView();
    hideControlView();
}

void QVPlayerView::willShowLandscape() {
    setPattern(Pattern::Landscape);
    dissmissPresentView();
    // The login panel raised from the player is closed by itself rather than by announcing a
    // login that did not happen.
    if (RoomScreenState::shared().isLoginPanelUp()) {
        ui::ViewController *root = ui::Application::shared().rootViewController();
        if (const auto &dismissLogin = QVPlayerHooks::shared().dismissLoginPanel; root && dismissLogin)
            dismissLogin(root);
    }
    hideControlView();
    // Unlike the two portrait counterparts, this one lays the overlay out itself, so its caller
    // does not have to.
    controlView()->showLandscape();
}

void QVPlayerView::dissmissPresentView() {
    // What the player opened was laid out for the pattern it leaves.
    const QVPlayerHooks &hooks = QVPlayerHooks::shared();
    if (m_isPresentSocalView) {
        m_isPresentSocalView = false;
        if (hooks.dismissShareSheet)
            hooks.dismissShareSheet();
    }
    if (m_giftView && hooks.dismissGiftView)
        hooks.dismissGiftView(m_giftView);
}

// Each press takes just the first step that applies: unlock, turn back from landscape, return from
// portrait full screen to inline, or leave the room. The lock is tested first so that a locked
// screen cannot be left by accident.
void QVPlayerView::backButtonAction() {
    if (m_isLocked) {
        unLockTheScreen();
        return;
    }
    if (m_isFullScreen) {
        interfaceOrientation(kPortraitOrientation);
        autoFadeOutControlBar();
        manualSetPortraitStatus();
    } else if (pattern() == Pattern::FullPortrait) {
        setPattern(Pattern::Inline);
        if (nomalPortraitBlock)
            nomalPortraitBlock();
        autoFadeOutControlBar();
        willShowPortrait();
        controlView()->showPortrait();
        manualSetPortraitStatus();
    } else {
        // The view does not take itself down: it pauses, and the leaving is up to goBackBlock when
        // one is set.
        pause();
        if (goBackBlock)
            goBackBlock();
    }
}

// Sets the portrait state directly instead of waiting for the turn to be reported, since
// onDeviceOrientationChange ignores turns in some cases, such as for a stream whose shape is not
// yet known.
void QVPlayerView::manualSetPortraitStatus() {
    controlView()->setBackButtonPlace(0, 5);
    m_isFullScreen = false;
}

// The lock is kept in three places, the button, m_isLocked and RoomScreenState. This method and
// unLockTheScreen each change all three, and code that changes one has to change the others.
void QVPlayerView::lockScreenAction() {
    ui::Button *lock = controlView()->lockBtn();
    lock->setSelected(!lock->isSelected());
    m_isLocked = lock->isSelected();
    RoomScreenState &screen = RoomScreenState::shared();
    screen.setScreenLocked(m_isLocked);
    if (screen.isScreenLocked())
        controlView()->showLockPlayerUI();
    else
        controlView()->showUnLockPlayerUI();
}

void QVPlayerView::unLockTheScreen() {
    RoomScreenState::shared().setScreenLocked(false);
    controlView()->lockBtn()->setSelected(false);
    m_isLocked = false;
    // The turn comes after m_isLocked is cleared, because onDeviceOrientationChange lays nothing
    // out while the screen is locked and would ignore it.
    interfaceOrientation(kPortraitOrientation);
}

// The bars.

void QVPlayerView::fadeBars(bool in) {
    // A control of bars fading out is still seen, and still acts when pressed, until the fade ends.
    ui::Animator::animate(
        kFadeSeconds, in ? controlView()->showControlViewChanges() : controlView()->hideControlViewChanges(),
        {}, {.allowUserInteraction = true});
    // Posted as the fade starts, as the room screen expects.
    NotificationCenter::defaultCenter().post(in ? kControlViewDidShowNotification
                                                : kControlViewDidHiddenNotification);
}

// The chat bar is one of the bars: a keyboard opened while they were gone (a press released
// after they went) would open unseen, so they come back with it; shown, they stay 7 s more.
void QVPlayerView::keepBarsUp() {
    m_bars->handle(QVPlayerBars::Event::Show);
    m_bars->handle(QVPlayerBars::Event::UserActed);
}

void QVPlayerView::animateShow() {
    m_bars->handle(QVPlayerBars::Event::Show);
}

bool QVPlayerView::isKeyboardOpen() const {
    // Asking must not create the overlay, so the member is read directly; no overlay or no chat
    // bar means no keyboard.
    return m_controlView && m_controlView->chatBar() && m_controlView->chatBar()->isShowPanel();
}

void QVPlayerView::hideControlView() {
    m_bars->handle(QVPlayerBars::Event::Hide);
}

void QVPlayerView::forceHideControlView() {
    m_bars->handle(QVPlayerBars::Event::ForceHide);
}

// A control that acted while the bars fade out (a press handled late on a busy machine) is one
// the user is working: the fade turns back.
void QVPlayerView::autoFadeOutControlBar() {
    m_bars->handle(QVPlayerBars::Event::UserActed);
}

void QVPlayerView::cancelAutoFadeOutControlBar() {
    DelayedCalls::cancelAll(this);
    m_bars->cancelAutoHide();
}

// Hides the bars and makes the back and more buttons invisible by hand.
// showDraggableFullModeControlView is the other half of the pair and gives both their alpha back.
void QVPlayerView::showDraggableWindowModeControlView() {
    forceHideControlView();
    ui::setAlpha(controlView()->backBtn(), 0);
    ui::setAlpha(controlView()->playerMoreBtn(), 0);
}

void QVPlayerView::showDraggableFullModeControlView() {
    animateShow();
    ui::setAlpha(controlView()->backBtn(), 1);
    ui::setAlpha(controlView()->playerMoreBtn(), 1);
}

// Decides which touches count as a tap on the view. In a small room any touch does, even one
// without a widget. Otherwise the overlay itself and its image views qualify, while buttons,
// labels, the status view, the chat bar and any other widget do not.
bool QVPlayerView::shouldReceiveTouch(const QWidget *touched) const {
    if (RoomScreenState::shared().isSmall())
        return true;
    if (!touched || !m_controlView)
        return false;
    // Climbs from the touched widget to the overlay, so a touch on something inside the status
    // view or the chat bar is refused as well, not only one on the two themselves.
    for (const QWidget *w = touched; w && w != m_controlView; w = w->parentWidget()) {
        if (w == m_controlView->activity() || w == m_controlView->chatToolBar())
            return false;
    }
    if (touched == m_controlView)
        return true;
    // Buttons have their own actions, and the caption label has its own recognizer: accepting them
    // here would switch the bars as well as carry out the action.
    if (qobject_cast<const QAbstractButton *>(touched) || qobject_cast<const QLabel *>(touched))
        return false;
    return qobject_cast<const ui::ImageView *>(touched) != nullptr;
}

bool QVPlayerView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer *, const ui::Touch &touch) {
    return shouldReceiveTouch(touch.view);
}

void QVPlayerView::tapAction(int recognizerState) {
    // In a small room the bars are hidden for any recognizer state; outside it only a finished tap
    // counts.
    if (RoomScreenState::shared().isSmall()) {
        hideControlView();
        return;
    }
    if (recognizerState != int(ui::GestureState::Ended))
        return;
    if (m_bars->isShownOrShowing()) {
        // With the keyboard open the first tap only closes it and keeps the bars up; the next one
        // hides them.
        if (isKeyboardOpen()) {
            autoFadeOutControlBar();
            controlView()->chatBar()->keyboardDown();
        } else {
            hideControlView();
        }
    } else {
        animateShow();
    }
}

// Actions.

void QVPlayerView::startAction() {
    ui::Button *start = controlView()->startBtn();
    // The button is toggled first and its new state picks the event: an unselected button becomes
    // selected and raises UserPlayed. The player is not touched here, since m_playback decides
    // what the wish leads to.
    start->setSelected(!start->isSelected());
    m_playback.handle(start->isSelected() ? RoomPlayback::Event::UserPlayed
                                          : RoomPlayback::Event::UserPaused);
    autoFadeOutControlBar();
}

void QVPlayerView::voiceButtonAction() {
    ui::Button *voice = controlView()->voiceBtn();
    // Selected means muted. Without a player the button still changes, and configureVolume sets it
    // back when the next player is built.
    voice->setSelected(!voice->isSelected());
    if (m_player)
        m_player->setMuted(voice->isSelected());
}

void QVPlayerView::danmuButtonAction() {
    ui::Button *danmu = controlView()->danmuBtn();
    // Selected means the barrage is off, the reverse of the start button, where selected means on.
    danmu->setSelected(!danmu->isSelected());
    if (danmu->isSelected())
        controlView()->stopDanmu();
    else
        controlView()->startDanmu();
    autoFadeOutControlBar();
}

void QVPlayerView::giftAction() {
    // An open keyboard uses up the press: it closes, and a second press is needed for the gifts.
    // The login is checked next, so a visitor who is not logged in gets the login panel in place
    // of a gift view.
    if (isKeyboardOpen()) {
        controlView()->chatBar()->keyboardDown();
        return;
    }
    autoFadeOutControlBar();
    if (!UserViewModel::sharedInstance().isLogin()) {
        showPortraitThenLogin();
        return;
    }
    const QVPlayerHooks &hooks = QVPlayerHooks::shared();
    if (pattern() == Pattern::FullPortrait) {
        if (hooks.showPortraitGiftView)
            m_giftView = hooks.showPortraitGiftView();
        return;
    }
    // This path serves every pattern other than portrait full screen, the inline one included.
    if (!hooks.showLandscapeGiftView)
        return;
    // The recharge screen is a portrait one.
    m_giftView = hooks.showLandscapeGiftView([self = QPointer<QVPlayerView>(this)] {
        if (!self)
            return;
        // Raised before the turn, as in showPortraitThenLogin, so that code run by the rotation
        // already sees it.
        RoomScreenState::shared().setLoginPanelUp(true);
        self->interfaceOrientation(kPortraitOrientation);
        self->autoFadeOutControlBar();
    });
}

void QVPlayerView::playerMoreAction() {
    if (isKeyboardOpen())
        controlView()->chatBar()->keyboardDown();
    if (const auto &showShareSheet = QVPlayerHooks::shared().showShareSheet) {
        // Set before the sheet is shown, because the sheet's callback clears it; set afterwards,
        // it could stay true for a sheet that has already closed.
        m_isPresentSocalView = true;
        showShareSheet(pattern() == Pattern::Landscape, [self = QPointer<QVPlayerView>(this)] {
            if (self)
                self->m_isPresentSocalView = false;
        });
    }
    autoFadeOutControlBar();
}

void QVPlayerView::sourcequalityActioin() {
    if (isKeyboardOpen())
        controlView()->chatBar()->keyboardDown();
    const QVariantList qualities = dataManager()->sourceQualities();
    SourcequalityView *picker = controlView()->sourequalityView();
    picker->setQualities(qualities);
    // Without qualities there is nothing to choose from.
    if (!qualities.isEmpty()) {
        // Portrait full screen gets an action sheet and landscape gets the overlay's picker. The
        // inline pattern opens neither, although the picker has been given the qualities.
        if (pattern() == Pattern::FullPortrait) {
            QStringList titles;
            for (const QVariant &q : qualities)
                titles << q.toMap().value(QStringLiteral("title")).toString();
            auto *sheet =
                new ui::ActionSheet(QStringLiteral("播放清晰度"), QStringLiteral("取消"), {}, titles);
            sheet->setClickedHandler([self = QPointer<QVPlayerView>(this)](int index) {
                if (self)
                    self->actionSheetClickedButtonAtIndex(index);
            });
            sheet->showInView(this);
        } else if (pattern() == Pattern::Landscape) {
            picker->showWithCurrentQuality(
                dataManager()->qualityTag(),
                [self = QPointer<QVPlayerView>(this)](const std::optional<QVariantMap> &q) {
                    if (!self)
                        return;
                    // A picker closed without a choice hands over no value, so the quality stays
                    // as it is. Playback is started in both cases, without waiting for the address
                    // of a new quality.
                    if (q)
                        self->switchToQuality(q->value(QStringLiteral("title")).toString());
                    self->play();
                });
        }
    }
    autoFadeOutControlBar();
}

void QVPlayerView::actionSheetClickedButtonAtIndex(int buttonIndex) {
    const QVariantList qualities = dataManager()->sourceQualities();
    // Index 0 is the cancel button and the titles follow from 1. With three qualities the valid
    // indexes are 1 to 3, and index 2 picks qualities[1]; anything outside that range is ignored.
    if (buttonIndex < 1 || buttonIndex > qualities.size())
        return;
    switchToQuality(qualities[buttonIndex - 1].toMap().value(QStringLiteral("title")).toString());
}

// The new quality is set before its address is asked for, so the former one is kept in previous
// and put back if the request fails. The button's title changes only once the address has arrived.
void QVPlayerView::switchToQuality(const QString &title) {
    QVPlayerDataManager *source = dataManager();
    const QString previous = source->qualityTag();
    source->setQualityTag(title);
    const quint64 visit = m_visit;
    QPointer<QVPlayerView> self(this);
    source->streamUrlForQualitytag(
        title,
        [self, visit, title](const QString &url) {
            // hasAddress is tested beside the visit because dropping an address through
            // setVideoURL does not raise m_visit; a reply that arrives after that must not start
            // the stream again.
            if (!self || self->m_visit != visit || url.isNull() || !self->m_playback.facts().hasAddress)
                return;
            self->m_fetchedURL = QUrl(url);
            self->m_playback.handle(RoomPlayback::Event::QualitySwitched);
            self->m_fetchedURL.clear();
            self->controlView()->sourcequalityBtn()->setTitle(title, ui::ControlState::Normal);
        },
        [self, visit, previous](const ZVError &error) {
            if (!self || self->m_visit != visit)
                return;
            qCDebug(lcPlayer, "quality switch failed: %s", qPrintable(error.localizedDescription()));
            // The quality in use is still the previous one; the pick is not forgotten (a service
            // away now plays it when it is back).
            self->dataManager()->restorePlaying(previous);
            if (leavesRoom(error.code))
                self->deleyGoBack();
        });
}

void QVPlayerView::showPortraitThenLogin() {
    // The flag goes up before the turn: willShowLandscape looks at it and closes the panel if the
    // view is turned to landscape again.
    RoomScreenState::shared().setLoginPanelUp(true);
    interfaceOrientation(kPortraitOrientation);
    autoFadeOutControlBar();
    ui::ViewController *root = ui::Application::shared().rootViewController();
    if (!root)
        return;
    const QVPlayerHooks &hooks = QVPlayerHooks::shared();
    if (hooks.showLoginPanel)
        hooks.showLoginPanel(root);
    // The room goes under the root screen so that the panel covers it; the presenter brings it
    // back to the window when the panel has gone.
    if (hooks.transferRoomToView)
        hooks.transferRoomToView(root->view());
}

void QVPlayerView::setViewModel(const std::shared_ptr<QVPlayerRoomModel> &model) {
    m_viewModel = model;
    if (!model)
        return;
    model->setDanmuMessage(
        [this](const std::shared_ptr<RCRichMessage> &message) { controlView()->autoSendBarrage(message); });
    // The model is looked up when a line is sent, not captured here, so the block follows
    // whichever model is current and does nothing when there is none.
    controlView()->sendCustomMessageBlock =
        [self = QPointer<QVPlayerView>(this)](const auto &message, const auto &success, const auto &error) {
            if (!self)
                return;
            if (auto m = self->viewModel())
                m->sendCustomMessage(message, success, error);
        };
    controlView()->showPortraitThenLoginBlock = [self = QPointer<QVPlayerView>(this)] {
        if (self)
            self->showPortraitThenLogin();
    };
    // These texts come from the room's record; the audience figure is replaced as soon as
    // startZorvHearService brings a newer count.
    if (const auto anchor = model->anchorModel()) {
        controlView()->captionLabel()->setText(anchor->room_name());
        controlView()->onLineLabel()->setText(anchor->friendlyOnlineString());
        controlView()->setNeedsLayout();
    }
}

// Counts below 10000 are written out, so 9999 stays "9999". From there on they are given in units
// of ten thousand with one rounded decimal: 10000 becomes "1.0万", 12345 becomes "1.2万" and 99999
// becomes "10.0万".
QString QVPlayerView::audienceText(qint64 count) {
    if (count < 10000)
        return QString::number(count);
    return QString::asprintf("%.1f万", double(count) / 10000.0);
}

void QVPlayerView::startZorvHearService() {
    ZVSocketManager &heart = ZVSocketManager::manager();
    // The earlier run is ended before the room is looked up, so without a model or a room record
    // nothing is left running for a former room.
    heart.endZorvheart();
    const auto model = viewModel();
    const auto anchor = model ? model->anchorModel() : nullptr;
    if (!anchor)
        return;
    const quint64 visit = m_visit;
    QPointer<QVPlayerView> self(this);
    heart.startZorvheart(anchor, [self, visit](const ZVZorvHeartModel &reply) {
        // The count is copied out because reply is only a reference, while the label is changed
        // later on the main thread. The visit is checked there too, at the moment of use, so a
        // count for a room already left does not reach the label.
        const qint64 count = reply.cnt;
        DelayedCalls::onMain(self, [self, visit, count] {
            if (!self || self->m_visit != visit)
                return;
            self->controlView()->onLineLabel()->setText(audienceText(count));
            self->controlView()->setNeedsLayout();
        });
    });
}
