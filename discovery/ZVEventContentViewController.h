#pragma once

#include "discovery/EventContentViewModel.h"
#include "discovery/ZVPagedGridController.h"

// The live rooms of one event, two to a row, page by page; titled by the router, else "赛事分类".
class ZVEventContentViewController : public ZVRecordGridController<EventContentViewModel> {
    Q_OBJECT
public:
    explicit ZVEventContentViewController(const QString &eventId, QObject *parent = nullptr);

    const QString &eventId() const { return m_eventId; }

    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    QString m_eventId;
};
