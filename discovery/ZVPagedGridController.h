#pragma once

#include "app/ZVBaseViewController.h"
#include "app/router/ZVJumpItemProtocol.h"
#include "app/ui/ZVListScreen.h"
#include "platform/ui/lists/CollectionView.h"

#include <QMarginsF>
#include <QPointer>

#include <memory>

// The paged grids of discovery (category rooms, events, event rooms, games, a game's rooms): a
// grid over the screen's view, the load-status overlay, pull to refresh and load more, and a tap
// that hands the record to the router. Each screen makes its view model, registers and fills its
// cells, and states its choices.
class ZVPagedGridController : public ZVBaseViewController,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    explicit ZVPagedGridController(QObject *parent = nullptr);

    ui::CollectionView *collectionView() const { return m_collectionView; }
    ZVListScreen *listScreen() const { return m_list; }

    // A full reload (the footer's no-more-data mark cleared first, unless the screen keeps it).
    void reloadData();
    void loadMoreData();

    int numberOfSectionsInCollectionView(ui::CollectionView *) override;
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override;
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &) override;

protected:
    struct Grid {
        QSizeF itemSize;
        QSizeF headerSize;               // the section header's; none when empty
        QMarginsF inset{10, 10, 10, 10}; // left, top, right, bottom
        qreal lineSpacing = 10;
        qreal itemSpacing = 10;
        bool clearsNoMoreDataOnReload = true;
        bool sectionOnlyWithRecords = false; // no section at all while nothing is held
        bool reloadsWhenEmpty = false;       // the grid reloads after an answer without records
    };
    // Builds the grid and the list wiring, then shows the overlay loading, which loads at once.
    void buildGrid(const Grid &grid);

    virtual ZVPageViewModel &pageModel() = 0;
    virtual qsizetype recordCount() const = 0;
    virtual std::shared_ptr<ZVJumpItemProtocol> recordAt(qsizetype row) const = 0;
    // What the screen does once an answer came, before the list is refreshed.
    virtual void answered(const std::optional<ZVError> &) {}

private:
    ZVPageViewModel::Completion completion();

    QPointer<ui::CollectionView> m_collectionView;
    QPointer<ZVListScreen> m_list;
    Grid m_grid;
};

// A paged grid over one of the record lists (ZVRecordListViewModel): the model, its count and its
// records, and the cell of one kind that each row gets, filled by `fill`.
template <class VM> class ZVRecordGridController : public ZVPagedGridController {
public:
    using ZVPagedGridController::ZVPagedGridController;

    VM *viewModel() const { return m_viewModel; }

protected:
    void setViewModel(VM *viewModel) { m_viewModel = viewModel; }
    ZVPageViewModel &pageModel() override { return *m_viewModel; }
    qsizetype recordCount() const override { return m_viewModel ? m_viewModel->count() : 0; }
    std::shared_ptr<ZVJumpItemProtocol> recordAt(qsizetype row) const override {
        return m_viewModel ? m_viewModel->itemAt(row) : nullptr;
    }
    // Dequeues a cell of `identifier` and hands it the row's record (nothing for a row no longer held).
    template <class Cell, class Fill>
    ui::CollectionViewCell *cellFor(ui::CollectionView *cv, const QString &identifier,
                                    const ui::IndexPath &path, Fill fill) {
        auto *cell = static_cast<Cell *>(cv->dequeueReusableCellWithReuseIdentifier(identifier, path));
        fill(cell, m_viewModel ? m_viewModel->itemAt(path.item()) : nullptr);
        return cell;
    }

private:
    QPointer<VM> m_viewModel;
};
