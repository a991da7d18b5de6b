#include "interaction/reward/ZVWatchingRewardView.h"

#include "app/TipManager.h"
#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "interaction/gift/GiftResources.h"
#include "interaction/reward/WatchingRewardModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Stacking.h"
#include "platform/ui/views/StepsDrawnAlone.h"
#include "player/RoomScreenState.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomViewController.h"
#include "usercentre/ZVLoginPanelViewController.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kTick = QStringLiteral("WatchingRewardTick");
const QString kBonusJump = QStringLiteral("WatchingRewardBonusJump");
constexpr qreal kBonusJumpHeight = 80;
constexpr double kBonusJumpSeconds = 0.25;
constexpr double kBonusJumpDelay = 0.1;

// The part of a picture that holds paint, in its own points (an empty rectangle when none does).
QRect paintedArea(const QPixmap &picture) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return {};
    const qreal dpr = picture.devicePixelRatio();
    return QRectF(left / dpr, top / dpr, (right + 1 - left) / dpr, (bottom + 1 - top) / dpr).toAlignedRect();
}

// The part that shakes. Widgets do not rotate, so it paints its background picture and the
// countdown text itself, turned by the shake's angle; the label only holds the text and its look.
// The shake is drawn in steps of about a device pixel at its corners, each step a picture made
// once. It moves on the frames every mover of the window shares (ui::FrameBeat): a video's
// pictures while one plays, a steady clock otherwise; each frame shows the step nearest the
// shake's angle then, and a frame that finds that step shown paints nothing. Over a still part of
// the window a step is drawn alone (ui::StepsDrawnAlone): the step's picture over what Qt last
// painted under the reward, straight to the screen (with a picture or another mover's step on the
// same frame, in one draw), so the chat rows under it are not repainted step after step. Otherwise
// a step repaints only where the step before it and the new one hold paint (the pill and its text,
// not the transparent rest of the reward's area). It moves only while some of it can be seen:
// hidden, faded out, covered or off the window, it stands still until it is shown or painted again.
class RewardContainerView : public ui::View {
public:
    RewardContainerView(QWidget *parent, const ui::ImageView *background, const ui::Label *text)
        : ui::View(parent), m_background(background), m_text(text),
          m_alone(this, [this](QPainter &p) { paintLook(p); }) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A look is a step of the shake (or standing upright) as the steps stand: drawn once over
        // what lies under the reward, and put back as it is on the steps that show it again.
        m_alone.nameLooks([this] { return ui::StepsDrawnAlone::LookKey{0, m_step}; });
        // The same steps at the same times, for steps put off the main thread.
        m_alone.lookOverTime([this] {
            return [start = m_shakeStart, count = m_stepCount,
                    shown = m_step]() mutable -> std::optional<ui::StepsDrawnAlone::LookKey> {
                if (start < 0)
                    return std::nullopt;
                const int step = stepAt(Clock::monotonicSeconds() - start, count);
                if (step == shown)
                    return std::nullopt;
                shown = step;
                return ui::StepsDrawnAlone::LookKey{0, step};
            };
        });
    }
    ~RewardContainerView() override { ui::FrameBeat::shared().removeMover(this); }
    void startShake() {
        if (m_shakeStart < 0) {
            m_shakeStart = Clock::monotonicSeconds();
            keepStepsCurrent();
            m_step = currentStep();
            update();
        }
        resumeIfSeen();
    }
    void stopShake() {
        ui::FrameBeat::shared().removeMover(this);
        m_shakeStart = -1;
        m_step = -1;
        update();
    }
    // The look changed: the pictures of the steps are made again.
    void lookChanged() {
        m_steps.clear();
        m_alone.forgetLooks();
        update();
    }
    // The countdown's text changed (once a second): drawn alone where it can be, as a step of the
    // shake is, rather than through a repaint of the chat rows under it; the shake's pictures hold
    // the text and are made again.
    void textChanged() {
        keepStepsCurrent();
        m_alone.step();
    }
    bool isRepainting() const { return ui::FrameBeat::shared().isMoving(this); }
    bool isOnBeat() const { return isRepainting() && ui::FrameBeat::shared().followsPictures(); }
    qint64 stepsDrawnAlone() const { return m_alone.stepsDrawnAlone(); }

protected:
    void paintEvent(QPaintEvent *event) override {
        // Painted means seen: a shake that stood still while covered or off screen moves again.
        resumeIfSeen();
        m_alone.paint(event);
    }
    void showEvent(QShowEvent *) override { resumeIfSeen(); }
    void hideEvent(QHideEvent *) override { ui::FrameBeat::shared().removeMover(this); }

