#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QList>

#include <functional>
#include <memory>

class GiftModel;

// A grid of the gift panels: paged, with no spacing and no scroll indicators. The portrait
// panel's row of pages, each page's own grid and the landscape panel's row are made here.
ui::CollectionView *makeGiftGrid(Qt::Orientation scrolling, const QRectF &frame, QWidget *parent);

// Reloads a grid where it stands (the selection marks shown again on the page in view).
void reloadGiftGridInPlace(ui::CollectionView *grid);

// The gifts of one grid, one gift cell (a GiftPortraitCell, registered by the caller under
// `cellIdentifier`) for each, `columns` across and `rows` down the grid's bounds; a tap on a
// gift hands it to `chosen`. The landscape row shows 8 x 1, a portrait page 4 x 2.
class ZVGiftGridSource : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    using Gifts = QList<std::shared_ptr<GiftModel>>;
    using Chosen = std::function<void(const std::shared_ptr<GiftModel> &gift)>;

    ZVGiftGridSource(QString cellIdentifier, int columns, int rows, Chosen chosen);

    // Becomes the grid's data source and delegate.
    void attach(ui::CollectionView *grid);
    const Gifts &gifts() const { return m_gifts; }
    void setGifts(const Gifts &gifts) { m_gifts = gifts; }

    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *grid,
                                                                 const ui::IndexPath &path) override;
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *grid,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *, const ui::IndexPath &path) override;

private:
    QString m_cellIdentifier;
    int m_columns;
    int m_rows;
    Chosen m_chosen;
    Gifts m_gifts;
};
