/*
 * Wires a collection view, its flow layout and a list screen together for subclasses that supply
 * the page model and the records. buildGrid comes first; until it has run, reloadData and
 * loadMoreData do nothing. Each load hands the model the same kind of completion, which lets the
 * subclass react through answered and then refreshes the list screen.
 */
#include "discovery/ZVPagedGridController.h"

#include "app/router/ZVRouter.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshFooter.h"
#include "platform/ui/lists/FlowLayout.h"

ZVPagedGridController::ZVPagedGridController(QObject *parent) : ZVBaseViewController(parent) {}

void ZVPagedGridController::buildGrid(const Grid &grid) {
    m_grid = grid;
    QWidget *root = view();
    auto *layout = new ui::FlowLayout;
    layout->setItemSize(grid.itemSize);
    layout->setSectionInset(grid.inset);
    layout->setMinimumLineSpacing(grid.lineSpacing);
    layout->setMinimumInteritemSpacing(grid.itemSpacing);
    // A size with either side zero or less counts as empty, so a header needs both a width and a
    // height.
    if (!grid.headerSize.isEmpty())
        layout->setHeaderReferenceSize(grid.headerSize);
    m_collectionView = ZVListScreen::makeCollectionView(root, layout);
    m_collectionView->registerClass<ui::CollectionViewCell>(QStringLiteral("UICollectionViewCell"));
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    ZVListScreen::Options options;
    options.paged = true;
    options.toastErrorWithRecords = true;
    options.reloadWhenEmpty =
        grid.reloadsWhenEmpty ? ZVListScreen::EmptyReload::Always : ZVListScreen::EmptyReload::Never;
    m_list = new ZVListScreen(
        this, root, m_collectionView, options, [this] { reloadData(); }, [this] { loadMoreData(); });
    // Both questions are wired before triggerLoading, which starts the first load, so the subclass
    // must have its page model in place before calling buildGrid.
    m_list->hasRecords = [this] { return recordCount() > 0; };
    m_list->hasMoreData = [this] { return pageModel().isHaveMoreData(); };
    if (ZVLoadStatusView *overlay = m_list->statusView())
        overlay->triggerLoading();
}

void ZVPagedGridController::reloadData() {
    if (!m_list)
        return;
    if (m_grid.clearsNoMoreDataOnReload && m_list->footer())
        m_list->footer()->resetNoMoreData();
    pageModel().reloadDataWith(completion());
}

void ZVPagedGridController::loadMoreData() {
    if (m_list)
        pageModel().loadMoreDataWith(completion());
}

ZVPageViewModel::Completion ZVPagedGridController::completion() {
    // An answer can come after the screen is gone; the guarded pointer then turns it into nothing.
    QPointer<ZVPagedGridController> self(this);
    return [self](const std::optional<ZVError> &error) {
        if (!self || !self->m_list)
            return;
        self->answered(error);
        self->m_list->refreshViewWith(error);
    };
}

int ZVPagedGridController::numberOfSectionsInCollectionView(ui::CollectionView *) {
    // The conditional binds last: there is no section only when the flag is set and nothing is
    // held, otherwise one.
    return m_grid.sectionOnlyWithRecords && recordCount() == 0 ? 0 : 1;
}

int ZVPagedGridController::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return int(recordCount());
}

void ZVPagedGridController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                                   const ui::IndexPath &path) {
    cv->deselectItemAtIndexPath(path, true);
    // A row no longer held (a reload under way) opens nothing.
    if (const auto record = recordAt(path.item()))
        ZVRouter::routeWithItem(*record);
}

std::optional<QSizeF> ZVPagedGridController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView *, ui::CollectionViewLayout *, const ui::IndexPath &) {
    return m_grid.itemSize;
}
