#pragma once

#include "platform/ui/gestures/GestureRecognizer.h"
#include "room/ZVLivingRoomViewController.h"
#include "room/ZVSwipePlayerBackgroundView.h"
#include "room/ZVSwipePlayerConfig.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QVPlayerView;

namespace ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

// The one presenter of the live room: it makes the room screen for a room id, lays its view
// over the window (or into a card's frame) and moves it between full screen, the small window
// above the tab bar and the card. A pan on the video drags the room down into the window, back
// up, or flings the window out, which closes the room; a tap on the window brings it back.
// At most one room screen exists: every show closes the one before.
class ZVDraggableManager : public QObject,
                           public ui::GestureRecognizerDelegate,
                           public ZVLivingRoomViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr double kOpenSeconds = 0.25;
    static constexpr double kPanEndSeconds = 0.2;
    static constexpr double kProgrammaticMoveSeconds = 0.3;
    static constexpr double kCardToFullSeconds = 2.0;
    static inline const QString kLoginPanelDidDismissNotification =
        QStringLiteral("Zorv.UserLogin.kZVLoginPanelViewControllerDidDismissChangedNotification");

    static ZVDraggableManager &manager();
    ~ZVDraggableManager() override;

    std::shared_ptr<ZVSwipePlayerConfig> config() const { return m_config; }
    void setConfig(std::shared_ptr<ZVSwipePlayerConfig> config) { m_config = std::move(config); }
    ZVLivingRoomViewController *playerController() const { return m_playerController; }
    ZVSwipeState swipeState() const { return m_swipeState; }
    bool isSmall() const { return m_isSmall; }
    bool isAnimation() const { return m_isAnimation; }
    std::function<void()> moveCompletionBlock;

    // Opening.
    void showAtView(QWidget *view, bool animated = true);
    // A fresh config for the room, shown full screen on the application's window. The entry of
    // every screen that opens a room from a room id (the router, lists, the history). `name`
    // (the config's currentVideoTitle) is what the opener knows the room by: the room shows it
    // until its information has come.
    void showWithRoomId(const QString &roomId, const QString &name = {});
    void showCardWindowMode(QWidget *view, const QRectF &frame);

    // Moves.
    void moveToWindowModeWithCompletionBlock(std::function<void()> block);
    void moveToFullModeWithCompletionBlock(std::function<void()> block);
    void transferFromCardToFull();
    void transferToView(QWidget *view);

    // The card deck's controls.
    void pauseLivingStream();
    void resumeLivingStream();
    void tryDestoryLivingStream();

    // Closes the room shown now.
    void quitDraggableTVRoom();
    // Closes the room only while it still is the one shown (a late slide or fling of a room
    // that was already replaced closes nothing).
    void quitDraggableTVRoom(ZVLivingRoomViewController *room);
    // The room's view has been destroyed under it: the room quits, and is forgotten and deleted
    // if it is the one shown.
    void roomViewDestroyed(ZVLivingRoomViewController *room);
    // The room is being destroyed (or its view is): it quits, and is forgotten if it is the one
    // shown (true). Called from the room's own destructor, so it never deletes the room.
    bool roomGoingAway(ZVLivingRoomViewController *room);

    // ZVLivingRoomViewControllerDelegate
    void didDeviceOrientationChange(ZVLivingRoomViewController *room, qint64 orientation) override;

    // The recognisers' actions.
    void move(ui::PanGestureRecognizer *pan);
    void tapAction(ui::TapGestureRecognizer *tap);

    // ui::GestureRecognizerDelegate (the two pans)
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer *, const ui::Touch &) override {
        return true;
    }
    bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer *,
                                                                        ui::GestureRecognizer *) override {
        return true;
    }

    // The backdrop laid under the room view and moved with it. None is made: below alpha 1 it
    // would take the touches meant for the screens around a small room.
    ZVSwipePlayerBackgroundView *backgroundView() const { return m_backgroundView; }

    ui::PanGestureRecognizer *dragRecognizer() const { return m_dragRecognizer; }
    ui::PanGestureRecognizer *swipeRecognizer() const { return m_swipeRecognizer; }
    ui::TapGestureRecognizer *tapRecognizer() const { return m_tapRecognizer; }

private:
    ZVDraggableManager();
    class TapDelegate;
    QSizeF screenSize() const;
    void buildRoom();
    // Closes the room before, builds this one and lays it into the view; the player view.
    QVPlayerView *openRoom(QWidget *view, bool card);
    void showDetailViews();
    void hideDetailViews();
    void placeRoomView(QWidget *parent);
    void moveFrames(ZVSwipeState state, qreal dx, qreal dy);
    void endMove(ZVSwipeState state);
    void endingSwipeVerticalWithAniamtionTime(double seconds);
    void setFrames(const ZVSwipeGeometry::Frames &frames);
    QWidget *roomView() const;
    QWidget *videoView() const;

    std::shared_ptr<ZVSwipePlayerConfig> m_config;
    QPointer<ZVLivingRoomViewController> m_playerController;
    QPointer<QWidget> m_rootView;
    QPointer<ZVSwipePlayerBackgroundView> m_backgroundView;
    ui::PanGestureRecognizer *m_dragRecognizer = nullptr;
    ui::PanGestureRecognizer *m_swipeRecognizer = nullptr;
    ui::TapGestureRecognizer *m_tapRecognizer = nullptr;
    std::unique_ptr<TapDelegate> m_tapDelegate;
    ZVSwipeState m_swipeState = ZVSwipeStateNone;
    ZVSwipeGeometry::PanAxis m_axis;
    bool m_didInitConfig = false;
    bool m_isSmall = false;
    bool m_isAnimation = false;
    bool m_isInitUI = false;
};
