#pragma once

#include "app/net/ZVError.h"
#include "app/net/ZVServiceAnswer.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "player/QVPlayerBars.h"
#include "player/QVPlayerBaseView.h"
#include "player/QVPlayerDataManager.h"
#include "player/RoomPlayback.h"
#include "player/RoomScreenState.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class HostReachability;
class IdsFeedItem;
class QVMedia;
class QVMediaPlayer;
class QVPlayerControlView;
class QVPlayerDataSource;
class QVPlayerRoomModel;
struct Notification;

namespace ui {
class AlertBase;
class Button;
class TapGestureRecognizer;
} // namespace ui

// The one live player view of the process: plays a room's stream address, draws the playback
// state (0 failed, 1 network failed, 2 loading, 3 buffering, 4 playing, 5 stopped, 6 broadcast
// ended, 7 paused by the user) that its status box shows, follows the app's activity, the
// network and the audio route, and lays itself out inline, landscape full screen or portrait
// full screen. Rooms place it and reset it; none owns it.
//
// The state, what the status box says and every way the stream comes back belong to the room's
// playback (RoomPlayback): this view turns the media player's notifications, the address
// source's answers and the room's calls into its events, carries out what it asks (play,
// reload, fetch the address) and draws what it says. Nothing else writes the state.
//
// Everything that belongs to one room visit (address fetches, the heartbeat's replies, the
// media module's arrival) carries the visit number it was started under: reset and each new
// address start a new visit, and a reply of an older visit changes nothing.
class QVPlayerView : public QVPlayerBaseView,
                     public ui::GestureRecognizerDelegate,
                     private RoomPlaybackDriver {
    Q_OBJECT
public:
    enum State {
        StateFailed = RoomPlayback::StateFailed,
        StateNetworkFailed = RoomPlayback::StateNetworkFailed,
        StateLoading = RoomPlayback::StateLoading,
        StateBuffering = RoomPlayback::StateBuffering,
        StatePlaying = RoomPlayback::StatePlaying,
        StateStopped = RoomPlayback::StateStopped,
        StateLivingEnded = RoomPlayback::StateLivingEnded,
        StatePausedByUser = RoomPlayback::StatePausedByUser
    };
    static constexpr qint64 kLivingEndErrorCode = service_answer::kLivingEndCode;
    // The service's answers that take the user out of the room: it was closed, or never was.
    static constexpr qint64 kRoomClosedErrorCode = service_answer::kRoomClosedCode;
    static constexpr qint64 kNoSuchRoomErrorCode = service_answer::kNoSuchRoomCode;
    static bool leavesRoom(qint64 code) {
        return code == kRoomClosedErrorCode || code == kNoSuchRoomErrorCode;
    }
    static constexpr int kGiftRefusalSeconds = 20;
    static constexpr double kGoBackDelay = 2.0;
    static constexpr double kAutoFadeDelay = QVPlayerBars::kAutoHideSeconds;
    static constexpr double kFadeSeconds = QVPlayerBars::kFadeSeconds;
    static constexpr int kWWANAlertTag = 103;
    // Why the audio route changed (the reason key of the route change notification).
    static constexpr int kNewDeviceAvailable = 1;
    static constexpr int kOldDeviceUnavailable = 2; // headphones pulled out: playing goes on
    static constexpr int kCategoryChange = 3;
    static inline const QString kControlViewDidShowNotification =
        QStringLiteral("QVPlayerViewControlViewDidShow");
    static inline const QString kControlViewDidHiddenNotification =
        QStringLiteral("QVPlayerViewControlViewDidHidden");
    static inline const QString kWatchingRewardLoginNotification =
        QStringLiteral("ZVWatchingRewardViewShowPortraitThenLoginBlock");

    static QVPlayerView *sharedPlayerView();
    ~QVPlayerView() override;

    // Playback (states and recovery).
    QVMediaPlayer *player() const { return m_player.get(); }
    QUrl videoURL() const { return m_videoURL; }
    void setVideoURL(const QUrl &url); // an empty address is none
    // Plays the room a room screen hands over, with `model` as the view model: its feed record
    // goes to the data manager, the one owner of stream addresses, which prepares the room's
    // streams (from its cache, or by one fetch) and gives the chosen quality's address. An answer
    // that is not now (out of reach, refused, nothing playable) shows and is asked again in the
    // stream's rhythm; a final one clears the address, shows the service's words and goes to
    // `failed` (121000 shows the end of the broadcast; 121001/121002: the room leaves). Recovery,
    // retry and quality changes ask the same data manager; a reply of an ended visit changes
    // nothing.
    void playRoom(const std::shared_ptr<IdsFeedItem> &room, const std::shared_ptr<QVPlayerRoomModel> &model,
                  std::function<void(const ZVError &error)> failed);
    void resetPlayer();
    // The room's own information: asked for (the video says it loads), and its answers while it
    // is still to come. An answer that is not now shows (the network's failure, or the service's
    // words) with a tap that emits roomInformationAsked; the room's loader asks again in its own
    // rhythm. A final one shows the service's words; the room leaves by itself.
    void roomOpening();
    void roomInformationFailed(const ZVError &error);
    bool isWaitingForRoom() const { return m_playback.isWaitingForRoom(); }
    int state() const { return m_playback.state(); }
    // A caller's state: an event of the playback's table like any other, leading where that
    // state leads from the table (a failure keeps its way back).
    void setState(int state);
    // The error's words: 121000 ends the broadcast, 121001/121002 are the room's last word, and
    // anything else shows with its tap while the stream is tried again.
    void showError(const ZVError &error);
    bool isPlayerManmadeForbidSendGift() const;
    qint64 livingEndTimeStamp() const { return m_livingEndTimeStamp; }
    void play();
    void pause();
    void deleyGoBack();
    quint64 visit() const { return m_visit; }
    // Waiting for the media module: the address came before the module was loaded.
    bool isWaitingForMedia() const { return m_waitingForMedia; }

    QVPlayerDataManager *dataManager();
    QVPlayerControlView *controlView();
    QVPlayerDataSource *dataSource() const { return m_dataSource.get(); }
    std::shared_ptr<QVPlayerRoomModel> viewModel() const { return m_viewModel.lock(); }
    void setViewModel(const std::shared_ptr<QVPlayerRoomModel> &model);

    bool isPauseByUser() const { return m_playback.isPauseByUser(); }
    bool isMaskShowing() const { return m_bars->isShown(); }
    QVPlayerBars *bars() const { return m_bars; }
    int networkStatus() const { return m_playback.networkStatus(); }
    HostReachability *hostReachability() const;
    bool isRequestServiceLivingStatus() const { return m_playback.isFetching(); }
    // A fetch of the lost stream waits its turn.
    bool isStreamRetryPending() const { return m_playback.isRetryPending(); }
    const RoomPlayback &playback() const { return m_playback; }
    bool isWWANShowAlert() const { return m_isWWANShowAlert; }
    bool isWWANShowingAlert() const { return m_isWWANShowingAlert; }
    // Continuing over cellular data, once accepted, holds for the rest of the process (this view
    // lives as long); tests start each from a process that was never asked.
    void forgetCellularAnswerForTesting() { m_isWWANShowAlert = false; }
    // What the view paints under the video: the loading picture (portrait or not) or black.
    enum class LayerContents { Loading, LoadingPortrait, Black };
    LayerContents layerContents() const { return m_layerContents; }

    // Notification handlers.
    void handlePlayerNotify(const Notification &notification);
    void appDidEnterBackground();
    void appDidEnterPlayGround();
    void netWorkStateChanged(const Notification &notification);
    void alertViewClickedButtonAtIndex(ui::AlertBase *alert, int buttonIndex);
    void audioRouteChangeListenerCallback(const Notification &notification);

    // Screen patterns: 1 inline portrait, 2 landscape full screen, 3 portrait full screen.
    // Both are the room screen state's; the preferred one is 0 until the stream in play reports
    // its size, and again from a reset.
    int currentScreenPattern() const { return int(pattern()); }
    int preferedFullScreenPattern() const { return int(RoomScreenState::shared().streamOrientation()); }
    bool isFullScreen() const { return m_isFullScreen; }
    bool isLocked() const { return m_isLocked; }
    void fullScreenAction();
    void onDeviceOrientationChange();
    static constexpr int kPortraitOrientation = 1;
    static constexpr int kLandscapeOrientation = 3;
    void interfaceOrientation(int orientation); // kPortraitOrientation or kLandscapeOrientation
    void willShowPortrait();
    void willShowLandscape();
    void willShowFullPortrait();
    void dissmissPresentView();
    void backButtonAction();
    void manualSetPortraitStatus();
    void lockScreenAction();
    void unLockTheScreen();
    void listeningRotating();
    std::function<void()> goBackBlock;
    std::function<void()> fullPortraitBlock;
    std::function<void()> nomalPortraitBlock;

    // The bars.
    void animateShow();
    void hideControlView();
    void forceHideControlView();
    void autoFadeOutControlBar();
    void cancelAutoFadeOutControlBar();
    void showDraggableWindowModeControlView();
    void showDraggableFullModeControlView();
    // The tap on the video (state as the recogniser's: 3 ended), and which touches count for it:
    // the answer of the tap recogniser's delegate for a touch landing on `touchedView`.
    void tapAction(int recognizerState);
    bool shouldReceiveTouch(const QWidget *touchedView) const;
    // The single tap on the video: made with the view, attached to it, with the view as its
    // delegate, and running tapAction. A presenter that wants the tap first (its small card)
    // disconnects the action from the view and forwards the tap to tapAction itself.
    ui::TapGestureRecognizer *tapRecognizer() const { return m_tapRecognizer; }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer *recognizer,
                                             const ui::Touch &touch) override;

    // Actions of the overlay's controls.
    void startAction();
    void voiceButtonAction();
    void danmuButtonAction();
    void giftAction();
    void playerMoreAction();
    void sourcequalityActioin();
    void actionSheetClickedButtonAtIndex(int buttonIndex);
    void showPortraitThenLogin();
    void startZorvHearService();
    // The share sheet opened from the player is up; the gift panel it opened last, while it exists.
    bool isPresentSocalView() const { return m_isPresentSocalView; }
    QWidget *giftView() const { return m_giftView; }
    // The audience label's text for a count: the integer below 10000, else "%.1f万".
    static QString audienceText(qint64 count);
    // Switches to a quality title (from the picker or the sheet).
    void switchToQuality(const QString &title);

