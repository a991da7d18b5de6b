#include "app/util/YTExtension.h"

#include "platform/foundation/Clock.h"

#include <QDateTime>

#include <cmath>

namespace {

// Beyond this a moment has no calendar date (and would not fit in 64-bit seconds).
constexpr double kLatestSeconds = 1e15;

QString monthDay(const QDate &date) {
    return QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
}

} // namespace

QString yt_friendlyTimeString(double moment) {
    // Checked before the conversion to whole seconds, which is undefined for NaN and for values
    // outside the 64-bit range.
    if (!(moment >= 1000 && moment < kLatestSeconds))
        return {};
    const qint64 then = qint64(std::trunc(moment));
    const qint64 now = Clock::nowSeconds();
    const qint64 elapsed = now - then;
    if (elapsed <= 59)
        return QStringLiteral("刚刚");
    if (elapsed <= 3599)
        return QStringLiteral("%1分钟前").arg(elapsed / 60);

    const QDate today = QDateTime::fromSecsSinceEpoch(now, Qt::LocalTime).date();
    const QDate day = QDateTime::fromSecsSinceEpoch(then, Qt::LocalTime).date();
    if (today.year() != day.year())
        return QStringLiteral("%1年").arg(day.year()) + monthDay(day);
    if (today.month() == day.month()) {
        const int daysBack = today.dayOfYear() - day.dayOfYear();
        if (daysBack == 0)
            return QStringLiteral("%1小时前").arg(elapsed / 3600);
        if (daysBack == 1)
            return QStringLiteral("昨天");
        if (daysBack == 2)
            return QStringLiteral("前天");
    }
    return monthDay(day);
}

const YTCalendar &yt_sharedCalendar() {
    static const YTCalendar shared{QCalendar(), QLocale(QStringLiteral("zh_CN"))};
    return shared;
}
