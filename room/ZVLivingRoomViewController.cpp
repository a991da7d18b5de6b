#include "room/ZVLivingRoomViewController.h"

#include "app/net/IdsFeedItem.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "player/QVBrightnessView.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerDataManager.h"
#include "player/QVPlayerRoomModel.h"
#include "player/QVPlayerView.h"

namespace {

QPointer<ZVLivingRoomViewController> &shownRoom() {
    static QPointer<ZVLivingRoomViewController> room;
    return room;
}

bool leavesRoom(qint64 code) {
    return code == 121001 || code == 121002;
}

} // namespace

// Stands in for the room model until it exists: the room's feed record knows only its id.
class ZVLivingRoomViewController::RoomModel final : public QVPlayerRoomModel {
public:
    explicit RoomModel(const QString &roomId) : m_anchor(std::make_shared<IdsFeedItem>()) {
        m_anchor->setJump_id(roomId);
    }
    std::shared_ptr<IdsFeedItem> anchorModel() const override { return m_anchor; }
    void setDanmuMessage(DanmuMessage hook) override { m_danmu = std::move(hook); }
    void sendCustomMessage(const std::shared_ptr<ZVCustomMessageModel> &) override {}
    void savePlayingHistory() override {}

private:
    std::shared_ptr<IdsFeedItem> m_anchor;
    DanmuMessage m_danmu;
};

ZVLivingRoomViewController::ZVLivingRoomViewController(const QString &roomId)
    : m_roomID(roomId), m_viewModel(std::make_shared<RoomModel>(roomId)) {
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

void ZVLivingRoomViewController::installAutorotationRule() {
    static const bool installed = [] {
        QVBrightnessView *holder = QVBrightnessView::sharedBrightnesView();
        ZVBaseViewController::setAutorotationState(
            {[holder] { return holder->isMiniStyle(); }, [holder] { return holder->isTVPlayerActive(); },
             [holder] { return holder->isUrlsValid(); },
             [holder] { return qint64(holder->preferedFullScreenPattern()); }});
        return true;
    }();
    (void)installed;
}

ZVLivingRoomViewController *ZVLivingRoomViewController::initWithRoomID(const QString &roomId) {
    installAutorotationRule();
    // The media stack loads while the room builds and asks for its address.
    QVMediaModule::preload();
    auto *room = new ZVLivingRoomViewController(roomId);
    room->initUI();
    return room;
}

ZVLivingRoomViewController::~ZVLivingRoomViewController() {
    DelayedCalls::cancelAll(this);
}

QVPlayerView *ZVLivingRoomViewController::playerView() const {
    return m_playerView;
}

std::shared_ptr<IdsFeedItem> ZVLivingRoomViewController::anchorModel() const {
    return m_viewModel->anchorModel();
}

void ZVLivingRoomViewController::presentRoom(const QString &roomId) {
    if (ZVLivingRoomViewController *previous = shownRoom()) {
        previous->quitTVRoom();
        previous->dismissViewControllerAnimated(false);
    }
    ui::ViewController *root = ui::Application::shared().rootViewController();
    if (!root)
        return;
    ZVLivingRoomViewController *room = initWithRoomID(roomId);
    shownRoom() = room;
    root->presentViewController(room, true);
}

ZVLivingRoomViewController *ZVLivingRoomViewController::currentRoom() {
    return shownRoom();
}

void ZVLivingRoomViewController::loadView() {
    auto *view = new ui::LayoutView;
    view->setBackgroundColor(QColor(237, 234, 229));
    view->onLayout = [this] { layoutRoom(); };
    setView(view);
}

void ZVLivingRoomViewController::viewDidLoad() {
    initData();
}

void ZVLivingRoomViewController::initUI() {
    if (m_didInitUI)
        return;
    QVBrightnessView::sharedBrightnesView()->setIsTVPlayerActive(true);
    m_playerView = QVPlayerView::sharedPlayerView();
    const qreal w = ui::Screen::mainScreen().bounds().width();
    m_playerView->setFrame(QRectF(0, 0, w, w * 0.5625));
    ui::addSubview(view(), m_playerView);
    QPointer<ZVLivingRoomViewController> self(this);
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
    m_didInitUI = true;
}

void ZVLivingRoomViewController::layoutRoom() {
    if (!m_playerView || m_playerView->parentWidget() != viewIfLoaded())
        return;
    const QRectF bounds = ui::bounds(viewIfLoaded());
    const bool whole = m_fullPortrait || bounds.width() > bounds.height();
    m_playerView->setFrame(whole ? bounds : QRectF(0, 0, bounds.width(), bounds.width() * 0.5625));
}

void ZVLivingRoomViewController::showFullPortraitUI() {
    m_fullPortrait = true;
    layoutRoom();
}

void ZVLivingRoomViewController::showNomalPortraitUI() {
    m_fullPortrait = false;
    layoutRoom();
}

void ZVLivingRoomViewController::initData() {
    // The room's information comes with the room model; until then the video loads at once.
    loadLivingVideoData();
}

void ZVLivingRoomViewController::loadLivingVideoData() {
    QVPlayerView *player = m_playerView;
    if (!player)
        return;
    QVPlayerDataManager *source = player->dataManager();
    source->setAnchorRoomModel(anchorModel());
    QPointer<ZVLivingRoomViewController> self(this);
    auto failed = [self](const ZVError &error) {
        if (!self || self->m_quit || !self->m_playerView)
            return;
        self->m_playerView->setVideoURL(QUrl());
        self->m_playerView->showError(error);
        if (leavesRoom(error.code))
            self->deleyLeaveLivingRoom();
    };
    source->initStreamInfoWithCompletion([self, failed](const std::optional<ZVError> &error) {
        if (!self || self->m_quit || !self->m_playerView)
            return;
        if (error) {
            failed(*error);
            return;
        }
        QVPlayerDataManager *source = self->m_playerView->dataManager();
        source->streamUrlForQualitytag(
            source->qualityTag(),
            [self](const QString &url) {
                if (!self || self->m_quit || !self->m_playerView || url.isNull())
                    return;
                self->m_playerView->setViewModel(self->m_viewModel);
                self->m_playerView->setVideoURL(QUrl(url));
            },
            [failed](const ZVError &error) { failed(error); });
    });
}

void ZVLivingRoomViewController::leaveLivingRoom() {
    DelayedCalls::cancelAll(this);
    quitTVRoom();
    if (shownRoom() == this)
        shownRoom() = nullptr;
    dismissViewControllerAnimated(true);
}

void ZVLivingRoomViewController::deleyLeaveLivingRoom() {
    DelayedCalls::after(
        this, 2.0, [this] { leaveLivingRoom(); }, QStringLiteral("leaveLivingRoom"));
}

void ZVLivingRoomViewController::quitTVRoom() {
    if (m_quit)
        return;
    m_quit = true;
    if (m_playerView)
        m_playerView->cancelAutoFadeOutControlBar();
    resetPlayer();
    QVBrightnessView::sharedBrightnesView()->setIsTVPlayerActive(false);
    m_playerView = nullptr;
}

void ZVLivingRoomViewController::resetPlayer() {
    if (m_playerView) {
        m_playerView->setViewModel(nullptr);
        m_playerView->resetPlayer();
    }
}