signals:
    // A tap on the status while the room's own information is still to come.
    void roomInformationAsked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void layoutSubviews() override;

private:
    QVPlayerView();
    void addEventHanler();
    void registerObservers();
    void removeObservers();
    void configQVPlayer(QVMedia *media);
    void retireVideoView();
    void configureVolume(QVMedia *media);
    void showWWANAlert();
    // An answer of the address source, to a room's first fetch (`first`) or to a run's.
    void takeAnswer(ServiceAnswer answer, const ZVError &error, bool first);
    void takeChoice(const QVPlayerDataManager::StreamChoice &choice);
    // What the room's playback asks of the view.
    void playStream() override { play(); }
    void pauseStream() override { pause(); }
    void reloadStream() override;
    void fetchAddress() override;
    void prepareRoom() override;
    void playFetchedAddress() override;
    void show(const RoomPlayback::Look &look) override;
    void dropAddress() override;
    void askRoom() override { emit roomInformationAsked(); }
    bool isKeyboardOpen() const;
    void wireBars();
    void wireControls();
    void fadeBars(bool in);
    using Pattern = RoomScreenState::ScreenPattern;
    using StreamOrientation = RoomScreenState::StreamOrientation;
    Pattern pattern() const { return RoomScreenState::shared().screenPattern(); }
    void setPattern(Pattern pattern) { RoomScreenState::shared().setScreenPattern(pattern); }
    void keepBarsUp();
    void setLayerContents(LayerContents contents);

    std::unique_ptr<QVMediaPlayer> m_player;
    QUrl m_videoURL;
    std::weak_ptr<QVPlayerRoomModel> m_viewModel;
    QVPlayerDataManager *m_dataManager = nullptr;
    QVPlayerControlView *m_controlView = nullptr;
    std::unique_ptr<QVPlayerDataSource> m_dataSource;
    qint64 m_livingEndTimeStamp = 0;
    QVPlayerBars *m_bars;
    QPointer<HostReachability> m_hostReachability;
    QPointer<QWidget> m_giftView; // the gift panel last opened
    bool m_isWWANShowAlert = false;
    bool m_isWWANShowingAlert = false;
    bool m_isFullScreen = false;
    bool m_isLocked = false;
    bool m_isPresentSocalView = false;
    bool m_waitingForMedia = false;
    quint64 m_visit = 0;
    // The room handed over for this visit: its model, its hook for a final answer, and the
    // address a fetch gave while none was in use.
    std::weak_ptr<IdsFeedItem> m_room;
    std::shared_ptr<QVPlayerRoomModel> m_roomModel;
    std::function<void(const ZVError &error)> m_roomFailed;
    QUrl m_fetchedURL;
    LayerContents m_layerContents = LayerContents::Loading;
    ui::TapGestureRecognizer *m_tapRecognizer = nullptr;
    RoomPlayback m_playback{this};
};
