/*
 * Holds the screen's brightness value and shows a small square with a level bar over the host
 * window when it changes. ScreenBrightness::setBrightness emits brightnessChanged; the
 * QVBrightnessView connected to it raises the square, starts the delay that ends in a fade, and
 * turns the value into a cell number. The connection is made in the constructor, so changes before
 * the first sharedBrightnesView() call show nothing. Target alpha, level and timer live in
 * QVBrightnessView and run even with no window to draw in, while the QVBrightnessDisplay is a
 * child of the host, made when the square first has to appear there.
 */
#include "player/QVBrightnessView.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"

#include <QApplication>
#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {
const QString kFadeTimer = QStringLiteral("brightnessFadeOut");
// Posted by the platform's orientation service after the window has been laid out again.
const QString kDeviceOrientationDidChange = QStringLiteral("UIDeviceOrientationDidChangeNotification");
constexpr int kSide = 155;
const QColor kInk = QColor::fromRgbF(0.25f, 0.22f, 0.21f, 1.0f);

// With no host it answers 375 by 667, so the centring sums still have a size to work on.
QSizeF screenSize(const QWidget *host) {
    return host ? QSizeF(host->size()) : QSizeF(375, 667);
}
} // namespace

ScreenBrightness &ScreenBrightness::mainScreen() {
    static ScreenBrightness *screen = new ScreenBrightness;
    return *screen;
}

void ScreenBrightness::setBrightness(double value) {
    // NaN and both infinities become 0, so positive infinity does not end up as 1. A NaN let
    // through would differ from m_brightness at each call, itself included, and be announced every
    // time.
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (value == m_brightness)
        return;
    m_brightness = value;
    emit brightnessChanged(value);
}

QVBrightnessView *QVBrightnessView::sharedBrightnesView() {
    // On the heap and never deleted: it is used until the very end, and a static object
    // would be destroyed after the application it belongs to.
    static QVBrightnessView *view = new QVBrightnessView;
    return view;
}

QVBrightnessView::QVBrightnessView() {
    updateLongView(ScreenBrightness::mainScreen().brightness());
    connect(&ScreenBrightness::mainScreen(), &ScreenBrightness::brightnessChanged, this,
            [this](double v) { brightnessDidChange(v); });
    NotificationCenter::defaultCenter().addObserver(this, kDeviceOrientationDidChange,
                                                    [this](const Notification &) { updateLayer(); });
    m_host = QApplication::activeWindow();
}

void QVBrightnessView::setIsMiniStyle(bool v) {
    using P = RoomScreenState::Presentation;
    if (!v)
        state().setPresentation(P::Full);
    else if (!state().isSmall())
        state().setPresentation(P::Window);
}

void QVBrightnessView::setPreferedFullScreenPattern(int v) {
    using O = RoomScreenState::StreamOrientation;
    // Any number other than 2 and 3, 1 included, is stored as Unknown.
    state().setStreamOrientation(v == 2 ? O::Landscape : v == 3 ? O::Portrait : O::Unknown);
}

void QVBrightnessView::setHostWindow(QWidget *window) {
    m_host = window;
    if (m_display && window && m_display->parentWidget() != window) {
        // setParent hides the widget, so visibility is set again afterwards from the target alpha.
        // A square caught during its fade-out has a target of 0 and stays hidden in the new
        // window.
        m_display->setParent(window);
        m_display->recentre(false);
        m_display->setVisible(m_alpha > 0);
    }
}

QWidget *QVBrightnessView::displayView() const {
    return m_display;
}

void QVBrightnessView::brightnessDidChange(double value) {
    appearSoundView();
    updateLongView(value);
}

// The delay counts from the first change: later ones return early while the square is up and do
// not prolong it. During the fade-out m_alpha is already 0, so a change then brings the square
// back at full opacity with a fresh delay.
void QVBrightnessView::appearSoundView() {
    if (m_alpha != 0)
        return; // already up: a new value only moves the cells
    m_alpha = 1;
    if (QVBrightnessDisplay *display = ensureDisplay())
        display->setAlphaAnimated(1, 0);
    updateTimer();
}

void QVBrightnessView::disAppearSoundView() {
    if (m_alpha != 1)
        return;
    m_alpha = 0;
    if (m_display)
        m_display->setAlphaAnimated(0, kFadeSeconds);
}

// The value is cut down to steps of 1/15: 0.5 gives 7.5, so level 7 and cells 0 to 7 lit, eight of
// the sixteen. 1.0 gives 15, the whole bar, and 0 still lights cell 0.
void QVBrightnessView::updateLongView(double value) {
    m_level = int(value / (1.0 / 15.0));
    if (m_display)
        m_display->setLevel(m_level);
}

void QVBrightnessView::addtimer() {
    if (DelayedCalls::pendingCount(this, kFadeTimer) > 0)
        return;
    DelayedCalls::after(
        this, kShowSeconds, [this] { disAppearSoundView(); }, kFadeTimer);
}

void QVBrightnessView::removeTimer() {
    DelayedCalls::cancel(this, kFadeTimer);
}

void QVBrightnessView::updateTimer() {
    // addtimer leaves a pending call alone, so without this cancel the old deadline would stand.
    removeTimer();
    addtimer();
}

