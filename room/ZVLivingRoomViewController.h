#pragma once

#include "app/ZVBaseViewController.h"

#include <QPointer>

#include <memory>

class IdsFeedItem;
class QVPlayerView;

// The live room screen. So far it holds the shared player view at the top and plays the
// room's stream: it sets the player up, loads the video and leaves the room.
class ZVLivingRoomViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    static ZVLivingRoomViewController *initWithRoomID(const QString &roomId);
    ~ZVLivingRoomViewController() override;

    // Shows a room over the application's root screen, closing the one shown before.
    static void presentRoom(const QString &roomId);
    static ZVLivingRoomViewController *currentRoom();
    // Lets the screens' autorotation rule read the live room's screen state (done once).
    static void installAutorotationRule();

    QString roomID() const { return m_roomID; }
    QVPlayerView *playerView() const;
    std::shared_ptr<IdsFeedItem> anchorModel() const;

    void loadLivingVideoData();
    void leaveLivingRoom();
    void deleyLeaveLivingRoom();
    void quitTVRoom();
    void resetPlayer();

    bool prefersStatusBarHidden() override { return true; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    explicit ZVLivingRoomViewController(const QString &roomId);
    class RoomModel;
    void initUI();
    void initData();
    void layoutRoom();
    void showFullPortraitUI();
    void showNomalPortraitUI();

    QString m_roomID;
    QPointer<QVPlayerView> m_playerView;
    std::shared_ptr<RoomModel> m_viewModel;
    bool m_didInitUI = false;
    bool m_fullPortrait = false;
    bool m_quit = false;
};
