#include "player/QVPlayStatusView.h"

#include "app/net/ZVError.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/StepsDrawnAlone.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cmath>

namespace {

// The plate behind the status: the dark of the top bar behind the room's caption (black at 0.6),
// so that the white icon and texts read over a bright picture and the loading picture's logo does
// not show through them.
const QColor kPlateColor(0, 0, 0, 153);
constexpr qreal kPlateRadius = 6;
constexpr qreal kPlatePadding = 6; // around the icon and the texts
constexpr qreal kIconSide = 24;

} // namespace

// The icon, painted turned about its centre. It moves on the frames every mover of the window
// shares (ui::FrameBeat): starting it again only moves on from the start, so loading followed by
// buffering never stacks two turns. The turn eases in and out over a second, shown in phases a
// frame apart, and a frame that would move the icon by less than a degree paints nothing. Over a
// stalled stream these steps are all the room draws: each puts only the icon's square on the
// screen, over what was last painted under it, rather than repainting the video and the plate
// beneath (and with another mover's step on the same frame, in one draw).
class QVPlayStatusView::TurningImageView : public ui::ImageView {
public:
    explicit TurningImageView(QWidget *parent)
        : ui::ImageView(parent), m_steps(this, [this](QPainter &p) { drawTurned(p); }) {
        // A look is a phase of the turn with this image: each is drawn once over what lies under the
        // icon, and put back as it is each turn after.
        m_steps.nameLooks([this] { return ui::StepsDrawnAlone::LookKey{image().cacheKey(), m_phase}; });
        // The same phases at the same times, for steps put off the main thread: a copy of the
        // turn's clock, its easing and the angle shown.
        m_steps.lookOverTime([this] {
            return [since = m_since, easing = m_easing, shown = m_degrees,
                    image = image().cacheKey()]() mutable -> std::optional<ui::StepsDrawnAlone::LookKey> {
                const int phase = phaseAt(since.elapsed());
                const double degrees = degreesAt(phase, easing);
                if (!turnsFrom(shown, degrees))
                    return std::nullopt;
                shown = degrees;
                return ui::StepsDrawnAlone::LookKey{image, phase};
            };
        });
    }
    ~TurningImageView() override { ui::FrameBeat::shared().removeMover(this); }
    void startTurning() {
        m_since.start();
        ui::FrameBeat::shared().addMover(this, [this] { step(); });
        m_degrees = 0;
        m_phase = 0;
        update();
    }
    void stopTurning() {
        ui::FrameBeat::shared().removeMover(this);
        m_degrees = 0;
        m_phase = 0;
        update();
    }
    bool isTurning() const { return ui::FrameBeat::shared().isMoving(this); }
    qint64 stepsDrawnAlone() const { return m_steps.stepsDrawnAlone(); }

protected:
    void paintEvent(QPaintEvent *event) override { m_steps.paint(event); }

private:
    static constexpr double kLeastStepDegrees = 1.0;
    // A turn's phases: one a frame of the movers' clock.
    static constexpr int kPhases = int(kTurnMs / (1000 * ui::FrameBeat::kFrameSeconds) + 0.5);
    static constexpr double kPhaseMs = double(kTurnMs) / kPhases;

    void drawTurned(QPainter &p) const {
        if (image().isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_degrees);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.drawPixmap(rect(), image());
    }
    // The turn shows one of its phases, a frame's time apart: the phase nearest to `elapsedMs`.
    static int phaseAt(qint64 elapsedMs) {
        return int(std::lround(double(elapsedMs % kTurnMs) / kPhaseMs)) % kPhases;
    }
    static double degreesAt(int phase, const QEasingCurve &easing) {
        return 360.0 * easing.valueForProgress(double(phase) / kPhases);
    }
    // Whether the icon moves from `shown` to `degrees`, measured the short way round: the end of
    // one turn and the start of the next meet.
    static bool turnsFrom(double shown, double degrees) {
        return std::fabs(std::remainder(degrees - shown, 360.0)) >= kLeastStepDegrees;
    }
    void step() {
        const int phase = phaseAt(m_since.elapsed());
        const double degrees = degreesAt(phase, m_easing);
        if (!turnsFrom(m_degrees, degrees))
            return;
        m_degrees = degrees;
        m_phase = phase;
        // Over a still picture only the icon's own square is drawn, over a kept picture of
        // what lies under it.
        m_steps.step();
    }

    QElapsedTimer m_since;
    QEasingCurve m_easing{QEasingCurve::InOutQuad};
    double m_degrees = 0;
    int m_phase = 0; // of kPhases, the one m_degrees shows
    ui::StepsDrawnAlone m_steps;
};

QVPlayStatusView::QVPlayStatusView(QWidget *parent) : ui::View(parent) {
    customInitUI();
}

