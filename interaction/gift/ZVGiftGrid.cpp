/*
 * Makes paged gift grids and feeds them. A ZVGiftGridSource attached to a grid supplies its item
 * count, cells and item sizes, and passes a tapped gift to the chosen callback. setGifts only
 * stores the list, so the grid has to be reloaded afterwards to show it.
 */
#include "interaction/gift/ZVGiftGrid.h"

#include "interaction/gift/GiftPortraitCell.h"
#include "platform/ui/lists/FlowLayout.h"

ui::CollectionView *makeGiftGrid(Qt::Orientation scrolling, const QRectF &frame, QWidget *parent) {
    auto *layout = new ui::FlowLayout;
    layout->setScrollDirection(scrolling);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    auto *grid = new ui::CollectionView(frame, layout, parent);
    grid->setPagingEnabled(true);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setShowsVerticalScrollIndicator(false);
    return grid;
}

void reloadGiftGridInPlace(ui::CollectionView *grid) {
    // Read before the reload and set again after it, so the page in view stays even if reloading
    // moves the grid.
    const QPointF offset = grid->contentOffset();
    grid->reloadData();
    grid->setContentOffset(offset);
}

ZVGiftGridSource::ZVGiftGridSource(QString cellIdentifier, int columns, int rows, Chosen chosen)
    : m_cellIdentifier(std::move(cellIdentifier)), m_columns(columns), m_rows(rows),
      m_chosen(std::move(chosen)) {}

void ZVGiftGridSource::attach(ui::CollectionView *grid) {
    grid->setDataSource(this);
    grid->setDelegate(this);
}

int ZVGiftGridSource::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return int(m_gifts.size());
}

ui::CollectionViewCell *ZVGiftGridSource::collectionViewCellForItemAtIndexPath(ui::CollectionView *grid,
                                                                               const ui::IndexPath &path) {
    // The cast is unchecked: the class registered under the identifier must be GiftPortraitCell or
    // derive from it, as GiftLandScapeCell does.
    auto *cell =
        static_cast<GiftPortraitCell *>(grid->dequeueReusableCellWithReuseIdentifier(m_cellIdentifier, path));
    // An index out of range yields a null gift, which the cell shows as empty.
    cell->setGiftModel(m_gifts.value(path.item()));
    return cell;
}

std::optional<QSizeF> ZVGiftGridSource::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *grid,
                                                                                   ui::CollectionViewLayout *,
                                                                                   const ui::IndexPath &) {
    const QRectF b = ui::bounds(grid);
    // One page holds columns times rows gifts: a grid of 800 x 100 with 8 columns and 1 row gives
    // cells of 100 x 100. Neither count may be 0.
    return QSizeF(b.width() / m_columns, b.height() / m_rows);
}

void ZVGiftGridSource::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *,
                                                              const ui::IndexPath &path) {
    if (path.item() >= 0 && path.item() < m_gifts.size() && m_chosen)
        m_chosen(m_gifts.at(path.item()));
}
