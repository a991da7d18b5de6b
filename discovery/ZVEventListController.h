#pragma once

#include "discovery/EventListViewModel.h"
#include "discovery/ZVPagedGridController.h"

// The hot events, one to a row, page by page ("热门赛事" unless titled before it shows).
class ZVEventListController : public ZVRecordGridController<EventListViewModel> {
    Q_OBJECT
public:
    explicit ZVEventListController(QObject *parent = nullptr);

    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;

protected:
    void viewDidLoad() override;
};
