/*
 * Presents one live room at a time and moves its view between full screen, a small window and a
 * card. Showing a room closes the one before it, builds the next from m_config and lays its view
 * into a parent. Pans then go through move, which places the frames step by step and settles them
 * in endMove, while taps and programmatic moves go straight to the shared settling animation.
 * m_isAnimation keeps pans and taps from disturbing a move that is settling, and the presentation
 * in RoomScreenState changes when such a move ends, not when it starts.
 */
#include "room/ZVDraggableManager.h"

#include "app/util/UIViewController+SubVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/View.h"
#include "player/QVPlayerView.h"
#include "player/RoomScreenState.h"
#include "room/ZVLivingRoomHooks.h"

namespace {
RoomScreenState &screenState() {
    return RoomScreenState::shared();
}
void present(RoomScreenState::Presentation presentation) {
    screenState().setPresentation(presentation);
}
using Presentation = RoomScreenState::Presentation;

QWidget *keyWindow() {
    return ui::Application::shared().keyWindow();
}
} // namespace

// The player view has its own tap for its bars; the presenter's tap takes part only while the
// room is the small window, where a tap on the video brings the room back to full screen. A card
// of the 新鲜 deck stays where it is, and so does the screen around it: the card's own button
// takes its room to full screen.
class ZVDraggableManager::TapDelegate final : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer *, const ui::Touch &) override {
        return screenState().presentation() == Presentation::Window;
    }
    bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer *,
                                                                        ui::GestureRecognizer *) override {
        // This tap sits on the same view as the player view's own, so it must not shut that one
        // out.
        return true;
    }
};

ZVDraggableManager &ZVDraggableManager::manager() {
    static ZVDraggableManager *presenter = new ZVDraggableManager; // lives as long as the process
    return *presenter;
}

// The recognisers are made once, as children of the presenter, and outlast the rooms. buildRoom
// attaches them to the player at each opening, so their enabled state carries over from one room
// to the next.
ZVDraggableManager::ZVDraggableManager() : m_tapDelegate(std::make_unique<TapDelegate>()) {
    m_dragRecognizer = new ui::PanGestureRecognizer(this);
    m_dragRecognizer->setDelegate(this);
    connect(m_dragRecognizer, &ui::GestureRecognizer::action, this, [this] { move(m_dragRecognizer); });
    // Never attached: it only follows the drag's enabled state.
    m_swipeRecognizer = new ui::PanGestureRecognizer(this);
    m_swipeRecognizer->setDelegate(this);
    m_tapRecognizer = new ui::TapGestureRecognizer(this);
    m_tapRecognizer->setDelegate(m_tapDelegate.get());
    connect(m_tapRecognizer, &ui::GestureRecognizer::action, this, [this] { tapAction(m_tapRecognizer); });
    // When the login panel goes, the flag is cleared first and the room is then laid into the key
    // window. With no room open transferToView does nothing, so the notification may come at any
    // time.
    NotificationCenter::defaultCenter().addObserver(this, kLoginPanelDidDismissNotification,
                                                    [this](const Notification &) {
                                                        screenState().setLoginPanelUp(false);
                                                        transferToView(keyWindow());
                                                    });
}

ZVDraggableManager::~ZVDraggableManager() = default;

QSizeF ZVDraggableManager::screenSize() const {
    return ui::Screen::mainScreen().bounds().size();
}

// Asks for the view only if it is already loaded, so a query never starts the loading of a room.
// Callers have to expect null.
QWidget *ZVDraggableManager::roomView() const {
    return m_playerController ? m_playerController->viewIfLoaded() : nullptr;
}

QWidget *ZVDraggableManager::videoView() const {
    return m_playerController ? m_playerController->playerView() : nullptr;
}

// ---- Opening ----