private:
    struct Step {
        QPixmap picture;
        QRect area; // where the picture holds paint
    };
    // The steps as the look stands: their count (one per device pixel the corners travel from
    // +angle to -angle) and their pictures, made again (each when first shown) once the text, the
    // size or the pixel ratio changed. Looked at once a frame and once a paint.
    void keepStepsCurrent() {
        const QString text = m_text->text();
        const qreal dpr = devicePixelRatioF();
        if (!m_steps.empty() && text == m_stepsText && dpr == m_stepsRatio && size() == m_stepsSize)
            return;
        m_stepsText = text;
        m_stepsRatio = dpr;
        m_stepsSize = size();
        const qreal corner = std::hypot(width(), height()) / 2 * dpr;
        m_stepCount = std::clamp(int(std::ceil(2 * ZVWatchingRewardView::kShakeAngle * corner)), 2, 16);
        m_steps.assign(size_t(m_stepCount + 1), Step());
        m_alone.forgetLooks();
        m_step = std::min(m_step, m_stepCount);
    }
    // The picture of a step (of the steps kept current), made when first asked for.
    const Step &stepPicture(int step) {
        Step &made = m_steps[size_t(step)];
        if (made.picture.isNull()) {
            made.picture = QPixmap(m_stepsSize * m_stepsRatio);
            made.picture.setDevicePixelRatio(m_stepsRatio);
            made.picture.fill(Qt::transparent);
            QPainter pp(&made.picture);
            paintTurned(pp, stepAngle(step));
            pp.end();
            made.area = paintedArea(made.picture);
        }
        return made;
    }
    void paintLook(QPainter &p) {
        if (m_step < 0) {
            paintTurned(p, 0);
            return;
        }
        keepStepsCurrent();
        p.drawPixmap(0, 0, stepPicture(m_step).picture);
    }
    // Shows the shake's step now: drawn alone, or a repaint of what the step shown until now and
    // the new one cover.
    void moveToCurrentStep() {
        keepStepsCurrent();
        const int step = currentStep();
        if (step == m_step)
            return;
        const QRect before = m_step < 0 ? rect() : stepPicture(m_step).area;
        m_step = step;
        m_alone.step(before.united(stepPicture(step).area));
    }
    void paintTurned(QPainter &p, qreal radians) const {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF b = bounds();
        p.translate(b.center());
        p.rotate(qRadiansToDegrees(radians));
        p.translate(-b.center());
        const QPixmap picture = m_background->image();
        if (!picture.isNull())
            p.drawPixmap(b, picture, QRectF(QPointF(0, 0), picture.size()));
        p.setFont(m_text->font());
        p.setPen(m_text->textColor());
        p.drawText(ui::frame(m_text), Qt::AlignCenter, m_text->text());
    }
    qreal stepAngle(int step) const {
        return ZVWatchingRewardView::kShakeAngle * (1 - 2 * qreal(step) / m_stepCount);
    }
    // The step nearest to the shake's angle now.
    int currentStep() const { return stepAt(Clock::monotonicSeconds() - m_shakeStart, m_stepCount); }
    // Of `n` steps, the one nearest to the shake's angle `seconds` into it.
    static int stepAt(double seconds, int n) {
        const qreal a = ZVWatchingRewardView::shakeAngle(seconds);
        return std::clamp(int(std::lround((1 - a / ZVWatchingRewardView::kShakeAngle) * n / 2)), 0, n);
    }
    void resumeIfSeen() {
        if (m_shakeStart < 0 || isRepainting() || !ui::stackingOf(this).seen)
            return;
        ui::FrameBeat::shared().addMover(this, [this] { frame(); });
    }
    void frame() {
        if (!ui::stackingOf(this).seen) {
            ui::FrameBeat::shared().removeMover(this);
            return;
        }
        moveToCurrentStep();
    }

    const ui::ImageView *m_background;
    const ui::Label *m_text;
    double m_shakeStart = -1;
    int m_step = -1;           // the step shown, -1 standing upright
    std::vector<Step> m_steps; // the pictures of the steps, made as they are first shown
    int m_stepCount = 2;       // steps from +angle to -angle
    QString m_stepsText;
    qreal m_stepsRatio = 0;
    QSize m_stepsSize;
    ui::StepsDrawnAlone m_alone;
};

RewardContainerView *container(ui::View *view) {
    return static_cast<RewardContainerView *>(view);
}

} // namespace

