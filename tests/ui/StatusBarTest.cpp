// The status strip's clock turns with the wall clock's minute, not some seconds after it.
#include "platform/ui/system/StatusBar.h"
#include "platform/foundation/ManualClock.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {
QString hhmm(double wallSeconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(wallSeconds)).toString(QStringLiteral("HH:mm"));
}
} // namespace

TEST(StatusBarClock, TurnsOnTheMinute) {
    constexpr double kMinute = 1'765'677'060.0; // a whole minute of wall time
    ui::StatusBar &bar = ui::StatusBar::shared();
    {
        ManualClock clock(kMinute + 6); // 6 s into the minute
        bar.restartClock();
        EXPECT_EQ(bar.timeText(), hhmm(kMinute));
        clock.advance(53.9); // 59.9 s in
        EXPECT_EQ(bar.timeText(), hhmm(kMinute));
        clock.advance(0.2); // the next minute has begun
        EXPECT_EQ(bar.timeText(), hhmm(kMinute + 60));
        clock.advance(59.9);
        EXPECT_EQ(bar.timeText(), hhmm(kMinute + 60));
        clock.advance(0.2);
        EXPECT_EQ(bar.timeText(), hhmm(kMinute + 120));
    }
    bar.restartClock(); // back on the system clock for the tests after this one

    for (const auto &[wall, wait] : {std::pair{kMinute, 60.0}, {kMinute + 6, 54.0}, {kMinute + 59.5, 0.5}})
        EXPECT_NEAR(ui::StatusBar::secondsToNextMinute(wall), wait, 0.05) << wall;
}