void ZVDraggableManager::showWithRoomId(const QString &roomId, const QString &name) {
    // A new config rather than a changed one: settings such as cardWindowModel start from their
    // defaults and nothing of the previous room carries over.
    auto config = std::make_shared<ZVSwipePlayerConfig>();
    config->roomID = roomId;
    config->currentVideoTitle = name;
    setConfig(config);
    QWidget *window = ui::Application::shared().delegateWindow();
    showAtView(window ? window : keyWindow());
}

// Builds the room screen from m_config once per opening. m_didInitConfig turns a second call into
// a no-op until quitDraggableTVRoom or roomGoingAway clears it. Without a config a default one is
// made.
void ZVDraggableManager::buildRoom() {
    if (m_didInitConfig)
        return;
    if (!m_config)
        m_config = std::make_shared<ZVSwipePlayerConfig>();
    // The config's cardWindowModel decides the size state and the presentation here, while
    // openRoom's card argument decides the controls and the resizing. Whoever shows a card sets
    // cardWindowModel beforehand, so that the two agree.
    m_isSmall = m_config->cardWindowModel;
    present(m_isSmall ? Presentation::Card : Presentation::Full);
    m_isAnimation = false;
    m_axis = {};
    ZVLivingRoomViewController *room =
        ZVLivingRoomViewController::initWithRoomID(m_config->roomID, m_config->currentVideoTitle);
    // Until this assignment playerController() is null, although initWithRoomID has already built
    // the room's view and started its loading.
    m_playerController = room;
    room->setDelegate(this);
    QWidget *player = room->playerView();
    if (player) {
        // A card gets no drag: it stays where its deck puts it. transferFromCardToFull adds the
        // recogniser when the card leaves the deck.
        if (m_config->draggable && !m_config->cardWindowModel)
            ui::addGestureRecognizer(player, m_dragRecognizer);
        ui::addGestureRecognizer(player, m_tapRecognizer);
    }
    m_didInitConfig = true;
}

void ZVDraggableManager::showDetailViews() {
    if (!m_playerController)
        return;
    m_playerController->setDetailViewsHidden(false);
    if (auto *room = qobject_cast<ui::View *>(roomView()))
        room->setBackgroundColor(Qt::white);
    m_playerController->setStatusBarHiddenWhileInFront(true);
}

void ZVDraggableManager::hideDetailViews() {
    if (!m_playerController)
        return;
    m_playerController->setDetailViewsHidden(true);
    if (auto *room = qobject_cast<ui::View *>(roomView()))
        room->setBackgroundColor(Qt::transparent);
    m_playerController->setStatusBarHiddenWhileInFront(false);
}

// Moves the room view, and the backdrop if there is one, into another parent. The frames are read
// before the reparenting and written back after it, so the room keeps its position and size. The
// backdrop is raised first, which leaves the room in front of it.
void ZVDraggableManager::placeRoomView(QWidget *parent) {
    QWidget *room = roomView();
    if (!room || !parent)
        return;
    const QRectF frame = ui::frame(room);
    if (m_backgroundView) {
        const QRectF backdrop = ui::frame(m_backgroundView);
        ui::addSubview(parent, m_backgroundView);
        ui::setFrame(m_backgroundView, backdrop);
        m_backgroundView->raise();
    }
    ui::addSubview(parent, room);
    ui::setFrame(room, frame);
    room->raise();
    // In front of the window's screens again, or under one.
    m_playerController->setNeedsStatusBarAppearanceUpdate();
}

// Closing comes first because it clears m_didInitConfig; with the flag still set buildRoom would
// return at once and no new room would be made. The result is null when there is no room or the
// room has no player.
QVPlayerView *ZVDraggableManager::openRoom(QWidget *view, bool card) {
    quitDraggableTVRoom();
    m_rootView = view;
    buildRoom();
    if (!m_playerController)
        return nullptr;
    QVPlayerView *player = m_playerController->playerView();
    if (card)
        hideDetailViews();
    else
        showDetailViews();
    if (player) {
        if (card)
            player->showDraggableWindowModeControlView();
        else
            player->showDraggableFullModeControlView();
    }
    // A full-screen room follows the size of its parent, for instance in a turn. A card keeps the
    // frame it is given.
    ui::setAutoresizingMask(roomView(), card ? ui::AutoresizingNone : ui::FlexibleSize);
    placeRoomView(view);
    screenState().setRoomShown(true);
    return player;
}