ZVWatchingRewardView::ZVWatchingRewardView(QWidget *parent)
    : ui::View(QRectF(0, 0, kWidth, kHeight), parent), m_backImageView(new ui::ImageView),
      m_countDownLable(new ui::Label), m_homeBonusImageView(new ui::ImageView(this)),
      m_rewardBtn(new ui::Button(this)) {
    initGiftResources();
    m_containerView = new RewardContainerView(this, m_backImageView, m_countDownLable);
    ui::setFrame(m_containerView, bounds());
    // Held by the container for their look; it paints them.
    m_backImageView->setParent(m_containerView);
    m_countDownLable->setParent(m_containerView);
    m_backImageView->setHidden(true);
    m_countDownLable->setHidden(true);
    ui::setFrame(m_countDownLable, QRectF(0, 30, kWidth, 20));
    m_countDownLable->setPixelFont(11, true);

    m_homeBonusImageView->setImage(ui::imageNamed(QStringLiteral("home_bonus")));
    m_homeBonusImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setFrame(m_homeBonusImageView, QRectF((kWidth - 30) / 2, 2, 30, 30));
    ui::setFrame(m_rewardBtn, bounds());
    // The button is a tap area that paints nothing; the shaking part lies over it, letting taps
    // through, so that nothing is stacked over the shake and its steps can be drawn alone.
    m_rewardBtn->raise();
    m_containerView->raise();
    connect(m_rewardBtn, &ui::Button::touchUpInside, this, &ZVWatchingRewardView::rewardAction);
    setUIStatus(ZVWatchingRewardUIStatusNormal);
}

ZVWatchingRewardView::~ZVWatchingRewardView() {
    stopService();
}

void ZVWatchingRewardView::setUIStatus(qint64 status) {
    m_uiStatus = status;
    if (status == ZVWatchingRewardUIStatusNormal) {
        m_backImageView->setImage(ui::imageNamed(QStringLiteral("home_bonus_bg")));
        m_countDownLable->setTextColor(QColor(78, 78, 78));
    } else if (status == ZVWatchingRewardUIStatusFullPortrait ||
               status == ZVWatchingRewardUIStatusLandscape) {
        m_backImageView->setImage(ui::imageNamed(QStringLiteral("home_fullscreen_bonus")));
        m_countDownLable->setTextColor(Qt::white);
    }
    container(m_containerView)->lookChanged();
}

QString ZVWatchingRewardView::countdownText(qint64 seconds) {
    return QString::asprintf("%.2lld:%.2lld", seconds / 60, seconds % 60);
}

bool ZVWatchingRewardView::isShakeRepainting() const {
    return container(m_containerView)->isRepainting();
}

bool ZVWatchingRewardView::isShakeOnBeat() const {
    return container(m_containerView)->isOnBeat();
}

qint64 ZVWatchingRewardView::shakeStepsDrawnAlone() const {
    return container(m_containerView)->stepsDrawnAlone();
}

double ZVWatchingRewardView::shakeStepSeconds() const {
    return ui::FrameBeat::kFrameSeconds;
}

qreal ZVWatchingRewardView::shakeAngle(double secondsIntoShake) {
    // +0.06 to -0.06 in 0.125 s and back again, for ever.
    const double cycle = std::fmod(std::max(0.0, secondsIntoShake), 2 * kShakeSeconds) / kShakeSeconds;
    const double progress = cycle <= 1 ? cycle : 2 - cycle;
    return kShakeAngle * (1 - 2 * progress);
}

void ZVWatchingRewardView::startService() {
    ++m_generation;
    m_isEnableInteractive = false;
    m_isRequesting = false;
    stopShakeAnimation();
    DelayedCalls::cancel(this, kTick);
    m_ticking = false;
    if (m_configModel && m_configModel->watchingRewardEnable()) {
        m_currentCount = m_configModel->watchingRewardNextTime() - m_configModel->watchingRewardServerTime();
        m_ticking = true;
        handleTimerUpdate();
    } else {
        m_countDownLable->setText(QStringLiteral("已领完"));
        container(m_containerView)->lookChanged();
        stopShakeAnimation();
    }
}

void ZVWatchingRewardView::stopService() {
    ++m_generation;
    m_ticking = false;
    m_isRequesting = false;
    DelayedCalls::cancelAll(this);
    stopShakeAnimation();
}

void ZVWatchingRewardView::scheduleTick() {
    const quint64 generation = m_generation;
    DelayedCalls::after(
        this, 1.0,
        [this, generation] {
            if (generation == m_generation && m_ticking)
                handleTimerUpdate();
        },
        kTick);
}

void ZVWatchingRewardView::handleTimerUpdate() {
    const QString shown = m_countDownLable->text();
    m_countDownLable->setText(countdownText(m_currentCount));
    if (m_currentCount < 1) {
        if (m_configModel && m_configModel->watchingRewardEnable()) {
            m_isEnableInteractive = true;
            m_countDownLable->setText(QStringLiteral("领取"));
            startShakeAnimation();
        }
    } else {
        --m_currentCount;
    }
    // A tick that leaves the text as it was ("领取" while claimable) draws nothing.
    if (m_countDownLable->text() != shown)
        container(m_containerView)->textChanged();
    scheduleTick();
}

