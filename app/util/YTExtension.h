#pragma once

#include <QCalendar>
#include <QLocale>
#include <QString>

// Date helpers of list screens and the user centre.

// The relative time text of a moment (seconds since 1970) as seen now (Clock::now()), in local
// time: "刚刚", "%ld分钟前", "%ld小时前", "昨天", "前天", "%-m月%-d日" or "%Y年%-m月%-d日".
// None (a null text) for a moment before 1000 s, or one that is not a finite number of seconds.
QString yt_friendlyTimeString(double moment);

// The calendar the user centre does its date arithmetic with: the system's (Gregorian)
// calendar with the "zh_CN" locale (its week start and Chinese month and day names).
struct YTCalendar {
    QCalendar calendar;
    QLocale locale;
};
const YTCalendar &yt_sharedCalendar();
