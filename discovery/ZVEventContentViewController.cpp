/*
 * Shows one event's rooms in a grid of two columns. Loading the view creates the model, settles
 * the title, then builds the grid and registers the cell class under the key used later to dequeue
 * cells.
 */
#include "discovery/ZVEventContentViewController.h"

#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/ScreenWidth.h"

namespace {
const QString kRoomCell = QStringLiteral("HotSmallStyleCollectionCell");
} // namespace

ZVEventContentViewController::ZVEventContentViewController(const QString &eventId, QObject *parent)
    : ZVRecordGridController(parent), m_eventId(eventId) {}

void ZVEventContentViewController::viewDidLoad() {
    setViewModel(new EventContentViewModel(m_eventId, this));
    // A title given before the view loads wins over this default.
    if (title().isEmpty())
        setTitle(QStringLiteral("赛事分类"));
    const qreal W = mainScreenWidth();
    Grid grid;
    // The same formula as SectionStyle's SmallRoom: a width of 375 gives cells 172.5 wide and
    // about 131 high.
    grid.itemSize = QSizeF((W - 30) / 2, (W - 30) / 2 * 9 / 16 + 34);
    grid.clearsNoMoreDataOnReload = false; // this list keeps the footer's mark until the answer
    grid.sectionOnlyWithRecords = true;
    buildGrid(grid);
    collectionView()->registerClass<HotSmallStyleCollectionCell>(kRoomCell);
}

ui::CollectionViewCell *
ZVEventContentViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                   const ui::IndexPath &path) {
    return cellFor<HotSmallStyleCollectionCell>(cv, kRoomCell, path,
                                                [](auto *cell, const auto &item) { cell->setItem(item); });
}