void QVPlayStatusView::customInitUI() {
    m_plate = new ui::View(this);
    m_plate->setBackgroundColor(kPlateColor);
    m_plate->setCornerRadius(kPlateRadius);
    m_plate->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_statusBtn = new ui::Button(this);
    m_statusBtn->setTitleColor(Qt::white, ui::ControlState::Normal);
    m_statusBtn->setTitleColor(Qt::white, ui::ControlState::Highlighted);
    m_statusBtn->setPixelFont(14);
    connect(m_statusBtn, &ui::Button::touchUpInside, this, &QVPlayStatusView::statusBtnTaped);

    m_statusLabel = new ui::Label(this);
    m_statusLabel->setPixelFont(19, true);
    m_statusLabel->setTextColor(Qt::white);
    m_statusLabel->setTextAlignment(Qt::AlignCenter);
    m_statusLabel->setNumberOfLines(0);
    m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *shadow = new QGraphicsDropShadowEffect(m_statusLabel);
    shadow->setColor(Qt::black);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(2);
    m_statusLabel->setGraphicsEffect(shadow);

    m_statusIcon = new TurningImageView(this);
    m_statusIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_subStatusLabel = new ui::Label(this);
    m_subStatusLabel->setPixelFont(14);
    m_subStatusLabel->setTextColor(Qt::white);
    m_subStatusLabel->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_subStatusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_statusBtn->setEnabled(false);
    hide();
}

void QVPlayStatusView::layoutSubviews() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    ui::setFrame(m_statusIcon, QRectF((w - kIconSide) / 2, kPlatePadding, kIconSide, kIconSide));
    ui::setFrame(m_statusLabel, bounds());
    ui::setFrame(m_statusBtn, QRectF(0, 0, w, h));
    const qreal subTop = kPlatePadding + kIconSide;
    ui::setFrame(m_subStatusLabel, QRectF(0, subTop, w, std::max<qreal>(0, h - subTop)));
    placePlate();
}

// The plate hugs what the status shows: the large text, or the icon over the small text.
void QVPlayStatusView::placePlate() {
    const qreal w = bounds().width();
    QRectF plate;
    if (!m_statusLabel->text().isEmpty()) {
        const QSizeF text = m_statusLabel->sizeThatFits(QSizeF(w, 0));
        plate = QRectF(QPointF(), text + QSizeF(2 * kPlatePadding, 2 * kPlatePadding));
        plate.moveCenter(bounds().center());
    } else if (!m_statusIcon->image().isNull() || !m_subStatusLabel->text().isEmpty()) {
        const QSizeF text = m_subStatusLabel->sizeThatFits({});
        const qreal width = std::max(kIconSide, text.width()) + 2 * kPlatePadding;
        plate = QRectF((w - width) / 2, 0, width, kPlatePadding + kIconSide + text.height() + kPlatePadding);
    }
    plate &= bounds();
    ui::setFrame(m_plate, plate);
    m_plate->setHidden(plate.isEmpty());
}

void QVPlayStatusView::show(const Look &look, EventCallBack callBack) {
    m_eventCallBack = std::move(callBack);
    show(look);
}

void QVPlayStatusView::showStatus(int status, EventCallBack callBack) {
    m_eventCallBack = std::move(callBack);
    showStatus(status);
}

void QVPlayStatusView::showStatus(int status) {
    show(RoomPlayback::lookFor(status, RoomPlayback::Words::Own));
}

void QVPlayStatusView::showError(const ZVError &error) {
    show(RoomPlayback::finalLook(m_currentStatus, error.localizedDescription()));
}

void QVPlayStatusView::show(const Look &look) {
    m_currentStatus = look.state;
    m_statusBtn->setEnabled(look.tappable);
    if (!look.shown) {
        stopRotateAnimaion();
        hide();
        placePlate();
        return;
    }
    setVisible(true);
    switch (look.icon) {
    case Look::Icon::None:
        m_statusIcon->setImage({});
        break;
    case Look::Icon::Refresh:
        m_statusIcon->setImage(ui::imageNamed(QStringLiteral("room_refresh")));
        break;
    case Look::Icon::Loading:
        m_statusIcon->setImage(ui::imageNamed(QStringLiteral("room_loading")));
        break;
    }
    m_subStatusLabel->setText(look.words);
    m_statusLabel->setText(look.largeWords);
    // An empty label casts no shadow: without this, each step of the turning icon over it would
    // render and blur the whole label again.
    m_statusLabel->graphicsEffect()->setEnabled(!look.largeWords.isEmpty());
    if (look.icon == Look::Icon::None)
        m_statusBtn->setTitle({});
    if (look.turning)
        startRotateAnimation();
    else
        stopRotateAnimaion();
    placePlate();
}

void QVPlayStatusView::statusBtnTaped() {
    // Only a look that allows a tap enables the button.
    if (m_statusBtn->isEnabled() && m_eventCallBack)
        m_eventCallBack();
}

void QVPlayStatusView::startRotateAnimation() {
    m_statusIcon->startTurning();
}

void QVPlayStatusView::stopRotateAnimaion() {
    m_statusIcon->stopTurning();
}

ui::ImageView *QVPlayStatusView::statusIcon() const {
    return m_statusIcon;
}

bool QVPlayStatusView::isRotating() const {
    return m_statusIcon->isTurning();
}

qint64 QVPlayStatusView::turnStepsDrawnAlone() const {
    return m_statusIcon->stepsDrawnAlone();
}
