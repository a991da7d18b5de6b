#pragma once

#include "app/ZVBaseViewController.h"
#include "interaction/keyboard/ChatKeyBoard.h"
#include "interaction/keyboard/ChatKeyBoardDelegate.h"
#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"
#include "platform/ui/lists/ListView.h"
#include "platform/ui/views/Button.h"
#include "room/ZVAnchorBannerView.h"

#include <QPointer>

#include <memory>
#include <optional>

class IdsFeedItem;
class LandscapeChatKeyBoard;
class LivingRoomChatLoader;
class LivingRoomInfoLoader;
class LivingRoomViewModel;
class QVPlayerView;
class ZVWatchingRewardView;
class RCRichMessage;
class ZVAnchorBannerView;
class ZVCustomMessageModel;
class ZVLivingRoomViewController;

namespace ui {
class ActionSheet;
class Button;
class TapGestureRecognizer;
} // namespace ui

// The room presenter hears of each change of the video's presentation: 3 portrait full
// screen, 3 or 4 landscape, 1 back to the portrait layout.
class ZVLivingRoomViewControllerDelegate {
public:
    virtual ~ZVLivingRoomViewControllerDelegate() = default;
    virtual void didDeviceOrientationChange(ZVLivingRoomViewController *room, qint64 orientation) = 0;
};

