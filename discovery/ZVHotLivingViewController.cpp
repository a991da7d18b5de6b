/*
 * Shows popular rooms in a single-section, paged grid. Loading the view builds the list without
 * asking for data; the request starts from viewDidAppear, through a throttle that may turn it
 * down. The list screen runs both the reload and the next page against the view model, then uses
 * the two callbacks set here to learn whether there are rows and whether more can follow. Cells,
 * taps and counts read the model directly.
 */
#include "discovery/ZVHotLivingViewController.h"

#include "app/router/ZVRouter.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "platform/ui/lists/FlowLayout.h"

namespace {
const QString kRoomCell = QStringLiteral("HotSmallStyleCollectionCell");
} // namespace

ZVHotLivingViewController::ZVHotLivingViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("热门"));
}

HotLivingViewModel *ZVHotLivingViewController::viewModel() {
    // Made on first use and owned by the controller, so the list callbacks can call this at any
    // time.
    if (!m_viewModel)
        m_viewModel = new HotLivingViewModel(this);
    return m_viewModel;
}

void ZVHotLivingViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    initUI();
}

void ZVHotLivingViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    // Asked on each appearance, not just the first, so coming back to the tab can refresh the
    // rooms.
    startReloadData();
}

void ZVHotLivingViewController::initUI() {
    setTitle(QStringLiteral("热门"));
    QWidget *root = view();
    auto *layout = new ui::FlowLayout;
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    m_collectionView = ZVListScreen::makeCollectionView(root, layout);
    m_collectionView->registerClass<ui::CollectionViewCell>(QStringLiteral("UICollectionViewCell"));
    m_collectionView->registerClass<HotSmallStyleCollectionCell>(kRoomCell);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    ZVListScreen::Options options;
    options.paged = true;
    options.toastErrorWithRecords = false;
    options.reloadWhenEmpty = ZVListScreen::EmptyReload::WithoutError;
    m_list = new ZVListScreen(
        this, root, m_collectionView, options, [this] { reloadData(); }, [this] { loadMoreData(); });
    // Both callbacks ask the model when they are called, so they follow its state after each page
    // without being set again.
    m_list->hasRecords = [this] { return viewModel()->rowCount() > 0; };
    m_list->hasMoreData = [this] { return viewModel()->isHaveMoreData(); };
}

void ZVHotLivingViewController::startReloadData() {
    // The throttle is static, so it is not tied to this controller's model. When it refuses,
    // nothing is requested, even if the list is still empty.
    if (!HotLivingViewModel::takeThrottledRefresh())
        return;
    // With rows on screen the list reloads in place and they stay visible; with none, the loading
    // overlay is shown and starts the load.
    if (viewModel()->rowCount() > 0)
        reloadData();
    else if (m_list && m_list->statusView())
        m_list->statusView()->triggerLoading();
}

void ZVHotLivingViewController::reloadData() {
    if (m_list)
        m_list->reloadData(*viewModel());
}

void ZVHotLivingViewController::loadMoreData() {
    if (m_list)
        m_list->loadMoreData(*viewModel());
}

void ZVHotLivingViewController::refreshViewWith(const std::optional<ZVError> &error) {
    if (m_list)
        m_list->refreshViewWith(error);
}

int ZVHotLivingViewController::numberOfSectionsInCollectionView(ui::CollectionView *) {
    // No rows means no section at all, so the section insets take no space under the empty state.
    return viewModel()->rowCount() > 0 ? 1 : 0;
}

int ZVHotLivingViewController::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return int(viewModel()->rowCount());
}

ui::CollectionViewCell *
ZVHotLivingViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                const ui::IndexPath &path) {
    auto *cell = static_cast<HotSmallStyleCollectionCell *>(
        cv->dequeueReusableCellWithReuseIdentifier(kRoomCell, path));
    // A row no longer held (the list was reset and its answer has not come) is shown empty.
    const auto &item = viewModel()->item();
    // With 20 rooms held, item 19 is the last to get one; item 20 is given null, which also clears
    // what a reused cell showed before.
    cell->setItem(item && path.item() < item->data().size() ? item->data()[path.item()] : nullptr);
    return cell;
}

void ZVHotLivingViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                                       const ui::IndexPath &path) {
    cv->deselectItemAtIndexPath(path, true);
    const auto &item = viewModel()->item();
    // The same bounds check as for cells, plus one for a null entry, because the router call
    // dereferences it.
    if (item && path.item() < item->data().size() && item->data()[path.item()])
        ZVRouter::routeWithItem(*item->data()[path.item()]);
}

std::optional<QSizeF> ZVHotLivingViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView *, ui::CollectionViewLayout *, const ui::IndexPath &) {
    // Rooms share one size whatever their content, so the path is not needed.
    return HotSmallStyleCollectionCell::cellSize();
}