void ZVDraggableManager::showAtView(QWidget *view, bool animated) {
    // A show asked for while an opening slide still runs is dropped, not queued: m_isInitUI stays
    // set until the slide has ended.
    if (m_isInitUI || !view)
        return;
    openRoom(view, false);
    QWidget *room = roomView();
    // Without animation the room stays at the frame its view was loaded with, which is the
    // screen's bounds.
    if (!room || !animated)
        return;
    m_isInitUI = true;
    const QSizeF s = screenSize();
    // Starts one screen height down: on a screen 800 high the room slides from y 800 to y 0.
    ui::setFrame(room, QRectF(0, s.height(), s.width(), s.height()));
    // The strip goes once the room covers it.
    QPointer<ZVLivingRoomViewController> opened = m_playerController;
    ui::Animator::animate(kOpenSeconds, {ui::Change::frameTo(room, QRectF(0, 0, s.width(), s.height()))},
                          [this, opened](bool) {
                              m_isInitUI = false;
                              if (opened)
                                  opened->setNeedsStatusBarAppearanceUpdate();
                          },
                          {0, ui::Curve::EaseOut});
}

void ZVDraggableManager::showCardWindowMode(QWidget *view, const QRectF &frame) {
    if (!view)
        return;
    QVPlayerView *player = openRoom(view, true);
    if (!m_playerController)
        return;
    // Has to follow openRoom: placeRoomView in there puts back the full-screen frame the view was
    // loaded with, which would overwrite the card's.
    setFrames(ZVSwipeGeometry::card(frame));
    // The video fills the card: the banner, the list and the keyboard, laid out for the full
    // screen, would cover its lower part. They show when the card goes full screen.
    if (player)
        player->forceHideControlView();
}

void ZVDraggableManager::setFrames(const ZVSwipeGeometry::Frames &frames) {
    if (QWidget *room = roomView())
        ui::setFrame(room, frames.room);
    if (QWidget *player = videoView())
        ui::setFrame(player, frames.player);
}

// ---- Panning ----

void ZVDraggableManager::move(ui::PanGestureRecognizer *pan) {
    if (!m_playerController || !roomView())
        return;
    const QPointF t = pan->translationInView(roomView());
    if (QVPlayerView *player = m_playerController->playerView())
        player->showDraggableWindowModeControlView();
    // While a settling animation runs, the finger moves no frames, so the drag and the animation
    // never write them at the same time.
    if (m_isAnimation)
        return;
    const ui::GestureState state = pan->state();
    // A pan the system cancelled ends like one the finger ended, so the room never stays
    // half-dragged.
    if (state == ui::GestureState::Ended || state == ui::GestureState::Cancelled ||
        state == ui::GestureState::Failed) {
        m_swipeState = ZVSwipeStateNone;
        // The end state is worked out from where the room is now, whether it began small, and the
        // axis this pan took. It is kept in the member because
        // endingSwipeVerticalWithAniamtionTime reads its target from there.
        m_swipeState = ZVSwipeGeometry::endState(*m_config, screenSize(), m_isSmall, m_axis, t.x(),
                                                 ui::frame(roomView()));
        endMove(m_swipeState);
        // The axis belongs to a single pan. Cleared here, it lets the next pan choose between
        // vertical and sideways afresh.
        m_axis = {};
        return;
    }
    m_swipeState = ZVSwipeGeometry::movingState(t.x(), t.y(), m_isSmall, m_axis);
    moveFrames(m_swipeState, t.x(), t.y());
}

