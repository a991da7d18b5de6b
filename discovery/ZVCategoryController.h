#pragma once

#include "discovery/CategoryViewModel.h"
#include "discovery/ZVPagedGridController.h"

// The live rooms of one category, two to a row, page by page. It sets no title of its own: the
// router gives it one.
class ZVCategoryController : public ZVRecordGridController<CategoryViewModel> {
    Q_OBJECT
public:
    explicit ZVCategoryController(const QString &categoryId, QObject *parent = nullptr);

    const QString &categoryId() const { return m_categoryId; }

    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    QString m_categoryId;
};
