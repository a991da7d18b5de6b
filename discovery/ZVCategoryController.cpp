/*
 * Shows one category's rooms in a grid. Loading the view creates the model, then the grid, then
 * registers the cell class; cells are later dequeued under that same key and filled with their
 * record. A layout pass may adjust the insets.
 */
#include "discovery/ZVCategoryController.h"

#include "discovery/HotSmallStyleCollectionCell.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {
const QString kRoomCell = QStringLiteral("HotSmallStyleCollectionCell");
} // namespace

ZVCategoryController::ZVCategoryController(const QString &categoryId, QObject *parent)
    : ZVRecordGridController(parent), m_categoryId(categoryId) {}

void ZVCategoryController::viewDidLoad() {
    setViewModel(new CategoryViewModel(m_categoryId, this));
    Grid grid;
    grid.itemSize = HotSmallStyleCollectionCell::cellSize();
    buildGrid(grid);
    collectionView()->registerClass<HotSmallStyleCollectionCell>(kRoomCell);
}

void ZVCategoryController::viewWillLayoutSubviews() {
    // Alone on its navigation stack (a tab's root) it keeps clear of the bars.
    ui::NavigationController *nav = navigationController();
    // With other screens on the stack, or before there is a grid, the insets stay as they are.
    if (!collectionView() || !nav || nav->viewControllers().size() != 1)
        return;
    // The side insets are kept. Top and bottom are set, not added to, so repeated layout passes
    // don't pile up.
    QMarginsF inset = collectionView()->contentInset();
    inset.setTop(64);
    inset.setBottom(44);
    collectionView()->setContentInset(inset);
}

ui::CollectionViewCell *
ZVCategoryController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                           const ui::IndexPath &path) {
    return cellFor<HotSmallStyleCollectionCell>(cv, kRoomCell, path,
                                                [](auto *cell, const auto &item) { cell->setItem(item); });
}