void ZVWatchingRewardView::startShakeAnimation() {
    // Each tick while claimable comes here: a shake that stood still where nobody saw it looks
    // again whether it can be seen.
    m_shaking = true;
    container(m_containerView)->startShake();
}

void ZVWatchingRewardView::stopShakeAnimation() {
    m_shaking = false;
    container(m_containerView)->stopShake();
}

void ZVWatchingRewardView::rewardAction() {
    UserViewModel &users = UserViewModel::sharedInstance();
    if (!users.isLogin()) {
        if (m_uiStatus != ZVWatchingRewardUIStatusLandscape) {
            if (ZVLivingRoomViewController *room = ZVDraggableManager::manager().playerController()) {
                ZVLoginPanelViewController::showOnViewController(room);
                RoomScreenState::shared().setLoginPanelUp(true);
            }
        } else {
            NotificationCenter::defaultCenter().post(kShowPortraitThenLoginNotification);
        }
        // Nobody to credit: no claim goes out until somebody logs in.
        return;
    }
    if (!m_isEnableInteractive) {
        TipManager::showError(QStringLiteral("还有%1可以领取Zorv毛").arg(countdownText(m_currentCount)));
        return;
    }
    stopShakeAnimation();
    if (m_configModel && m_configModel->watchingRewardEnable())
        doWatchingReward();
    else
        TipManager::showError(QStringLiteral("今天的奖励已领完"));
}

void ZVWatchingRewardView::doWatchingReward() {
    if (m_isRequesting)
        return;
    m_isRequesting = true;
    QVariantMap params;
    if (!m_roomID.isNull())
        params.insert(QStringLiteral("room_id"), m_roomID);
    QPointer<ZVWatchingRewardView> self(this);
    const quint64 generation = m_generation;
    auto current = [self, generation] { return self && self->m_generation == generation; };
    ZVAPIRequest::create(params, QStringLiteral("/live/room/gainWatchingReward"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [self, current](const std::shared_ptr<ZVAPIResult> &result) {
                if (!current())
                    return;
                self->m_isRequesting = false;
                if (!result || !result->data().isObject())
                    return;
                // The value of the reward just claimed, before the reply names the next one.
                const qint64 claimed = self->m_configModel ? self->m_configModel->watchingRewardValue() : 0;
                if (claimed != 0)
                    TipManager::showTip(QStringLiteral("已领取%1Zorv毛").arg(claimed));
                self->takeClaimReply(result->dictionary().value(QLatin1String("data")).toObject());
            },
            [self, current](const ZVError &error) {
                if (!current())
                    return;
                self->m_isRequesting = false;
                TipManager::showError(ZVHTTPAPIManager::messageForUser(error));
            });
}

void ZVWatchingRewardView::takeClaimReply(const QJsonObject &payload) {
    // A reply without a state leaves the one there was: the reward stays claimable.
    if (auto status = ZVJSONMapper::modelWithJSON<WatchingRewardModel>(
            payload.value(QLatin1String("watching_reward_status"))))
        m_configModel = status;
    UserViewModel &users = UserViewModel::sharedInstance();
    const QJsonObject user = payload.value(QLatin1String("user")).toObject();
    if (users.isLogin() && users.curUserAll() && users.curUserAll()->user()) {
        const auto me = users.curUserAll()->user();
        const QJsonValue id = user.value(QLatin1String("id"));
        const QString replyId = id.isString() ? id.toString() : QString::number(id.toInteger());
        if (!id.isUndefined() && !id.isNull() && replyId == me->id()) {
            if (user.contains(QLatin1String("cash")))
                me->setCash(user.value(QLatin1String("cash")).toInteger());
            if (user.contains(QLatin1String("coin")))
                me->setCoin(user.value(QLatin1String("coin")).toInteger());
        }
    }
    resetService();
}

void ZVWatchingRewardView::resetService() {
    stopShakeAnimation();
    const quint64 generation = m_generation;
    QPointer<ZVWatchingRewardView> self(this);
    auto current = [self, generation] { return self && self->m_generation == generation; };
    DelayedCalls::after(
        this, kBonusJumpDelay,
        [this, current] {
            if (!current())
                return;
            const QRectF rest = ui::frame(m_homeBonusImageView);
            ui::Animator::animate(
                kBonusJumpSeconds,
                {ui::Change::frameTo(m_homeBonusImageView, rest.translated(0, -kBonusJumpHeight))},
                [this, current, rest](bool) {
                    if (!current())
                        return;
                    ui::Animator::animate(kBonusJumpSeconds,
                                          {ui::Change::frameTo(m_homeBonusImageView, rest)},
                                          [this, current](bool) {
                                              if (current())
                                                  startService();
                                          });
                });
        },
        kBonusJump);
}
