#pragma once

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"
#include "discovery/AdHotcolonmCollectionCell.h"
#include "platform/ui/lists/CollectionView.h"

#include <QPointer>

#include <optional>

class HomeViewModel;
class ZVListScreen;
namespace ui {
class Button;
}

// The home screen "首页": the server's sections in one vertical list (banner, hot columns, wide and
// two-column rooms, wide and half-width ads), each section's header with its "more" button, and a
// pull to refresh. Every tap opens what the tapped record leads to.
class ZVHomeViewController : public ZVBaseViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    static constexpr double kHintDelay = 0.8; // seconds after the first answer with sections

    explicit ZVHomeViewController(QObject *parent = nullptr);

    HomeViewModel *viewModel();
    ui::CollectionView *collectionView() const { return m_collectionView; }
    ZVListScreen *listScreen() const { return m_list; }
    AdHotcolonmCollectionCell *horizontalScrollCell() const { return m_horizontalScrollCell; }

    void loadMoreData();
    void reloadData();
    void refreshViewWith(const std::optional<ZVError> &error);
    void moreBtnClick(ui::Button *button);
    void toSearchView();
    void searchBarItemClick() {}

    // The pictures of its navigation bar (the first screen's: drawn ahead at launch).
    static QStringList navigationImageNames();

    // The hot-column hint runs once per process.
    static bool hintShown();
    static void resetHintForTesting();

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
    std::optional<QMarginsF> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView *,
                                                                        ui::CollectionViewLayout *,
                                                                        int section) override;
    std::optional<QSizeF> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView *,
                                                                              ui::CollectionViewLayout *,
                                                                              int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initUI();
    void initNavigationItems();
    void initList();
    void moreButtonTapped();

    HomeViewModel *m_viewModel = nullptr;
    QPointer<ui::CollectionView> m_collectionView;
    QPointer<AdHotcolonmCollectionCell> m_horizontalScrollCell;
    ZVListScreen *m_list = nullptr;
    bool m_listAwaitsFirstFrame = false;
};
