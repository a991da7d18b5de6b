#pragma once

#include "platform/ui/views/View.h"

#include <memory>

class WatchingRewardModel;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The three looks of the reward button: inline portrait, portrait full screen, landscape.
enum ZVWatchingRewardUIStatus : qint64 {
    ZVWatchingRewardUIStatusNormal = 0,
    ZVWatchingRewardUIStatusFullPortrait = 1,
    ZVWatchingRewardUIStatusLandscape = 2,
};

// The watching reward over the live room (48 x 54): it counts the wait down in minutes and
// seconds, says "领取" and shakes once the reward can be claimed, claims it on a tap, and starts
// the next countdown from what the service answers; "已领完" when the day's rewards are gone.
// The room makes one per room, calls startService, and stopService when the room is left.
class ZVWatchingRewardView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 48;
    static constexpr qreal kHeight = 54;
    static constexpr double kShakeAngle = 0.06;    // radians either way
    static constexpr double kShakeSeconds = 0.125; // one way
    static inline const QString kShowPortraitThenLoginNotification =
        QStringLiteral("ZVWatchingRewardViewShowPortraitThenLoginBlock");

    explicit ZVWatchingRewardView(QWidget *parent = nullptr);
    ~ZVWatchingRewardView() override;

    ui::Label *countDownLable() const { return m_countDownLable; }
    ui::Button *rewardBtn() const { return m_rewardBtn; }
    ui::ImageView *backImageView() const { return m_backImageView; }
    ui::View *containerView() const { return m_containerView; }
    ui::ImageView *homeBonusImageView() const { return m_homeBonusImageView; }

    QString roomID() const { return m_roomID; }
    void setRoomID(const QString &roomId) { m_roomID = roomId; }
    std::shared_ptr<WatchingRewardModel> configModel() const { return m_configModel; }
    void setConfigModel(const std::shared_ptr<WatchingRewardModel> &model) { m_configModel = model; }
    qint64 uiStatus() const { return m_uiStatus; }
    // Stores the look and applies it.
    void setUIStatus(qint64 status);

    // Starts (or starts again) the countdown from configModel; the first tick at once.
    void startService();
    // Stops the countdown; nothing started before (a tick, the bonus jump, a claim's reply) runs
    // after it.
    void stopService();
    void rewardAction();

    bool isShaking() const { return m_shaking; }
    // Whether the shake is being drawn now: not while nobody can see it.
    bool isShakeRepainting() const;
    // Whether the shake moves on the beat of a playing video's pictures (ui::FrameBeat) rather
    // than on the movers' own clock.
    bool isShakeOnBeat() const;
    // Steps of the shake drawn straight to the screen, without a repaint of what lies under it.
    qint64 shakeStepsDrawnAlone() const;
    // How long apart the shake's frames come without a video's pictures.
    double shakeStepSeconds() const;
    bool isRequesting() const { return m_isRequesting; }
    bool isEnableInteractive() const { return m_isEnableInteractive; }
    qint64 currentCount() const { return m_currentCount; }
    // "%.2ld:%.2ld" of the seconds left: minutes and seconds.
    static QString countdownText(qint64 seconds);
    // The shake's angle at a moment of its run (radians).
    static qreal shakeAngle(double secondsIntoShake);

private:
    void handleTimerUpdate();
    void scheduleTick();
    void doWatchingReward();
    void takeClaimReply(const QJsonObject &payload);
    void resetService();
    void startShakeAnimation();
    void stopShakeAnimation();

    ui::View *m_containerView;
    ui::ImageView *m_backImageView;
    ui::Label *m_countDownLable;
    ui::ImageView *m_homeBonusImageView;
    ui::Button *m_rewardBtn;

    QString m_roomID;
    std::shared_ptr<WatchingRewardModel> m_configModel;
    qint64 m_uiStatus = ZVWatchingRewardUIStatusNormal;
    qint64 m_currentCount = 0;
    bool m_isEnableInteractive = false;
    bool m_isRequesting = false;
    bool m_shaking = false;
    bool m_ticking = false;
    quint64 m_generation = 0; // a stop or a new start makes what was under way stale
};
