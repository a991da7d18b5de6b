/*
 * Paints a strip across the top of the screen with the time, four signal bars and a battery. A
 * change of status bar appearance leads to refresh(), which fits the strip to the current screen
 * width, shows or hides it and repaints. The bars and the battery are fixed drawings that follow
 * no device state.
 */
#include "platform/ui/StatusBar.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>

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
    auto *minute = new QTimer(this);
    // Repainting twice a minute keeps the shown minute at most about half a minute behind the
    // clock.
    minute->start(30 * 1000);
    connect(minute, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    refresh();
}

void StatusBar::refresh() {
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
    const QString time = QDateTime::fromSecsSinceEpoch(Clock::nowSeconds()).toString(QStringLiteral("HH:mm"));
    p.drawText(rect(), Qt::AlignCenter, time);
    // Signal bars on the left.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int i = 0; i < 4; ++i) {
        // Heights are 3, 5, 7 and 9, with all bars standing on y = 14.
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
    // The fill is 15.5 points wide inside the 22-point outline.
    p.drawRoundedRect(body.adjusted(1.5, 1.5, -5, -1.5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(body.right() + 1, 9, 2, 4), 1, 1);
}

} // namespace ui