void QVBrightnessView::updateLayer() {
    if (!m_display)
        return;
    // Set before the call, since recentre jumps instead of sliding while this flag is false.
    m_display->orientationDidChange = true;
    m_display->recentre(true);
}

// The square is deleted with the window that is its parent, and m_display then reads null. The
// next appearance builds another on the current host, starting from the last level.
QVBrightnessDisplay *QVBrightnessView::ensureDisplay() {
    if (m_display)
        return m_display;
    QWidget *host = m_host ? m_host.data() : QApplication::activeWindow();
    if (!host)
        return nullptr; // no window yet: the state above still runs, nothing is drawn
    m_host = host;
    m_display = new QVBrightnessDisplay(host);
    m_display->setLevel(m_level);
    return m_display;
}

QVBrightnessDisplay::QVBrightnessDisplay(QWidget *parent)
    : QWidget(parent), m_backImage(new QLabel(this)), m_title(new QLabel(this)),
      m_longView(new QWidget(this)) {
    resize(kSide, kSide);
    const QSizeF screen = screenSize(parent);
    move(int(screen.width() / 2), int(screen.height() / 2));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, kSide, kSide), 10, 10);
    // The mask cuts the corners off the widget itself, for clicks as well as painting. Its radius
    // matches the one in paintEvent.
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));

    m_backImage->resize(79, 76);
    m_backImage->setPixmap(QPixmap(QStringLiteral(":/QVPlayer.bundle/playgesture_BrightnessSun6.png")));
    m_backImage->setScaledContents(true);

    m_title->setGeometry(0, 5, kSide, 30);
    m_title->setText(QStringLiteral("亮度"));
    QFont font = m_title->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, kInk);
    m_title->setPalette(palette);
    m_title->setAlignment(Qt::AlignCenter);

    m_longView->setGeometry(13, 132, 129, 7);
    m_longView->setAutoFillBackground(true);
    QPalette bar = m_longView->palette();
    bar.setColor(QPalette::Window, kInk);
    m_longView->setPalette(bar);
    // Sixteen cells need seventeen 1-pixel gaps: (129 - 17) / 16 = 7 wide, 8 apart. The first
    // starts at 1 and the last at 121, ending one pixel short of the bar's edge.
    const int c = (m_longView->width() - 17) / 16;
    for (int i = 0; i < QVBrightnessView::kCellCount; ++i) {
        auto *cell = new QWidget(m_longView);
        cell->setGeometry((c + 1) * i + 1, 1, c, 5);
        cell->setAutoFillBackground(true);
        QPalette white = cell->palette();
        white.setColor(QPalette::Window, Qt::white);
        cell->setPalette(white);
        m_tipArray.append(cell);
    }

    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    // The widget now owns the effect. setAlphaAnimated casts graphicsEffect() to this type without
    // checking, so no other kind may take its place.
    setGraphicsEffect(effect);
    hide();
    recentre(false);
}

void QVBrightnessDisplay::setLevel(int level) {
    for (int i = 0; i < m_tipArray.size(); ++i)
        m_tipArray[i]->setHidden(i > level);
}

void QVBrightnessDisplay::setAlphaAnimated(double alpha, double seconds) {
    auto *effect = static_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    // A fade still running would go on changing the opacity after the new value is set. Stopped
    // early, it does not emit finished, so its hide() cannot hit a square just shown again.
    if (m_fade)
        m_fade->stop();
    if (seconds <= 0) {
        effect->setOpacity(alpha);
        setVisible(alpha > 0);
        raise();
        return;
    }
    // With no start value, the fade sets out from whatever opacity the effect has now.
    m_fade = new QPropertyAnimation(effect, "opacity", this);
    m_fade->setDuration(int(seconds * 1000));
    m_fade->setEndValue(alpha);
    // Hidden at the end of a fade-out so the invisible square never takes a click.
    connect(m_fade, &QPropertyAnimation::finished, this, [this, effect] {
        if (effect->opacity() < 0.01)
            hide();
    });
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVBrightnessDisplay::recentre(bool animated) {
    const QSizeF screen = screenSize(parentWidget());
    const bool portrait = screen.height() >= screen.width();
    // In portrait the centre sits 5 pixels above the middle. A 375 by 667 parent gives (187.5,
    // 328.5), less 77.5 each way: top left at (110, 251).
    const QPointF centre(screen.width() / 2, portrait ? (screen.height() - 10) / 2 : screen.height() / 2);
    const QPoint topLeft = (centre - QPointF(kSide / 2.0, kSide / 2.0)).toPoint();
    m_backImage->move(int(77.5 - m_backImage->width() / 2.0), int(77.5 - m_backImage->height() / 2.0));
    if (m_move)
        m_move->stop();
    if (!animated || !orientationDidChange) {
        move(topLeft);
        return;
    }
    m_move = new QPropertyAnimation(this, "pos", this);
    m_move->setDuration(QVBrightnessView::kTurnMoveMs);
    m_move->setEndValue(topLeft);
    connect(m_move, &QPropertyAnimation::finished, this, [this] { orientationDidChange = false; });
    m_move->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVBrightnessDisplay::paintEvent(QPaintEvent *) {
    // The phone's light toolbar material, nearly opaque.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(248, 248, 248, int(0.97 * 255)));
    p.drawRoundedRect(rect(), 10, 10);
}
