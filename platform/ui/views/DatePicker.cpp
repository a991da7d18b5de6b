/*
 * Keeps one date and three wheels in step. A wheel's rowSelected goes through wheelsMoved to
 * setDate, which clamps and stores the date, realigns the wheels in showDate and only then emits
 * dateChanged. Rows count from the range's first year, from January and from day 1.
 */
#include "platform/ui/views/DatePicker.h"

#include "platform/ui/views/PickerWheel.h"

namespace ui {

DatePicker::DatePicker(QWidget *parent) : View(parent), m_date(QDate::currentDate()) {
    setBackgroundColor(Qt::white);
    m_year = new PickerWheel(this);
    m_month = new PickerWheel(this);
    m_day = new PickerWheel(this);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1月").arg(m);
    m_month->setRows(months);
    for (PickerWheel *wheel : {m_year.data(), m_month.data(), m_day.data()})
        connect(wheel, &PickerWheel::rowSelected, this, &DatePicker::wheelsMoved);
    m_date = clamped(m_date);
    showDate(false);
}

QDate DatePicker::clamped(const QDate &date) const {
    if (!date.isValid())
        return m_min;
    return std::clamp(date, m_min, m_max);
}

void DatePicker::setDateRange(const QDate &minimum, const QDate &maximum) {
    if (!minimum.isValid() || !maximum.isValid() || maximum < minimum)
        return;
    m_min = minimum;
    m_max = maximum;
    // Setting the current date again clamps it to the new range and rebuilds the year rows, even
    // when the date itself stays the same.
    setDate(m_date);
}

void DatePicker::setDate(const QDate &date, bool animated) {
    const QDate next = clamped(date);
    const bool changed = next != m_date;
    m_date = next;
    showDate(animated);
    if (changed)
        emit dateChanged(m_date);
}

void DatePicker::showDate(bool animated) {
    QStringList years;
    for (int y = m_min.year(); y <= m_max.year(); ++y)
        years << QStringLiteral("%1年").arg(y);
    if (years != m_year->rows())
        m_year->setRows(years);
    QStringList days;
    for (int d = 1; d <= m_date.daysInMonth(); ++d)
        days << QStringLiteral("%1日").arg(d);
    // The day rows must fit the month before a day is selected; they are replaced only when the
    // month's length changes.
    if (days != m_day->rows())
        m_day->setRows(days);
    m_year->setSelectedRow(m_date.year() - m_min.year(), animated);
    m_month->setSelectedRow(m_date.month() - 1, animated);
    m_day->setSelectedRow(m_date.day() - 1, animated);
}

void DatePicker::wheelsMoved() {
    const int year = m_min.year() + m_year->selectedRow();
    const int month = m_month->selectedRow() + 1;
    // Turning from 31 January 2023 to February, the day wheel still gives 31 and daysInMonth gives
    // 28, so the date becomes 28 February.
    const int day = std::min(m_day->selectedRow() + 1, QDate(year, month, 1).daysInMonth());
    // A date the wheels name outside the range turns them back to its edge, as the phone does.
    setDate(QDate(year, month, day), true);
}

void DatePicker::layoutSubviews() {
    const QRectF b = bounds();
    // A width of 300 gives 120 to the year and 90 each to month and day.
    const qreal yearWidth = b.width() * 0.4, rest = (b.width() - yearWidth) / 2;
    ui::setFrame(m_year, QRectF(0, 0, yearWidth, b.height()));
    ui::setFrame(m_month, QRectF(yearWidth, 0, rest, b.height()));
    ui::setFrame(m_day, QRectF(yearWidth + rest, 0, rest, b.height()));
}

} // namespace ui
