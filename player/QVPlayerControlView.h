#pragma once

#include "platform/ui/views/Animator.h"
#include "platform/ui/views/View.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class BarrageDescriptor;
class Driftloom;
class QVPlayStatusView;
class QVPlayerChatBar;
class RCMessageContent;
class RFTextView;
class SourcequalityView;
class ZVCustomMessageModel;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The transparent overlay over the player's video: the top bar (back, caption, audience,
// quality, more), the bottom bar (mute, full screen), the gift button, the barrage canvas, the
// status box and, in the full-screen patterns, the chat bar with play/pause and the barrage
// toggle. One overlay serves every room. The player view wires its buttons and runs the bars'
// fades; the overlay lays itself out for the three patterns (1 inline portrait, 2 landscape,
// 3 portrait full screen), hosts the chat bar of the full-screen patterns (made by the
// keyboard's module through QVPlayerHooks, and none without it), feeds the room's barrage lines to the
// renderer and shows the player's statistics when asked from the quality picker.
class QVPlayerControlView : public ui::View {
    Q_OBJECT
public:
    static constexpr double kBarrageWaitingLimit = 300; // lines waiting to fly before new ones drop

    explicit QVPlayerControlView(QWidget *parent = nullptr);
    ~QVPlayerControlView() override;

    void resetControlView();
    void initViewStatus();
    void showPortrait();
    void showLandscape();
    void showFullPortrait();
    void showControlView();
    void showControlViewTop();
    void hideControlView();
    // The same alpha changes as showControlView / hideControlView, for the player view's fades.
    std::vector<ui::Change> showControlViewChanges() const;
    std::vector<ui::Change> hideControlViewChanges() const;
    void showLockPlayerUI();
    void showUnLockPlayerUI();
    void startDanmu();
    void stopDanmu();
    void hiddeSourcequalityView();

    // The back button's place: its leading and top distances to the overlay's corner.
    void setBackButtonPlace(qreal top, qreal leading);

    // Barrage feed.
    void autoSendBarrage(const std::shared_ptr<RCMessageContent> &message);
    std::optional<BarrageDescriptor>
    walkTextSpriteDescriptorWithDirection(int direction, const RCMessageContent *message, double delay) const;
    // The random source of the comments' speeds, 0..2147483647 (the system's by default).
    void setRandomSource(std::function<long()> random) { m_random = std::move(random); }
    static float barrageDelay(qsizetype spritesOnScreen);

    // What the chat bar tells the overlay: typing and the face button keep the bars up, a line
    // goes to the room model, and the login question turns to portrait first.
    void chatKeyBoardTextViewDidBeginEditing(RFTextView *textView);
    void chatKeyBoardFaceBtnPressed(bool selected);
    void chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                       const std::function<void()> &success,
                                       const std::function<void()> &error);
    void chatKeyBoardWillShowLogin();

    // Debug statistics.
    void showPlayerDebugInfo();
    void stopPlayDebugInfo();
    void startStatTimer();
    void updateStat();
    ui::Label *debugLabel() const;
    bool isStatTimerRunning() const;
    // What the statistics show of a stream address: scheme, host and path.
    static QString addressForDisplay(const QUrl &url);

    std::function<void()> resetAutoFadeBlock;
    std::function<void(const std::shared_ptr<ZVCustomMessageModel> &, const std::function<void()> &success,
                       const std::function<void()> &error)>
        sendCustomMessageBlock;
    std::function<void()> showPortraitThenLoginBlock;

    ui::ImageView *topImageView() const { return m_topImageView; }
    ui::ImageView *bottomImageView() const { return m_bottomImageView; }
    ui::Button *backBtn() const { return m_backBtn; }
    ui::Label *captionLabel() const { return m_captionLabel; }
    ui::Button *playerMoreBtn() const { return m_playerMoreBtn; }
    ui::ImageView *onLineIcon() const { return m_onLineIcon; }
    ui::Label *onLineLabel() const { return m_onLineLabel; }
    ui::Button *sourcequalityBtn() const { return m_sourcequalityBtn; }
    ui::Button *voiceBtn() const { return m_voiceBtn; }
    ui::Button *fullScreenBtn() const { return m_fullScreenBtn; }
    ui::Button *giftBtn() const { return m_giftBtn; }
    ui::Button *startBtn() const { return m_startBtn; }
    ui::Button *danmuBtn() const { return m_danmuBtn; }
    ui::Button *lockBtn() const { return m_lockBtn; }
    ui::Button *repeatBtn() const { return m_repeatBtn; }
    QVPlayStatusView *activity() const { return m_activity; }
    Driftloom *danmuView() const { return m_danmuView; }
    // The chat bar's view, and the bar (none when no keyboard module made one).
    QWidget *chatToolBar() const { return m_chatToolBar; }
    QVPlayerChatBar *chatBar() const { return m_chatBar.get(); }
    SourcequalityView *sourequalityView();

protected:
    void layoutSubviews() override;

private:
    void showFullScreenPattern(bool stopStatistics);
    void placeChatBarButtons();
    void resetChatBarFrame(qreal height);
    void startOrStopDanmuByToggle();
    void scheduleStat();

    ui::ImageView *m_topImageView;
    ui::ImageView *m_bottomImageView;
    Driftloom *m_danmuView;
    ui::Button *m_playerMoreBtn;
    ui::Button *m_sourcequalityBtn;
    ui::Label *m_onLineLabel;
    ui::ImageView *m_onLineIcon;
    ui::Button *m_backBtn;
    QVPlayStatusView *m_activity;
    ui::Button *m_repeatBtn;
    ui::Label *m_captionLabel;
    ui::Button *m_giftBtn;
    ui::Button *m_fullScreenBtn;
    ui::Button *m_voiceBtn;
    ui::Button *m_startBtn;
    ui::Button *m_danmuBtn;
    ui::Button *m_lockBtn;
    std::unique_ptr<QVPlayerChatBar> m_chatBar;
    QWidget *m_chatToolBar = nullptr; // the bar's view
    QPointer<SourcequalityView> m_sourequalityView;
    QPointer<ui::Label> m_debugLabel;
    bool m_statTicking = false; // the statistics' one-second updates run
    QPointF m_backPlace{0, 5};  // leading, top
    std::function<long()> m_random;
    int m_barrageQueued = 0; // handed to the main queue, not yet given to the renderer
};
