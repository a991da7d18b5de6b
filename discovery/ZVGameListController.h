#pragma once

#include "discovery/GameListViewModel.h"
#include "discovery/ZVPagedGridController.h"

// The hot games, three to a row, page by page ("热门游戏" unless titled before it shows).
class ZVGameListController : public ZVRecordGridController<GameListViewModel> {
    Q_OBJECT
public:
    explicit ZVGameListController(QObject *parent = nullptr);

    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;

protected:
    void viewDidLoad() override;
};