void ZVDraggableManager::moveFrames(ZVSwipeState state, qreal dx, qreal dy) {
    QWidget *room = roomView();
    const QSizeF s = screenSize();
    switch (state) {
    case ZVSwipeStateFull:
    case ZVSwipeStateWindow: {
        ZVSwipeGeometry::Frames frames;
        // When the geometry gives no frames for this step the room stays where the last step put
        // it.
        if (ZVSwipeGeometry::verticalMovingFrames(*m_config, s, state, dy, &frames))
            setFrames(frames);
        // The status bar comes back with the screen under the room.
        hideDetailViews();
        break;
    }
    case ZVSwipeStateOutLeft:
    case ZVSwipeStateOutRight: {
        // Sideways the left edge is half the screen width plus the drag, and the view fades with
        // the distance. On a screen 400 wide, a drag of -40 to the left puts the edge at 160 and
        // the alpha at 1 - 40/400 = 0.9; a drag of 40 to the right puts it at 240, also at 0.9.
        QRectF f = ui::frame(room);
        f.moveLeft(dx + s.width() / 2);
        ui::setFrame(room, f);
        ui::setAlpha(room, state == ZVSwipeStateOutRight ? 1 - dx / s.width() : 1 + dx / s.width());
        break;
    }
    case ZVSwipeStateNone:
        break;
    }
}

// Settles the room after a pan: into full screen or the window, out of the screen with the room
// closed, or, for ZVSwipeStateNone, back into the window's place.
void ZVDraggableManager::endMove(ZVSwipeState state) {
    QWidget *room = roomView();
    const QSizeF s = screenSize();
    switch (state) {
    case ZVSwipeStateFull:
    case ZVSwipeStateWindow:
        endingSwipeVerticalWithAniamtionTime(kPanEndSeconds);
        break;
    case ZVSwipeStateOutLeft:
    case ZVSwipeStateOutRight: {
        // The window slides out first and the room closes when it is gone.
        m_isAnimation = true;
        QRectF target = ui::frame(room);
        target.moveTo(state == ZVSwipeStateOutLeft ? 0 : s.width(),
                      m_config->maxVerticalMovingHeight - m_config->miniPlayerHeight);
        QPointer<ZVLivingRoomViewController> flung = m_playerController;
        ui::Animator::animate(kPanEndSeconds,
                              {ui::Change::frameTo(room, target), ui::Change::alphaTo(room, 0)},
                              [this, flung](bool) {
                                  // The flag is cleared whatever became of the room, since
                                  // otherwise pans and taps would stay blocked. The closing itself
                                  // is only for the room that was flung: by now another may have
                                  // taken its place.
                                  m_isAnimation = false;
                                  if (flung && flung == m_playerController) {
                                      quitDraggableTVRoom();
                                      m_isSmall = false;
                                      present(Presentation::Full);
                                  }
                              });
        break;
    }
    case ZVSwipeStateNone: {
        m_isAnimation = true;
        const auto frames = ZVSwipeGeometry::window(*m_config, s);
        // The alpha goes back to 1 along with the frame, because a sideways drag that was given up
        // has already faded the room.
        std::vector<ui::Change> changes{ui::Change::alphaTo(room, 1), ui::Change::frameTo(room, frames.room)};
        if (QWidget *player = videoView())
            changes.push_back(ui::Change::frameTo(player, frames.player));
        ui::Animator::animate(kPanEndSeconds, std::move(changes), [this](bool) {
            m_isAnimation = false;
            m_isSmall = true;
            present(Presentation::Window);
        });
        break;
    }
    }
}

