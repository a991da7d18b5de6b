#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class ListView;

class ListViewDataSource {
public:
    virtual ~ListViewDataSource() = default;
    virtual int numberOfSectionsInListView(ListView *) { return 1; }
    virtual int listViewNumberOfRowsInSection(ListView *, int section) = 0;
    // Return ListView::dequeueReusableCellWithIdentifier(identifier, path), filled for the row.
    virtual CollectionViewCell *listViewCellForRowAtIndexPath(ListView *, const IndexPath &) = 0;
};

class ListViewDelegate : public ScrollViewDelegate {
public:
    // A row's height; empty (the default) lets the filled cell measure itself: its sizeThatFits()
    // for the list's width (a cell that does not override it keeps the list's rowHeight()).
    virtual std::optional<qreal> listViewHeightForRowAtIndexPath(ListView *, const IndexPath &) {
        return std::nullopt;
    }
    virtual qreal listViewHeightForHeaderInSection(ListView *, int) { return 0; }
    virtual qreal listViewHeightForFooterInSection(ListView *, int) { return 0; }
    // Return ListView::dequeueReusableHeaderFooterView(kind, identifier, section), filled.
    virtual CollectionReusableView *listViewViewForHeaderInSection(ListView *, int) { return nullptr; }
    virtual CollectionReusableView *listViewViewForFooterInSection(ListView *, int) { return nullptr; }
    virtual bool listViewShouldSelectRowAtIndexPath(ListView *, const IndexPath &) { return true; }
    virtual void listViewDidSelectRowAtIndexPath(ListView *, const IndexPath &) {}
    virtual void listViewWillDisplayCell(ListView *, CollectionViewCell *, const IndexPath &) {}
};

// A scrolling list of rows that reuses its cells, on the collection view's core. Rows are as high as
// the delegate says or as the filled cell measures itself; a measured height is kept per row until
// reloadData() or a change of width, so appending a row measures that row only. A screen:
//   list->registerClass<MessageCell>("MessageCell");
//   list->setDataSource(this); list->setDelegate(this);
//   ... a message arrives: rows.push_back(m);
//   list->insertRowsAtIndexPaths({IndexPath::forRow(n, 0)});
//   list->scrollToBottom(true);
//   ... the oldest 20 go: rows.erase(rows.begin(), rows.begin() + 20);
//   list->deleteRowsAtIndexPaths({IndexPath::forRow(0, 0), ..., IndexPath::forRow(19, 0)});
// setHeaderView()/setFooterView() put a view above the first and below the last section. For a
// fixed form of a few rows, the static TableView remains.
class ListView : public CollectionView {
    Q_OBJECT
public:
    explicit ListView(const QRectF &frame = {}, QWidget *parent = nullptr);
    ~ListView() override;

    ListViewDataSource *dataSource() const { return m_listDataSource; }
    void setDataSource(ListViewDataSource *d) { m_listDataSource = d; }
    ListViewDelegate *delegate() const { return m_listDelegate; }
    void setDelegate(ListViewDelegate *d) { m_listDelegate = d; }

    // The height a row keeps when its cell does not measure itself; 44 by default.
    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal h);

    // Views above the first section and below the last, as high as their frames; the list owns them.
    QWidget *headerView() const { return m_headerView; }
    void setHeaderView(QWidget *view);
    QWidget *footerView() const { return m_footerView; }
    void setFooterView(QWidget *view);

    CollectionViewCell *dequeueReusableCellWithIdentifier(const QString &identifier, const IndexPath &path) {
        return dequeueReusableCellWithReuseIdentifier(identifier, path);
    }
    CollectionReusableView *dequeueReusableHeaderFooterView(ElementKind kind, const QString &identifier,
                                                            int section) {
        return dequeueReusableSupplementaryViewOfKind(kind, identifier, IndexPath::forRow(0, section));
    }
    int numberOfRowsInSection(int section) const { return numberOfItemsInSection(section); }
    void insertRowsAtIndexPaths(const std::vector<IndexPath> &paths) { insertItemsAtIndexPaths(paths); }
    // Rows taken from the start of a section (the oldest lines of a chat) keep the other rows'
    // cells, measured heights and places on screen; other deletions reload.
    void deleteRowsAtIndexPaths(const std::vector<IndexPath> &paths) { deleteItemsAtIndexPaths(paths); }
    CollectionViewCell *cellForRowAtIndexPath(const IndexPath &path) const {
        return cellForItemAtIndexPath(path);
    }
    void scrollToRowAtIndexPath(const IndexPath &path, unsigned position, bool animated) {
        scrollToItemAtIndexPath(path, position, animated);
    }
    // Shows the end of the list (above the bottom inset).
    void scrollToBottom(bool animated);
    QRectF rectForRowAtIndexPath(const IndexPath &path);

    // The height of a row, measured once and then kept (used by the layout).
    qreal heightForRowAtIndexPath(const IndexPath &path);
    int measuredRowCount() const { return m_measured; }

protected:
    void willReloadData() override;
    void willDeleteLeadingItems(int section, int count) override;
    void didPrepareLayout() override;

private:
    friend class ListViewLayout;
    class Adapter;
    qreal headerHeight() const;
    qreal footerHeight() const;
    void placeHeaderAndFooter();
    void dropHeights();
    // heightForRowAtIndexPath() for the list's width, which the layout reads once for all its rows
    // (reading a view's frame is a property lookup, too slow to repeat per row of a long chat).
    qreal heightForRow(const IndexPath &path, qreal width);

    std::unique_ptr<Adapter> m_adapter;
    ListViewDataSource *m_listDataSource = nullptr;
    ListViewDelegate *m_listDelegate = nullptr;
    QPointer<QWidget> m_headerView, m_footerView;
    qreal m_rowHeight = 44;
    std::vector<std::vector<qreal>> m_heights; // per section and row; negative: not measured yet
    qreal m_heightsWidth = -1;
    int m_measured = 0;
};

} // namespace ui
