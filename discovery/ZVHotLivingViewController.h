/*
 * Declares a controller that implements a collection view's data source and flow-layout delegate
 * itself, so the grid asks it for sections, counts, cells and sizes and reports taps to it.
 * Separate entry points start a reload, fetch a further page and refresh the view with an optional
 * error. The view model, the grid and the list screen are held as members for these methods to
 * share.
 */
#pragma once

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"
#include "platform/ui/lists/CollectionView.h"

#include <QPointer>

#include <optional>

class HotLivingViewModel;
class ZVListScreen;

// The hot list "热门": a two-column grid of live rooms fetched page by page, refreshed when it
// comes on screen at most once every five minutes. A tap opens the room.
class ZVHotLivingViewController : public ZVBaseViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    explicit ZVHotLivingViewController(QObject *parent = nullptr);

    HotLivingViewModel *viewModel();
    ui::CollectionView *collectionView() const { return m_collectionView; }
    ZVListScreen *listScreen() const { return m_list; }

    void startReloadData();
    void reloadData();
    void loadMoreData();
    void refreshViewWith(const std::optional<ZVError> &error);

    int numberOfSectionsInCollectionView(ui::CollectionView *) override;
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override;
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void initUI();

    HotLivingViewModel *m_viewModel = nullptr;
    // A guarded pointer, which turns null when the grid widget is destroyed, so collectionView()
    // can return null; the plain pointers beside it do not clear themselves.
    QPointer<ui::CollectionView> m_collectionView;
    ZVListScreen *m_list = nullptr;
};