// Animates the room to the target in m_swipeState and brings the flags in line at the end. Pans,
// taps and programmatic moves share it. The time is never shorter than kPanEndSeconds: 0.3 stays
// 0.3, while 0.1 would become 0.2.
void ZVDraggableManager::endingSwipeVerticalWithAniamtionTime(double seconds) {
    QWidget *room = roomView();
    if (!room)
        return;
    m_isAnimation = true;
    // Copied, so that the end steps work on the target this animation was started for, even if
    // m_swipeState has changed by then.
    const ZVSwipeState target = m_swipeState;
    const QSizeF s = screenSize();
    const auto frames = target == ZVSwipeStateFull ? ZVSwipeGeometry::full(*m_config, s)
                                                   : ZVSwipeGeometry::window(*m_config, s);
    std::vector<ui::Change> changes{ui::Change::frameTo(room, frames.room)};
    if (QWidget *player = videoView())
        changes.push_back(ui::Change::frameTo(player, frames.player));
    ui::setAutoresizingMask(room, target == ZVSwipeStateFull ? ui::FlexibleSize : ui::AutoresizingNone);
    // The status bar is hidden only while the room covers the screen: a room on its way to the
    // window gives it back to the screens under it, also when its details stay (the anchor page).
    if (target == ZVSwipeStateWindow && m_playerController)
        m_playerController->setStatusBarHiddenWhileInFront(false);
    // The end steps run whether or not the move finished: an interrupted move must not leave
    // the pans and taps dead.
    ui::Animator::animate(std::max(seconds, kPanEndSeconds), std::move(changes), [this, target](bool) {
        if (target == ZVSwipeStateFull && m_playerController) {
            showDetailViews();
            if (QVPlayerView *player = m_playerController->playerView())
                player->showDraggableFullModeControlView();
        }
        // Covering the strip now, or no longer.
        if (m_playerController)
            m_playerController->setNeedsStatusBarAppearanceUpdate();
        m_isAnimation = false;
        m_isSmall = target == ZVSwipeStateWindow;
        // After such a move the room is no longer a card, so the deck's pause, resume and destroy
        // calls leave it alone from here on.
        if (m_config)
            m_config->cardWindowModel = false;
        present(m_isSmall ? Presentation::Window : Presentation::Full);
        if (moveCompletionBlock) {
            // The block is taken out of the member before it runs, so it can start another move
            // with a block of its own without that one being cleared afterwards.
            auto block = std::move(moveCompletionBlock);
            moveCompletionBlock = nullptr;
            block();
        }
    });
}

// ---- Programmatic moves ----

void ZVDraggableManager::moveToWindowModeWithCompletionBlock(std::function<void()> block) {
    moveCompletionBlock = std::move(block);
    // Set ahead of the animation, unlike the presentation, which becomes Window only in the end
    // steps.
    m_isSmall = true;
    if (QWidget *player = videoView())
        static_cast<QVPlayerView *>(player)->showDraggableWindowModeControlView();
    m_swipeState = ZVSwipeStateWindow;
    endingSwipeVerticalWithAniamtionTime(kProgrammaticMoveSeconds);
}

void ZVDraggableManager::moveToFullModeWithCompletionBlock(std::function<void()> block) {
    moveCompletionBlock = std::move(block);
    m_isSmall = false;
    m_swipeState = ZVSwipeStateFull;
    endingSwipeVerticalWithAniamtionTime(kProgrammaticMoveSeconds);
}

// Takes the card out of its deck into the key window and grows it to full screen. The player gets
// its full-width frame first, and the drag that buildRoom left out for a card is added.
void ZVDraggableManager::transferFromCardToFull() {
    if (!m_playerController)
        return;
    m_isSmall = false;
    placeRoomView(keyWindow());
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    m_playerController->setPlayerView(player);
    ui::setFrame(player, QRectF(0, 0, screenSize().width(), m_config->topPlayerHeight));
    if (m_config->draggable)
        ui::addGestureRecognizer(player, m_dragRecognizer);
    m_swipeState = ZVSwipeStateFull;
    endingSwipeVerticalWithAniamtionTime(kCardToFullSeconds);
}

