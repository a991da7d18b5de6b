/*
 * Shows the hot games as a grid of game cells: loading sets the model, title, item size and cell
 * class, and the base class then asks for a cell per path.
 */
#include "discovery/ZVGameListController.h"

#include "discovery/ActHotGameCollectionCell.h"
#include "discovery/ScreenWidth.h"

ZVGameListController::ZVGameListController(QObject *parent) : ZVRecordGridController(parent) {}

void ZVGameListController::viewDidLoad() {
    setViewModel(new GameListViewModel(this));
    if (title().isEmpty())
        setTitle(QStringLiteral("热门游戏"));
    Grid grid;
    grid.itemSize = ActHotGameCollectionCell::cellSize(mainScreenWidth());
    buildGrid(grid);
    // Registered under the same identifier that the cell method asks for; the two must change
    // together.
    collectionView()->registerClass<ActHotGameCollectionCell>(
        QString::fromLatin1(ActHotGameCollectionCell::kReuseIdentifier));
}

ui::CollectionViewCell *
ZVGameListController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                           const ui::IndexPath &path) {
    return cellFor<ActHotGameCollectionCell>(
        cv, QString::fromLatin1(ActHotGameCollectionCell::kReuseIdentifier), path,
        [](auto *cell, const auto &item) { cell->setModel(item); });
}
