/*
 * Builds a grouped table from cells the screen supplies and turns a press on a cell into a
 * selection the screen hears of. reloadData() asks the screen's functions for sections, header
 * heights and cells, keeps the answers in m_rows and requests a layout, which stacks the cells in
 * one content widget inside a scroll area. A tap travels from the cell's mouse handlers through
 * tapped to cellTapped(), which finds the path, selects it and then tells the screen. The
 * highlight is kept in the cell and the selected path in the table, so the two can change at
 * different times.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/views/Label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace ui {

namespace {
const QColor kGroupBackground(239, 239, 244);
const QColor kHighlight(217, 217, 217);
const QColor kSeparator(200, 199, 204);
// Used both to reserve room in the cell's layout and to place the arrow when painting, so the two
// stay in step.
constexpr qreal kArrowWidth = 8;
constexpr qreal kMargin = 15;
} // namespace

TableViewCell::TableViewCell(QWidget *parent) : View(parent) {
    setBackgroundColor(Qt::white);
    m_content = new View(this);
    setFrame(QRectF(0, 0, 375, m_rowHeight));
}

Label *TableViewCell::textLabel() {
    if (!m_text) {
        m_text = new Label(m_content);
        m_text->setPixelFont(16);
        m_text->setTextColor(QColor(51, 51, 51));
        // Lets a press on the title go through to the row, which would otherwise not see it.
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_text->show();
        setNeedsLayout();
    }
    return m_text;
}

Label *TableViewCell::detailTextLabel() {
    if (!m_detail) {
        m_detail = new Label(m_content);
        m_detail->setPixelFont(15);
        m_detail->setTextColor(QColor(153, 153, 153));
        m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_detail->show();
        setNeedsLayout();
    }
    return m_detail;
}

void TableViewCell::setAccessoryType(Accessory a) {
    m_accessory = a;
    setNeedsLayout();
    update();
}

// The cell takes over the widget: a replaced one is deleted later, and null removes the current
// one. Setting the same widget again keeps it.
void TableViewCell::setAccessoryView(QWidget *w) {
    if (m_accessoryView && m_accessoryView != w)
        m_accessoryView->deleteLater();
    m_accessoryView = w;
    if (w)
        addSubview(this, w);
    setNeedsLayout();
}

// Changes the highlight only; the table's record of the selected path is kept by
// selectRowAtIndexPath() and deselectRowAtIndexPath().
void TableViewCell::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TableViewCell::setSeparatorInset(qreal left) {
    m_separatorInset = left;
    update();
}

// Works inwards from the right edge: the accessory takes its room first, then the title, and the
// detail gets what is left. In a 375-point row with an arrow, right is 360 - 18 = 342, so the
// title may be at most 327 wide.
void TableViewCell::layoutSubviews() {
    const QRectF b = bounds();
    qreal right = b.width() - kMargin;
    if (m_accessoryView) {
        const QRectF f = ui::frame(m_accessoryView);
        ui::setFrame(m_accessoryView,
                     QRectF(right - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()));
        right -= f.width() + 10;
    } else if (m_accessory == Accessory::DisclosureIndicator) {
        right -= kArrowWidth + 10;
    }
    m_content->setFrame(QRectF(0, 0, right, b.height()));
    if (m_text) {
        const qreal w = m_text->sizeThatFits(QSizeF(0, 0)).width();
        ui::setFrame(m_text, QRectF(kMargin, 0, qMin(w + 1, right - kMargin), b.height()));
    }
    if (m_detail) {
        const qreal left = m_text ? ui::frame(m_text).right() + 10 : kMargin;
        // A title filling its whole room ends at right, which puts left 10 points past it; the
        // width is then held at 0 instead of going negative.
        ui::setFrame(m_detail, QRectF(left, 0, qMax<qreal>(0, right - left), b.height()));
    }
}

void TableViewCell::paintEvent(QPaintEvent *e) {
    View::paintEvent(e);
    QPainter p(this);
    const QRectF b = bounds();
    // Filled first so that the arrow and the separator are drawn over the highlight. With
    // SelectionStyle::None the cell can be selected without showing it.
    if (m_selected && m_selectionStyle == SelectionStyle::Default)
        p.fillRect(b, kHighlight);
    if (m_accessory == Accessory::DisclosureIndicator && !m_accessoryView) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal x = b.width() - kMargin - kArrowWidth;
        const qreal y = b.height() / 2;
        // In a row of 375 by 44 points x is 352 and y is 22, so the arrow runs from (352, 15.5) to
        // its tip at (358.5, 22) and back to (352, 28.5).
        p.drawPolyline(QPolygonF({QPointF(x, y - 6.5), QPointF(x + 6.5, y), QPointF(x, y + 6.5)}));
    }
    if (m_separatorInset >= 0) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const qreal line = 1.0 / devicePixelRatioF(); // one device pixel
        p.fillRect(QRectF(m_separatorInset, b.height() - line, b.width() - m_separatorInset, line),
                   kSeparator);
    }
}

void TableViewCell::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return View::mousePressEvent(e);
    e->accept();
    // A press on a control of the row that the control let pass (a disabled text field) is still
    // the control's: the row is neither highlighted nor selected.
    if (controlAt(this, e->position().toPoint()))
        return;
    // Marks the press as the row's own; mouseReleaseEvent() reports no tap without it.
    m_pressed = true;
    if (m_selectionStyle == SelectionStyle::Default) {
        m_selected = true;
        update();
    }
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !m_pressed)
        return View::mouseReleaseEvent(e);
    m_pressed = false;
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the place decides: inside is a tap, outside drops the highlight.
    if (rect().contains(e->position().toPoint()))
        emit tapped();
    else
        setSelected(false);
    e->accept();
}

TableView::TableView(QWidget *parent) : View(parent) {
    setBackgroundColor(kGroupBackground);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The phone shows no scroll bar beside its rows; the wheel and the keys still scroll.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A tap on a row or a button in it leaves the caret where it is: a form's field keeps the focus
    // and the keyboard stays up (the keys scroll once Tab reaches the table).
    m_scroll->setFocusPolicy(Qt::TabFocus);
    // layoutSubviews() sizes the content widget itself, so the scroll area must not resize it to
    // the viewport.
    m_scroll->setWidgetResizable(false);
    QPalette palette = m_scroll->palette();
    palette.setColor(QPalette::Window, kGroupBackground);
    palette.setColor(QPalette::Base, kGroupBackground);
    m_scroll->setPalette(palette);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_contentWidget = new QWidget;
    m_contentWidget->setPalette(palette);
    m_contentWidget->setAutoFillBackground(true);
    // The scroll area becomes the owner of the content widget, which was made without a parent.
    m_scroll->setWidget(m_contentWidget);
    m_scroll->show();
}

int TableView::rowCount(int section) const {
    // An unknown section counts as having no rows, which lets cellAt() check a whole path with one
    // comparison before it indexes m_rows.
    return section >= 0 && section < sectionCount() ? int(m_rows[size_t(section)].size()) : 0;
}

TableViewCell *TableView::cellAt(const IndexPath &path) const {
    if (path.row < 0 || path.row >= rowCount(path.section))
        return nullptr;
    return m_rows[size_t(path.section)][size_t(path.row)];
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const {
    for (int s = 0; s < sectionCount(); ++s)
        for (int r = 0; r < rowCount(s); ++r)
            if (m_rows[size_t(s)][size_t(r)] == cell)
                return IndexPath{s, r};
    return std::nullopt;
}

// Old cells are hidden and disconnected but not deleted, so the screen may hand the same ones
// back. Disconnecting first keeps a returned cell from reporting each tap twice.
void TableView::reloadData() {
    for (const auto &section : m_rows)
        for (const auto &cell : section)
            if (cell) {
                disconnect(cell, &TableViewCell::tapped, this, nullptr);
                cell->hide();
            }
    m_rows.clear();
    m_headerHeights.clear();
    m_selected.reset();
    const int sections = numberOfSections ? qMax(0, numberOfSections()) : 0;
    for (int s = 0; s < sections; ++s) {
        m_headerHeights.push_back(heightForHeaderInSection ? heightForHeaderInSection(s) : 10);
        std::vector<QPointer<TableViewCell>> rows;
        const int count = numberOfRowsInSection ? qMax(0, numberOfRowsInSection(s)) : 0;
        for (int r = 0; r < count; ++r) {
            TableViewCell *cell = cellForRowAtIndexPath ? cellForRowAtIndexPath({s, r}) : nullptr;
            if (cell) {
                // A returned cell may still carry the highlight from before, while the table has
                // just forgotten its selection.
                cell->setSelected(false);
                if (cell->parentWidget() != m_contentWidget)
                    cell->setParent(m_contentWidget);
                // Must follow setParent(), which hides the widget it moves.
                cell->show();
                connect(cell, &TableViewCell::tapped, this, [this, cell] { cellTapped(cell); });
            }
            // A missing cell still takes its place as null, so later rows keep the numbers the
            // screen knows them by.
            rows.push_back(cell);
        }
        m_rows.push_back(std::move(rows));
    }
    setNeedsLayout();
    layoutIfNeeded();
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath &path) const {
    TableViewCell *cell = cellAt(path);
    return cell ? ui::frame(cell) : QRectF();
}

void TableView::selectRowAtIndexPath(const IndexPath &path) {
    // The previous row is cleared at once, so one path at most is selected. This happens even if
    // the new path has no cell, and then nothing is selected.
    if (m_selected && !(*m_selected == path))
        deselectRowAtIndexPath(*m_selected, false);
    if (TableViewCell *cell = cellAt(path)) {
        cell->setSelected(true);
        m_selected = path;
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath &path, bool animated) {
    // The selection is forgotten right away, even when animated; only the highlight stays on for a
    // while.
    if (m_selected && *m_selected == path)
        m_selected.reset();
    TableViewCell *cell = cellAt(path);
    if (!cell)
        return;
    // Drops a call still waiting from an earlier animated deselection, so a repeated one starts
    // its 0.25 s afresh.
    DelayedCalls::cancel(cell, QStringLiteral("deselect"));
    if (!animated) {
        cell->setSelected(false);
        return;
    }
    // The highlight lingers a moment so the tap is seen.
    QPointer<TableViewCell> guard(cell);
    DelayedCalls::after(
        cell, 0.25,
        [guard] {
            if (guard)
                guard->setSelected(false);
        },
        QStringLiteral("deselect"));
}

void TableView::cellTapped(TableViewCell *cell) {
    const auto path = indexPathForCell(cell);
    if (!path)
        return;
    // Selecting comes before telling the screen, so its handler already finds the row in
    // indexPathForSelectedRow() and can deselect it there.
    selectRowAtIndexPath(*path);
    if (didSelectRowAtIndexPath)
        didSelectRowAtIndexPath(*path);
}

void TableView::setTableFooterView(QWidget *footer) {
    // The table owns its footer: a replaced one is deleted later, and null removes it.
    if (m_footer && m_footer != footer)
        m_footer->deleteLater();
    m_footer = footer;
    if (footer) {
        footer->setParent(m_contentWidget);
        footer->show();
    }
    setNeedsLayout();
}

void TableView::setContentInsetTop(qreal top) {
    m_insetTop = top;
    setNeedsLayout();
}

// Walks down the content with y as the next free place. A header is only a gap. With no inset,
// default headers and rows of 44, a first section of two rows has them at 10 and 54 and ends at
// 98; the next section's first row is at 108. A null cell takes no height.
void TableView::layoutSubviews() {
    const QRectF b = bounds();
    ui::setFrame(m_scroll, b);
    const qreal width = b.width();
    qreal y = m_insetTop;
    for (int s = 0; s < sectionCount(); ++s) {
        y += m_headerHeights[size_t(s)];
        const auto &rows = m_rows[size_t(s)];
        for (size_t r = 0; r < rows.size(); ++r) {
            TableViewCell *cell = rows[r];
            if (!cell)
                continue;
            // The last row of a section draws its line across the whole width.
            cell->setSeparatorInset(r + 1 == rows.size() ? 0 : 15);
            // The row height is read here, so a changed one shows at the table's next layout.
            cell->setFrame(QRectF(0, y, width, cell->rowHeight()));
            y += cell->rowHeight();
        }
    }
    if (m_footer) {
        const QRectF f = ui::frame(m_footer);
        // The footer is stretched to the table's width but keeps the height it came with.
        ui::setFrame(m_footer, QRectF(0, y, width, f.height()));
        y += f.height();
    }
    // Includes the top inset and the footer, and is the height the scroll area scrolls over.
    m_contentHeight = y;
    m_contentWidget->setGeometry(pixelRect(QRectF(0, 0, width, y)));
}

} // namespace ui
