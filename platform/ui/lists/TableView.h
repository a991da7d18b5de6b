#pragma once

#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/views/View.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace ui {

class Label;

// One row of a grouped table: a white strip with a title on the left, a detail text on the right, an
// optional accessory (a disclosure arrow or any widget, a switch say) at the right edge. Screens may
// also lay their own subviews into contentView(). A tap highlights the row until it is deselected.
class TableViewCell : public View {
    Q_OBJECT
public:
    enum class Accessory { None, DisclosureIndicator };
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(QWidget *parent = nullptr);

    View *contentView() const { return m_content; }
    Label *textLabel();       // made on first use
    Label *detailTextLabel(); // made on first use, right-aligned grey text

    void setAccessoryType(Accessory a);
    Accessory accessoryType() const { return m_accessory; }
    // A widget at the right edge in place of the arrow (kept at its own size).
    void setAccessoryView(QWidget *w);
    QWidget *accessoryView() const { return m_accessoryView; }

    void setSelectionStyle(SelectionStyle s) { m_selectionStyle = s; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal h) { m_rowHeight = h; }
    // Draws the hair line under the row from this x (points); negative: no line.
    void setSeparatorInset(qreal left);

signals:
    void tapped();

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    View *m_content = nullptr;
    Label *m_text = nullptr;
    Label *m_detail = nullptr;
    QPointer<QWidget> m_accessoryView;
    Accessory m_accessory = Accessory::None;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    bool m_selected = false;
    bool m_pressed = false;
    qreal m_rowHeight = 44;
    qreal m_separatorInset = 15;
};

// A grouped table of rows the screen makes itself (a static table: no cell reuse). The screen
// answers the table's questions through the functions below and calls reloadData() when its
// answers change. Rows scroll when they do not fit; a tap selects a row and tells the screen.
class TableView : public View {
    Q_OBJECT
public:
    explicit TableView(QWidget *parent = nullptr);

    std::function<int()> numberOfSections;
    std::function<int(int section)> numberOfRowsInSection;
    std::function<TableViewCell *(const IndexPath &)> cellForRowAtIndexPath;
    std::function<qreal(int section)> heightForHeaderInSection; // default 10
    std::function<void(const IndexPath &)> didSelectRowAtIndexPath;

    void reloadData();
    int sectionCount() const { return int(m_rows.size()); }
    int rowCount(int section) const;
    // The shown cell at a place, or null.
    TableViewCell *cellAt(const IndexPath &path) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    QRectF rectForRowAtIndexPath(const IndexPath &path) const; // in the table's scrolled content

    void selectRowAtIndexPath(const IndexPath &path); // as a tap does, without telling the screen
    void deselectRowAtIndexPath(const IndexPath &path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }

    void setTableFooterView(QWidget *footer);
    QWidget *tableFooterView() const { return m_footer; }

    // Room left free above the first section, for a bar that overlays the table's top.
    void setContentInsetTop(qreal top);
    qreal contentInsetTop() const { return m_insetTop; }

    QWidget *contentWidget() const { return m_contentWidget; }
    qreal contentHeight() const { return m_contentHeight; }

protected:
    void layoutSubviews() override;

private:
    void cellTapped(TableViewCell *cell);

    QScrollArea *m_scroll = nullptr;
    QWidget *m_contentWidget = nullptr;
    std::vector<std::vector<QPointer<TableViewCell>>> m_rows;
    std::vector<qreal> m_headerHeights;
    QPointer<QWidget> m_footer;
    std::optional<IndexPath> m_selected;
    qreal m_contentHeight = 0;
    qreal m_insetTop = 0;
};

} // namespace ui