// The live room screen: the shared player view on top, the anchor banner under it, the chat
// list under the banner and the chat keyboard's bar at the bottom. It loads the room through
// the room model in a fixed order once the room's information has arrived, retries the chat
// without limit (2·n² s), follows the keyboard, the player's full-screen patterns and the
// device's turns, and leaves with a short slide. The room presenter makes one per room and
// closes it; once quit the screen is inert: late replies, retries and delayed leaves of its
// visit change nothing.
class ZVLivingRoomViewController : public ZVBaseViewController,
                                   public ui::ListViewDataSource,
                                   public ui::ListViewDelegate,
                                   public ChatKeyBoardDelegate {
    Q_OBJECT
public:
    static constexpr qreal kBannerHeight = 60;
    static constexpr qreal kToolBarHeight = 49;
    static constexpr qreal kRewardGapOverChatBar = 8;
    static constexpr qreal kReadingDistance = 60; // further from the end counts as reading
    static constexpr double kLeaveDelay = 2.0;
    static constexpr double kLeaveSlideSeconds = 0.3;
    // The inline video's height over its width (16:9).
    static constexpr qreal kPlayerAspect = 0.5625;
    // The chat list and banner following the chat bar up and down, and the video growing to
    // portrait full screen and back.
    static constexpr double kKeyboardFollowSeconds = 0.25;
    static constexpr double kPatternChangeSeconds = 0.25;
    // How long after a layout change the list looks at its scrolling again.
    static constexpr double kRescrollDelay = 0.05;
    // What the presenter is told when the video goes to portrait full screen: the same code as a
    // landscape status bar, so that its drags stop.
    static constexpr qint64 kFullPortraitOrientationCode = 3;
    static const QColor kRoomColor; // RGB (237, 234, 229)

    // Sheet tags of the chat lines' sheets.
    enum SheetTag {
        ReportSheet = 98,
        UnblockSheet = 99,
        BlockSheet = 100,
        ManageSheet = 101,
        SilenceSheet = 102
    };

    // `name` is what the room was opened by (a list's cell: the anchor's nick name); the room shows
    // it, or its number, until its information has come.
    static ZVLivingRoomViewController *initWithRoomID(const QString &roomId, const QString &name = {});
    ~ZVLivingRoomViewController() override;

    // Opens a room through the room presenter (the router's and the launch address's way in),
    // with the name its opener knew it by.
    static void presentRoom(const QString &roomId, const QString &name = {});
    // The room shown now, if any.
    static ZVLivingRoomViewController *currentRoom();
    // Lets the screens' autorotation rule read the live room's screen state (done once).
    static void installAutorotationRule();
    // Lets the player move the room under a screen that a panel then covers (done once).
    static void installPlayerHooks();

    QString roomID() const { return m_roomID; }
    // The name the banner shows before the room's information has come.
    QString openingName() const;
    ZVLivingRoomViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZVLivingRoomViewControllerDelegate *d) { m_delegate = d; }
    QVPlayerView *playerView() const;
    void setPlayerView(QVPlayerView *view);
    LivingRoomViewModel &viewModel() const;
    std::shared_ptr<IdsFeedItem> anchorModel() const;
    bool isQuit() const { return m_quit; }
    // Hides or shows the presenter's detail views: the banner, the chat list, the keyboard and the
    // watching reward (which keeps this state when it comes later, as on a card).
    void setDetailViewsHidden(bool hidden);
    // The room on the whole screen wants the status strip hidden (the presenter says when), for as
    // long as it is in front: whatever is raised over it (a sheet, a form, recharge, a page) is
    // in front then and has the strip it wants. Leaving gives the strip back at once.
    void setStatusBarHiddenWhileInFront(bool hidden);
    QWidget *rewardView() const;

    ZVAnchorBannerView *anchorBanner() const { return m_anchorBanner; }
    ui::ListView *tableView() const { return m_tableView; }
    ui::Button *unReadMesssageBtn() const { return m_unReadMesssageBtn; }
    ChatKeyBoard *chatToolBar() const { return m_chatToolBar; }
    QWidget *giftView() const { return m_giftView; }
    QWidget *giftFlashPanel() const { return m_giftFlashPanel; }
    std::shared_ptr<RCRichMessage> currentHoldMessage() const { return m_currentHoldMessage; }
    qint64 unreadMesaage() const { return m_unreadMesaage; }
    qint64 retryInitChatRoomCount() const;

    // Loading.
    void loadChatRoomData();
    void retryloadChatRoomData();
    void loadLivingVideoData();
    void loadShareInfo(const QString &roomId);
    void receiptEnterRoomService();
    // A login while the room is open: the room's entry is reported again, now the user's, and its
    // answer brings the user's own reward in place of the visitor's.
    void userDidLogin();
    // Leaving.
    void leaveLivingRoom();
    void deleyLeaveLivingRoom();
    void quitTVRoom();
    void resetPlayer();

    // The chat list.
    void scrollToBottomFromMesssageCallBack(bool newLine);
    void stoppedScrolling();
    void hanleUnReadMesssageBtnTaped();
    void keyBoardHidden();
    // The keyboard's frame changed (its bar rests at the bottom, or the system keyboard or a
    // panel is up).
    void keyboardFrameChanged(const QRectF &frame);

    // ChatKeyBoardDelegate
    void chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                       const std::function<void()> &success,
                                       const std::function<void()> &error) override;
    void chatKeyBoardShouldShowGiftPanel(ChatKeyBoardBase *keyboard) override;
    void disMissGiftView();
    void installGiftFlashPanelView();
    // The watching reward, when the room's entry enables it: above the chat list in portrait,
    // in the player's control overlay in landscape.
    void showWatchingRewardView();
    // Moves the reward to the parent and place of its look (0 portrait, 1 portrait full screen,
    // 2 landscape) and keeps it there when that parent changes size.
    void placeWatchingReward(qint64 uiStatus);

    // The player's patterns and the device's turns.
    void showFullPortraitUI();
    void showNomalPortraitUI();
    void onDeviceOrientationChange();
    // The player's control bars, fading in (true) or out: the reward over the full-screen video
    // follows them. They count as shown from the start of their fade in to the start of their fade out.
    void controlBarsDidFade(bool in);
    bool controlBarsShown() const;

    // The chat lines' sheets.
    void didSelectLine(int row);
    void actionSheetClickedButtonAtIndex(int tag, int buttonIndex);
    void showReportView();

    // ui::ListViewDataSource / ui::ListViewDelegate
    int numberOfSectionsInListView(ui::ListView *) override;
    int listViewNumberOfRowsInSection(ui::ListView *, int section) override;
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override;
    void listViewDidSelectRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override;
    void scrollViewDidEndDecelerating(ui::ScrollView *) override;
    void scrollViewDidEndDragging(ui::ScrollView *, bool willDecelerate) override;

    // Also while the room slides away: the strip comes back as the room's edge clears it.
    bool prefersStatusBarHidden() override { return m_statusBarHiddenInFront; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    ZVLivingRoomViewController(const QString &roomId, const QString &name);
    class PlayerRoomModel;
    void initUI();
    void initData();
    // The room's information came: the chat, the video, the share record and the room's entry.
    void roomInformationLoaded();
    // The room as it is before its information comes: its name in the banner.
    void showRoomOpening();
    void registerNotification();
    void removeNotification();
    QRectF unreadButtonFrame() const;
    void placeUnreadButton();
    // Shows the pool's lines: the rows of lines trimmed from the start and added at the end alone,
    // unless `whole`.
    void reloadChatList(bool whole = false);
    // The room model's hand-over of the lines that entered its pool in one pass: the list shows
    // them all and runs the scrolling rule once, by where it was before them (following the end,
    // it shows the new end; reading above it, it counts them all as unread).
    void takeNewLines(int count);
    // At most 60 points above the end, or on its own way there.
    bool isFollowingEnd() const;
    void applyScrollingRule(qint64 newLines, bool followedEnd);
    void showLandScapeUI();
    void showPortraitUI();
    void setDetailsHidden(bool hidden, bool resetAlpha = true);
    void layoutWatchingReward();
    LandscapeChatKeyBoard *landscapeChatBar() const;
    // The reward lies directly above the chat list and the gift flashes above everything, also
    // after the list was brought over the video for the keyboard.
    void restackOverTable();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showSheet(int tag, const QString &title, const QStringList &buttons, bool blackTranslucent = false);
    bool isLive() const { return !m_quit; }

    QString m_roomID;
    ZVLivingRoomViewControllerDelegate *m_delegate = nullptr;
    QPointer<QVPlayerView> m_playerView;
    std::shared_ptr<PlayerRoomModel> m_playerModel;
    QPointer<ZVAnchorBannerView> m_anchorBanner;
    QPointer<ui::ListView> m_tableView;
    QPointer<ui::Button> m_unReadMesssageBtn;
    QPointer<ChatKeyBoard> m_chatToolBar;
    LivingRoomChatLoader *m_chatLoader = nullptr;
    LivingRoomInfoLoader *m_infoLoader = nullptr;
    QString m_openingName;
    QPointer<QWidget> m_giftView;
    QPointer<QWidget> m_giftFlashPanel;
    QPointer<ZVWatchingRewardView> m_rewardView;
    ui::TapGestureRecognizer *m_tableTap = nullptr;
    std::shared_ptr<RCRichMessage> m_currentHoldMessage;
    qint64 m_unreadMesaage = 0;
    QList<std::shared_ptr<RCRichMessage>> m_shownLines; // the lines the chat list shows
    qint64 m_lastOrientation = 0;
    bool m_detailViewsHidden = false;
    bool m_statusBarHiddenInFront = false;
    bool m_didInitUI = false;
    bool m_quit = false;
    bool m_leaving = false;
    // Whom the room's entry was last reported for (a visitor is ""), none before the first report;
    // and whether that report is still under way.
    std::optional<QString> m_enteredAs;
    bool m_entryUnderWay = false;
    // An entry the service did not take is reported again, in the room information's rhythm.
    RetryRhythm m_entryRetry{this, Connection::RoomInformation};
};
