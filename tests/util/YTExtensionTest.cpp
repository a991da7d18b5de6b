/*
 * Checks the wording of relative times against a clock set by hand, and the shared Chinese
 * calendar. The fixture first moves the process to UTC+8; after that, local() turns written times
 * into seconds, a ManualClock supplies the present, and yt_friendlyTimeString words the
 * difference. The calendar test needs neither the zone nor the clock.
 */
#include "app/util/YTExtension.h"

#include "platform/foundation/ManualClock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Relative times are local: every case runs in UTC+8 (no daylight saving), whatever the
// machine's zone.
class FriendlyTime : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldTz = qgetenv("TZ");
        // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
        // the difference is kept apart for TearDown.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Asia/Shanghai");
        // Makes the C library read TZ again; changing the environment alone need not change the
        // zone in use.
        tzset();
        // Stops a case early if the zone did not take effect, for instance without zone data. A
        // fatal failure in SetUp skips the test body, but TearDown still restores TZ.
        ASSERT_EQ(QDateTime::fromSecsSinceEpoch(0).offsetFromUtc(), 8 * 3600);
    }
    void TearDown() override {
        if (m_hadTz)
            qputenv("TZ", m_oldTz);
        else
            qunsetenv("TZ");
        tzset();
    }

    static double local(const char *dateTime) {
        // The texts carry no offset, so they are read as local time and come out right only after
        // SetUp has set the zone.
        const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(dateTime), Qt::ISODate);
        EXPECT_TRUE(parsed.isValid()) << dateTime;
        return double(parsed.toSecsSinceEpoch());
    }

private:
    QByteArray m_oldTz;
    bool m_hadTz = false;
};

} // namespace

// Below one hour minutes win even across midnight (23:30 to 00:10 is 40 minutes). Hours are used
// only within the same day: 22:00 to 08:00 is ten hours but reads as yesterday. The words for
// yesterday and the day before give way to a date when the month differs, and the year appears
// when it differs. Units are cut, not rounded, so two and a half hours read as 2.
TEST_F(FriendlyTime, RelativeTexts) {
    const struct {
        const char *now;
        const char *then;
        double offset; // seconds added to then
        const char *text;
    } cases[] = {
        {"2025-06-15T12:00:00", "2025-06-15T12:00:00", 30, "刚刚"},     // in the future
        {"2025-06-15T12:00:00", "2025-06-15T11:59:01", 0, "刚刚"},      // 59 s
        {"2025-06-15T12:00:00", "2025-06-15T11:59:00", 0.9, "1分钟前"}, // 60 s once truncated
        {"2025-06-15T12:00:00", "2025-06-15T11:00:01", 0, "59分钟前"},
        {"2025-06-15T12:00:00", "2025-06-15T09:30:00", 0, "2小时前"},
        {"2025-06-15T12:00:00", "2025-06-15T00:00:00", 0, "12小时前"},
        {"2025-06-15T08:00:00", "2025-06-14T22:00:00", 0, "昨天"},
        {"2025-06-15T00:10:00", "2025-06-14T23:30:00", 0, "40分钟前"},
        {"2025-06-15T08:00:00", "2025-06-13T01:00:00", 0, "前天"},
        {"2025-06-15T08:00:00", "2025-06-12T23:00:00", 0, "6月12日"},
        {"2025-07-01T08:00:00", "2025-06-30T22:00:00", 0, "6月30日"}, // yesterday, last month
        {"2025-03-01T08:00:00", "2025-02-28T06:00:00", 0, "2月28日"},
        // Local midnight has passed in UTC+8 but not in UTC: the years differ here.
        {"2025-01-01T00:30:00", "2024-12-31T22:00:00", 0, "2024年12月31日"},
        {"2025-02-01T08:00:00", "2024-02-09T08:00:00", 0, "2024年2月9日"},
    };
    for (const auto &c : cases) {
        ManualClock clock(local(c.now));
        EXPECT_EQ(yt_friendlyTimeString(local(c.then) + c.offset), QString::fromUtf8(c.text))
            << c.now << " / " << c.then;
    }
}

TEST_F(FriendlyTime, NoTextForEarlyOrUnusableMoments) {
    ManualClock clock(local("2025-06-15T12:00:00"));
    // 999.9 sits just below the first moment that gets a text, 1000. The huge, infinite and NaN
    // values cannot be turned into whole seconds, so they must be refused before any conversion.
    for (double moment :
         {999.9, 0.0, -5.0, -1e300, 1e300, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(yt_friendlyTimeString(moment).isNull()) << moment;
    EXPECT_EQ(yt_friendlyTimeString(1000), QStringLiteral("1970年1月1日"));
}

TEST(YTCalendar, SharedChineseCalendar) {
    const YTCalendar &calendar = yt_sharedCalendar();
    // Comparing addresses shows that both calls return one object, not equal copies.
    EXPECT_EQ(&calendar, &yt_sharedCalendar());
    EXPECT_EQ(calendar.locale.name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(calendar.locale.monthName(1), QStringLiteral("一月"));
    EXPECT_TRUE(calendar.calendar.isGregorian());
}
