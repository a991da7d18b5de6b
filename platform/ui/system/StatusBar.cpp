/*
 * Draws the strip at the top of the screen and keeps its clock turning. Application's
 * statusBarAppearanceChanged signal leads to refresh(), which sets frame and visibility anew,
 * while restartClock() runs from a delayed call that it schedules again itself. Painting asks
 * Application for the style and takes the time from m_time, so a change of either needs only an
 * update().
 */
#include "platform/ui/system/StatusBar.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Fonts.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>

namespace ui {

StatusBar &StatusBar::shared() {
    static auto *bar = new StatusBar;
    return *bar;
}

StatusBar::StatusBar() : Window(WindowLevelStatusBar) {
    setObjectName(QStringLiteral("StatusBar"));
    setFillsScreen(false);
    setUserInteractionEnabled(this, false);
    connect(&Application::shared(), &Application::statusBarAppearanceChanged, this, [this] { refresh(); });
    refresh();
    restartClock();
}

double StatusBar::secondsToNextMinute(double wallSeconds) {
    // A little past the boundary, so the tick never lands on the old minute's last instant.
    constexpr double kPast = 0.02;
    // The inner fmod is negative for times before the epoch; adding 60 and reducing again gives
    // the seconds into the minute. 125 gives 5, so the wait is 55.02; an exact minute gives 60.02.
    return 60.0 - std::fmod(std::fmod(wallSeconds, 60.0) + 60.0, 60.0) + kPast;
}

void StatusBar::restartClock() {
    static const QString kMinute = QStringLiteral("minute");
    // Drops the pending turn, so that a call from outside does not start a second chain of them.
    DelayedCalls::cancel(this, kMinute);
    const double now = Clock::now();
    const QString time =
        QDateTime::fromSecsSinceEpoch(qint64(std::floor(now))).toString(QStringLiteral("HH:mm"));
    if (time != m_time) {
        m_time = time;
        update();
    }
    DelayedCalls::after(
        this, secondsToNextMinute(now), [this] { restartClock(); }, kMinute);
}

void StatusBar::refresh() {
    // The width is read again because a turn of the screen changes it.
    setFrame(QRectF(0, 0, Screen::mainScreen().bounds().width(), kHeight));
    setVisible(!Application::shared().isStatusBarHidden());
    update();
}

void StatusBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink =
        Application::shared().statusBarStyle() == StatusBarStyle::LightContent ? Qt::white : Qt::black;
    p.setPen(ink);
    p.setFont(boldSystemFont(12));
    p.drawText(rect(), Qt::AlignCenter, m_time);
    // Signal bars on the left.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int i = 0; i < 4; ++i) {
        // Heights run 3, 5, 7, 9, with the feet of all four bars at 14.
        const qreal h = 3 + i * 2;
        p.drawRoundedRect(QRectF(6 + i * 4.5, 14 - h, 3, h), 1, 1);
    }
    // Battery on the right.
    const QRectF body(width() - 32, 6, 22, 10);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(body.adjusted(1.5, 1.5, -5, -1.5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(body.right() + 1, 9, 2, 4), 1, 1);
}

} // namespace ui
