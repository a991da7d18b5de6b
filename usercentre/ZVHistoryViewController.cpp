/*
 * Shows the watched rooms in a grid by connecting three parts: the view model holds the items,
 * this controller serves them to the collection view as data source and delegate, and the list
 * screen receives the outcome of each read. Loading the view builds all three. From then on each
 * appearance starts a read through reloadData, whose answer goes to the list screen's
 * refreshViewWith, while taps go from the grid to the room manager.
 */
#include "usercentre/ZVHistoryViewController.h"

#include "app/net/IdsFeedItem.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/BlurView.h"
#include "platform/ui/views/View.h"
#include "room/ZVDraggableManager.h"
#include "usercentre/HistoryViewModel.h"

namespace {
// The register and dequeue calls must use this same key, or the grid cannot find the cell class.
const QString kRoomCell = QStringLiteral("HotSmallStyleCollectionCell");
} // namespace

ZVHistoryViewController::ZVHistoryViewController(QObject *parent) : ZVBaseViewController(parent) {
    setObjectName(QStringLiteral("ZVHistoryViewController"));
    setTitle(QStringLiteral("观看历史"));
}

void ZVHistoryViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // Made before initUI, which installs this object as data source: the item count reads
    // m_viewModel without a null check.
    m_viewModel = new HistoryViewModel(this);
    initUI();
}

void ZVHistoryViewController::initUI() {
    QWidget *root = view();
    auto *layout = new ui::FlowLayout;
    layout->setItemSize(HotSmallStyleCollectionCell::cellSize());
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    m_collectionView = new ui::CollectionView(ui::bounds(root), layout, root);
    m_collectionView->setBackgroundColor(QColor(237, 234, 229));
    ui::setAutoresizingMask(m_collectionView, ui::FlexibleSize);
    m_collectionView->setShowsVerticalScrollIndicator(false);
    m_collectionView->setShowsHorizontalScrollIndicator(false);
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->registerClass<HotSmallStyleCollectionCell>(kRoomCell);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_collectionView->show();

    ZVListScreen::Options options;
    options.paged = false;
    options.toastErrorWithRecords = true;
    options.reloadWhenEmpty = ZVListScreen::EmptyReload::Never;
    options.hideListWhenEmpty = false;
    m_list = new ZVListScreen(this, root, m_collectionView, options, [this] { reloadData(); });
    // Asks the view model at call time instead of keeping a count, so the answer matches the
    // latest read.
    m_list->hasRecords = [this] { return !m_viewModel->items().isEmpty(); };
    m_list->statusView()->setEmptyText(kEmptyText);
}

void ZVHistoryViewController::setContentInset(const QMarginsF &inset) {
    // A host may set the inset before the view exists. Calling view() loads it, and viewDidLoad
    // then creates the grid used below.
    if (!m_collectionView)
        view();
    m_collectionView->setContentInset(inset);
    // With a top inset of 60 the offset becomes -60, so the first row starts 60 below the grid's
    // upper edge instead of under the host's bar.
    m_collectionView->setContentOffset(QPointF(0, -inset.top()));
}

void ZVHistoryViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    if (!m_list)
        return;
    // Read again every time. Over rooms already shown the read goes on quietly: it takes a few
    // milliseconds, and a loading overlay flashing over the grid at each appearance helps nobody.
    if (!m_viewModel->items().isEmpty())
        reloadData();
    else
        m_list->statusView()->triggerLoading();
}

void ZVHistoryViewController::reloadData() {
    // The callback holds a guarded pointer, so an answer arriving after the list screen is gone is
    // dropped.
    QPointer<ZVListScreen> list(m_list);
    m_viewModel->reloadDataWith([list](const std::optional<ZVError> &error) {
        if (list)
            list->refreshViewWith(error);
    });
}

void ZVHistoryViewController::refreshViewWith(const std::optional<ZVError> &error) {
    m_list->refreshViewWith(error);
}

int ZVHistoryViewController::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return int(m_viewModel->items().size());
}

ui::CollectionViewCell *
ZVHistoryViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                              const ui::IndexPath &path) {
    // The static cast holds because kRoomCell is registered with exactly this class.
    auto *cell = static_cast<HotSmallStyleCollectionCell *>(
        cv->dequeueReusableCellWithReuseIdentifier(kRoomCell, path));
    // Cells are reused, so whatever depends on the item has to be set on each pass through here.
    cell->setItem(m_viewModel->itemAt(path.item()));
    cell->effectView()->hide();
    return cell;
}

void ZVHistoryViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                                     const ui::IndexPath &path) {
    cv->deselectItemAtIndexPath(path, true);
    const std::shared_ptr<IdsFeedItem> item = m_viewModel->itemAt(path.item());
    // An item without a jump_id has no room to open, so the tap only clears the selection.
    if (item && !item->jump_id().isEmpty())
        ZVDraggableManager::manager().showWithRoomId(item->jump_id(), item->nick_name());
}