void ZVDraggableManager::transferToView(QWidget *view) {
    if (m_playerController && view)
        placeRoomView(view);
}

// ---- Cards ----

void ZVDraggableManager::pauseLivingStream() {
    // A card on its way to full screen has m_isSmall cleared at once but cardWindowModel only at
    // the end. In that span the deck can neither pause nor close it, though resumeLivingStream,
    // which does not look at m_isSmall, still plays.
    if (m_config && m_config->cardWindowModel && m_isSmall)
        QVPlayerView::sharedPlayerView()->pause();
}

void ZVDraggableManager::resumeLivingStream() {
    if (m_config && m_config->cardWindowModel)
        QVPlayerView::sharedPlayerView()->play();
}

void ZVDraggableManager::tryDestoryLivingStream() {
    if (m_config && m_config->cardWindowModel && m_isSmall)
        quitDraggableTVRoom();
}

// ---- Closing ----

void ZVDraggableManager::quitDraggableTVRoom() {
    // The member is cleared before the room quits, so a call that comes back from the quitting or
    // the later destruction finds no current room and closes nothing twice.
    if (ZVLivingRoomViewController *room = m_playerController) {
        m_playerController = nullptr;
        room->quitTVRoom();
        if (QWidget *view = room->viewIfLoaded()) {
            // A running move is stopped before the view leaves its parent.
            ui::Animator::removeAllAnimations(view);
            ui::removeFromSuperview(view);
            // Gone from in front: the screens under it have their say again.
            ui::Application::shared().updateStatusBarAppearance();
        }
        // Deleted later, not now: the closing can be started by the room itself, as at the end of
        // its leaving slide, and its code may still be on the stack.
        room->deleteLater();
    }
    m_didInitConfig = false;
    screenState().setRoomShown(false);
}

void ZVDraggableManager::quitDraggableTVRoom(ZVLivingRoomViewController *room) {
    if (room && room == m_playerController)
        quitDraggableTVRoom();
}

void ZVDraggableManager::roomViewDestroyed(ZVLivingRoomViewController *room) {
    if (roomGoingAway(room))
        room->deleteLater();
}

// quitTVRoom runs also for a room that was replaced long ago; a room that has already quit returns
// from it at once. The shared flags are touched only for the current room, so a late destruction
// cannot mark the new one as gone.
bool ZVDraggableManager::roomGoingAway(ZVLivingRoomViewController *room) {
    room->quitTVRoom();
    if (room != m_playerController)
        return false;
    m_playerController = nullptr;
    m_didInitConfig = false;
    screenState().setRoomShown(false);
    return true;
}

void ZVDraggableManager::didDeviceOrientationChange(ZVLivingRoomViewController *, qint64 orientation) {
    // Code 1 turns the pans on and 3 turns them off. Any other code leaves them as they were.
    if (orientation == 3 || orientation == 1) {
        const bool enabled = orientation == 1;
        m_dragRecognizer->setEnabled(enabled);
        m_swipeRecognizer->setEnabled(enabled);
    }
}

// ---- Tap ----

void ZVDraggableManager::tapAction(ui::TapGestureRecognizer *tap) {
    if (m_isAnimation)
        return;
    if (m_isSmall && tap->state() == ui::GestureState::Ended) {
        // The block runs when the room covers the screen again, so the anchor page under it goes
        // unseen and needs no animation. The flag is cleared before the look at the top screen,
        // and the pop happens only if that screen still is the anchor page.
        moveToFullModeWithCompletionBlock([] {
            RoomScreenState &state = screenState();
            if (!state.didPushAnchorPage())
                return;
            state.setDidPushAnchorPage(false);
            ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
            ui::ViewController *top = SubVC::zv_topViewController();
            if (top && hooks.isAnchorPage && hooks.isAnchorPage(top) && top->navigationController())
                top->navigationController()->popViewControllerAnimated(false);
        });
    }
    // On the full-screen video the player view's own tap shows and hides its bars.
}
