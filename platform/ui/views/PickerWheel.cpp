/*
 * Turns a scroll view into a wheel whose chosen row rests in a middle band. offsetForRow() and
 * rowInBand() convert between rows and scroll offsets, both shifted by bandInset(). The wheel is
 * its own scroll delegate: drags, glides and animations all end in settle(), which lines a row up
 * with the band and then emits rowSelected if the choice changed. Taps and wheel notches only
 * start an animated scroll and leave the reporting to settle().
 */
#include "platform/ui/views/PickerWheel.h"

#include "platform/ui/views/Fonts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace ui {

namespace {

// The rows, drawn as one picture in content coordinates (a wheel of a hundred years makes no widgets).
class WheelRows : public QWidget {
public:
    // Borrows the wheel's own list, so after a change of rows a repaint is enough.
    WheelRows(const QStringList *rows, QWidget *parent) : QWidget(parent), m_rows(rows) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.setFont(systemFont(20));
        p.setPen(QColor(51, 51, 51));
        // Only rows touching the exposed area are drawn, so the cost does not grow with the list.
        const int first = std::max(0, int(e->rect().top() / PickerWheel::kRowHeight));
        const int last = std::min(int(m_rows->size()) - 1, int(e->rect().bottom() / PickerWheel::kRowHeight));
        for (int row = first; row <= last; ++row)
            p.drawText(QRectF(0, row * PickerWheel::kRowHeight, width(), PickerWheel::kRowHeight),
                       Qt::AlignCenter, m_rows->at(row));
    }

private:
    const QStringList *m_rows;
};

// The middle band's two lines, and the fading of the rows towards the wheel's edges.
class WheelBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const qreal mid = height() / 2.0, half = PickerWheel::kRowHeight / 2;
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, QColor(255, 255, 255, 230));
        fade.setColorAt(0.4, QColor(255, 255, 255, 60));
        fade.setColorAt(0.6, QColor(255, 255, 255, 60));
        fade.setColorAt(1, QColor(255, 255, 255, 230));
        // Both fills share one gradient over the full height, and the band between them stays
        // unveiled.
        p.fillRect(QRectF(0, 0, width(), mid - half), fade);
        p.fillRect(QRectF(0, mid + half, width(), height() - mid - half), fade);
        p.setPen(QPen(QColor(205, 205, 205), 1));
        p.drawLine(QPointF(0, mid - half), QPointF(width(), mid - half));
        p.drawLine(QPointF(0, mid + half), QPointF(width(), mid + half));
    }
};

} // namespace

