#pragma once

#include "app/ZVBaseViewController.h"
#include "discovery/HotActViewModel.h"
#include "platform/ui/lists/CollectionView.h"

#include <QPointer>

class ZVListScreen;

// The columns screen, root of the second tab ("栏目"): the server's column sections, each with an
// optional titled header whose "more" opens the whole event or game list, and its event or game cells.
class ZVHotActViewController : public ZVBaseViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    explicit ZVHotActViewController(QObject *parent = nullptr);

    HotActViewModel *viewModel();
    ui::CollectionView *collectionView() const { return m_collectionView; }

    void reloadData();
    // The header's "more": the event list for a section with events, else the game list.
    void moreBtnClick(const std::shared_ptr<ColumnCategoryItem> &section);

    int numberOfSectionsInCollectionView(ui::CollectionView *) override;
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int section) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    ui::CollectionReusableView *
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView *cv, ui::ElementKind kind,
                                                    const ui::IndexPath &path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override;
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &path) override;
    std::optional<QSizeF> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView *,
                                                                              ui::CollectionViewLayout *,
                                                                              int section) override;

protected:
    void viewDidLoad() override;

private:
    void moreButtonTapped();

    QPointer<HotActViewModel> m_viewModel;
    QPointer<ui::CollectionView> m_collectionView;
    QPointer<ZVListScreen> m_list;
};
