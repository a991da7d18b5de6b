/*
 * Shows the events as a single column of full-width rows. Loading the view creates the model,
 * settles the title, and builds the grid before the cell class is registered on it.
 */
#include "discovery/ZVEventListController.h"

#include "discovery/ScreenWidth.h"
#include "discovery/ZVEventListCell.h"

ZVEventListController::ZVEventListController(QObject *parent) : ZVRecordGridController(parent) {}

void ZVEventListController::viewDidLoad() {
    setViewModel(new EventListViewModel(this));
    if (title().isEmpty())
        setTitle(QStringLiteral("热门赛事"));
    Grid grid;
    grid.itemSize = ZVEventListCell::cellSize(mainScreenWidth());
    // These side insets match the 30 that cellSize takes off the width: at 375, 15 + 345 + 15
    // fills the row, so one cell fits.
    grid.inset = QMarginsF(15, 0, 15, 0);
    // No gap is needed, as each cell draws its own separator.
    grid.lineSpacing = 0;
    grid.itemSpacing = 0;
    buildGrid(grid);
    collectionView()->registerClass<ZVEventListCell>(QString::fromLatin1(ZVEventListCell::kReuseIdentifier));
}

ui::CollectionViewCell *
ZVEventListController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                            const ui::IndexPath &path) {
    return cellFor<ZVEventListCell>(cv, QString::fromLatin1(ZVEventListCell::kReuseIdentifier), path,
                                    [](auto *cell, const auto &item) { cell->setItem(item); });
}