PickerWheel::PickerWheel(QWidget *parent) : ScrollView(parent) {
    setDelegate(this);
    setAlwaysBounceVertical(true);
    setDecelerationRate(0.3);
    m_rowsView = new WheelRows(&m_rows, contentView());
    // A child of the wheel, not of the content view, so it stays put while the rows move beneath.
    m_band = new WheelBand(this);
    m_band->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The space above the band, which lets the first and last rows reach the middle; 0 when the wheel
// is lower than a row.
qreal PickerWheel::bandInset() const {
    return std::max<qreal>(0, (bounds().height() - kRowHeight) / 2);
}

qreal PickerWheel::offsetForRow(int row) const {
    // With rows 40 high in a wheel of 200 the inset is 80: row 0 sits at offset -80, row 3 at 40.
    return row * kRowHeight - bandInset();
}

int PickerWheel::rowInBand() const {
    if (m_rows.isEmpty())
        return 0;
    // The inverse of offsetForRow(), to the nearest row: in that same wheel, offset 55 gives 135 /
    // 40, so row 3. The clamp covers offsets past either end.
    const int row = int(std::lround((contentOffset().y() + bandInset()) / kRowHeight));
    return std::clamp(row, 0, int(m_rows.size()) - 1);
}

void PickerWheel::setRows(const QStringList &rows) {
    m_rows = rows;
    const qreal h = m_rows.size() * kRowHeight;
    setContentSize(QSizeF(bounds().width(), h));
    m_rowsView->setGeometry(0, 0, int(bounds().width()), int(std::ceil(h)));
    m_rowsView->update();
    // Keeps the selection where it can, or pulls it back to the new last row, without a signal.
    setSelectedRow(std::min(m_selected, int(m_rows.size()) - 1), false);
}

void PickerWheel::setSelectedRow(int row, bool animated) {
    // Stored before scrolling, so when the scroll arrives settle() finds nothing new and emits
    // nothing. The outer max makes an empty list give 0.
    m_selected = std::max(0, std::min(row, int(m_rows.size()) - 1));
    setContentOffset(QPointF(0, offsetForRow(m_selected)), animated);
}

void PickerWheel::boundsSizeChanged() {
    const QRectF b = bounds();
    const qreal inset = bandInset();
    setContentInset(QMarginsF(0, inset, 0, inset));
    setContentSize(QSizeF(b.width(), m_rows.size() * kRowHeight));
    m_rowsView->setGeometry(0, 0, int(b.width()), int(std::ceil(m_rows.size() * kRowHeight)));
    m_band->setGeometry(b.toRect());
    m_band->raise();
    // A scroll under way is left alone; otherwise the selected row is put back in the band, as the
    // inset has changed with the height.
    if (!isUserScrolling() && !isScrollAnimating())
        setContentOffset(QPointF(0, offsetForRow(m_selected)));
}

void PickerWheel::scrollViewWillEndDragging(ScrollView *, QPointF, QPointF *target) {
    // Wherever the flick would glide to, it stops on a row.
    const int rows = int(m_rows.size());
    const int row =
        rows ? std::clamp(int(std::lround((target->y() + bandInset()) / kRowHeight)), 0, rows - 1) : 0;
    target->setY(offsetForRow(row));
}

void PickerWheel::scrollViewDidEndDragging(ScrollView *, bool willDecelerate) {
    // When a glide follows, settling waits for its end.
    if (!willDecelerate)
        settle();
}

void PickerWheel::scrollViewDidEndDecelerating(ScrollView *) {
    settle();
}

void PickerWheel::scrollViewDidEndScrollingAnimation(ScrollView *) {
    settle();
}

void PickerWheel::settle() {
    // During a drag nothing is decided; the end of that drag leads here again.
    if (m_rows.isEmpty() || isDragging())
        return;
    const int row = rowInBand();
    // Half a point of tolerance keeps rounding from starting one scroll after another.
    if (std::abs(contentOffset().y() - offsetForRow(row)) >= 0.5) {
        setContentOffset(QPointF(0, offsetForRow(row)), true); // comes back here when it ends
        return;
    }
    if (row == m_selected)
        return;
    m_selected = row;
    emit rowSelected(row);
}

void PickerWheel::tapEnded(const QPointF &contentPos) {
    // Floor rather than a plain cast, so a tap just above the first row gives -1 and is ignored
    // instead of counting as row 0.
    const int row = int(std::floor(contentPos.y() / kRowHeight));
    if (row < 0 || row >= m_rows.size() || row == rowInBand())
        return;
    setContentOffset(QPointF(0, offsetForRow(row)), true);
}

void PickerWheel::wheelEvent(QWheelEvent *e) {
    // Qt reports 120 per wheel notch; smaller steps come to 0 and are left to the parent.
    const int notches = e->angleDelta().y() / 120;
    if (notches == 0 || m_rows.isEmpty()) {
        e->ignore();
        return;
    }
    e->accept();
    // Turning up is positive and moves to earlier rows, counted from the row now in the band.
    const int row = std::clamp(rowInBand() - notches, 0, int(m_rows.size()) - 1);
    if (std::abs(contentOffset().y() - offsetForRow(row)) < 0.5)
        return; // at an end already
    setContentOffset(QPointF(0, offsetForRow(row)), true);
}

} // namespace ui
