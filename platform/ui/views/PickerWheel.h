#pragma once

#include "platform/ui/lists/ScrollView.h"

#include <QStringList>

namespace ui {

// One wheel of the phone's picker: rows of text that scroll under a fixed middle band and always
// come to rest with one row in the band. A drag or a flick glides and snaps to a row, the mouse
// wheel moves a row per notch, a tap on a row brings it into the band. rowSelected tells of a row
// the user brought to rest; setSelectedRow moves the wheel without telling.
class PickerWheel : public ScrollView, private ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 36;

    explicit PickerWheel(QWidget *parent = nullptr);

    QStringList rows() const { return m_rows; }
    // Keeps the selected row when it still exists, else the last one.
    void setRows(const QStringList &rows);
    int selectedRow() const { return m_selected; }
    void setSelectedRow(int row, bool animated = false);
    // The row whose middle is nearest the band's middle now (while it moves too).
    int rowInBand() const;

signals:
    void rowSelected(int row);

protected:
    void boundsSizeChanged() override;
    void tapEnded(const QPointF &contentPos) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void scrollViewWillEndDragging(ScrollView *, QPointF velocity, QPointF *target) override;
    void scrollViewDidEndDragging(ScrollView *, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView *) override;
    void scrollViewDidEndScrollingAnimation(ScrollView *) override;
    qreal bandInset() const;
    qreal offsetForRow(int row) const;
    void settle();

    QStringList m_rows;
    int m_selected = 0;
    QWidget *m_rowsView = nullptr;
    QWidget *m_band = nullptr;
};

} // namespace ui
