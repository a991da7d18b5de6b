#pragma once

#include "platform/ui/views/PickerWheel.h"
#include "platform/ui/views/View.h"

#include <QDate>
#include <QPointer>

namespace ui {

// The phone's date picker: year, month and day wheels side by side ("2006年", "1月", "1日") that
// scroll and snap; no keyboard. The date stays within the range: a day beyond the month's end
// becomes its last day, and a date outside the range turns the wheels back to its edge.
class DatePicker : public View {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    // Clamped to the range; tells dateChanged when the date changed.
    void setDate(const QDate &date, bool animated = false);
    QDate minimumDate() const { return m_min; }
    QDate maximumDate() const { return m_max; }
    void setDateRange(const QDate &minimum, const QDate &maximum);

    PickerWheel *yearWheel() const { return m_year; }
    PickerWheel *monthWheel() const { return m_month; }
    PickerWheel *dayWheel() const { return m_day; }

signals:
    void dateChanged(const QDate &date);

protected:
    void layoutSubviews() override;

private:
    void wheelsMoved();
    void showDate(bool animated);
    QDate clamped(const QDate &date) const;

    QDate m_date;
    QDate m_min{1900, 1, 1};
    QDate m_max{2100, 12, 31};
    QPointer<PickerWheel> m_year, m_month, m_day;
};

} // namespace ui
