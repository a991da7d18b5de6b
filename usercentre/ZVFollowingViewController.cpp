/*
 * Joins FollowingViewModel, which holds the followed anchors, to a ListView run by a ZVListScreen.
 * viewDidLoad makes the view model first, then the list, then the session observers, as each step
 * uses what the one before it made. A login, the page appearing and a pull start a load, while a
 * logout empties the records and redraws without asking the service. The row callbacks read the
 * view model by row index, and a selected row goes on to openAnchor.
 */
#include "usercentre/ZVFollowingViewController.h"

#include "app/push/PushHandler.h"
#include "app/session/AnchorItem.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshHeader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/View.h"
#include "room/ZVDraggableManager.h"
#include "usercentre/FollowingViewModel.h"
#include "usercentre/FriendfocusCell.h"
#include "usercentre/ZVAnchorViewController.h"

ZVFollowingViewController::ZVFollowingViewController(QObject *parent) : ZVBaseViewController(parent) {
    setObjectName(QStringLiteral("ZVFollowingViewController"));
}

ZVFollowingViewController::~ZVFollowingViewController() {
    // The observers capture a bare pointer to this controller, so they must not outlive it.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ZVFollowingViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // Has to exist before initUI: the data source methods and the hasRecords callback use it
    // without a null check.
    m_viewModel = new FollowingViewModel(this);
    initUI();
    registerNotifications();
}

void ZVFollowingViewController::initUI() {
    QWidget *root = view();
    m_tableView = new ui::ListView(ui::bounds(root), root);
    m_tableView->setBackgroundColor(QColor(237, 234, 229));
    ui::setAutoresizingMask(m_tableView, ui::FlexibleSize);
    m_tableView->setRowHeight(FriendfocusCell::kHeight);
    m_tableView->setAlwaysBounceVertical(true);
    m_tableView->setContentInset({0, kTopInset, 0, kBottomInset});
    // Goes with the top inset: at -60 the first row starts just below the inset, while at 0 it
    // would begin under the host's tab bar.
    m_tableView->setContentOffset(QPointF(0, -kTopInset));
    m_tableView->registerClass<FriendfocusCell>(FriendfocusCell::kIdentifier);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();

    ZVListScreen::Options options;
    options.paged = false;
    options.toastErrorWithRecords = true;
    options.reloadWhenEmpty = ZVListScreen::EmptyReload::Never;
    options.hideListWhenEmpty = true;
    m_list = new ZVListScreen(this, root, m_tableView, options, [this] { reloadData(); });
    // Counts at the moment of asking, so the answer is also right after a logout has cleared the
    // records.
    m_list->hasRecords = [this] { return m_viewModel->count() > 0; };
    m_list->statusView()->setEmptyText(kEmptyText);
    // The pull goes through pullToRefresh and not straight to reloadData, because only that path
    // resets the badge.
    m_list->header()->setRefreshingAction(zv_weakAction(this, [this] { pullToRefresh(); }));
}

void ZVFollowingViewController::registerNotifications() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, UserViewModel::kNotification_DidLogin, [this](const Notification &) {
        // The reload resets the list, so nothing asked for in the session before counts.
        m_list->statusView()->triggerLoading();
    });
    center.addObserver(this, UserViewModel::kNotification_DidLogout, [this](const Notification &) {
        // Cleared before the redraw, so the list finds no rows left from the old session. The
        // nullopt passed on means there is no error to show.
        m_viewModel->clearData();
        refreshViewWith(std::nullopt);
    });
}

void ZVFollowingViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // Without a login there are no followed anchors to fetch, and m_list is null until initUI has
    // run.
    if (!m_list || !UserViewModel::sharedInstance().isLogin())
        return;
    if (m_viewModel->count() > 0)
        reloadData(); // quietly, over the anchors shown
    else
        m_list->statusView()->triggerLoading();
}

void ZVFollowingViewController::pullToRefresh() {
    PushHandler::sharedHandler().resetRedBadge(ZVRedBadgeTypeBroadcast);
    reloadData();
}

void ZVFollowingViewController::reloadData() {
    m_list->reloadData(*m_viewModel);
}

void ZVFollowingViewController::loadMoreData() {
    m_list->loadMoreData(*m_viewModel);
}

void ZVFollowingViewController::refreshViewWith(const std::optional<ZVError> &error) {
    m_list->refreshViewWith(error);
}

int ZVFollowingViewController::listViewNumberOfRowsInSection(ui::ListView *, int) {
    return int(m_viewModel->count());
}

ui::CollectionViewCell *ZVFollowingViewController::listViewCellForRowAtIndexPath(ui::ListView *list,
                                                                                 const ui::IndexPath &path) {
    // The cast relies on initUI registering FriendfocusCell under this identifier. A second kind
    // of row would need an identifier of its own.
    auto *cell = static_cast<FriendfocusCell *>(
        list->dequeueReusableCellWithIdentifier(FriendfocusCell::kIdentifier, path));
    // The list asks within the counts of its last reload; a row emptied since shows nothing.
    cell->setItem(m_viewModel->itemAt(path.row));
    return cell;
}

// Gives the same constant that initUI sets as the list's row height, so the two agree as long as
// both read kHeight.
std::optional<qreal> ZVFollowingViewController::listViewHeightForRowAtIndexPath(ui::ListView *,
                                                                                const ui::IndexPath &) {
    return FriendfocusCell::kHeight;
}

void ZVFollowingViewController::listViewDidSelectRowAtIndexPath(ui::ListView *list,
                                                                const ui::IndexPath &path) {
    // Deselected before leaving, so the row isn't still highlighted when the user comes back.
    list->deselectItemAtIndexPath(path, true);
    openAnchor(m_viewModel->itemAt(path.row), navigationController());
}

void ZVFollowingViewController::openAnchor(const std::shared_ptr<AnchorItem> &anchor,
                                           ui::NavigationController *stack) {
    // A row whose record has gone since the last reload ends here, and the tap does nothing.
    if (!anchor)
        return;
    if (anchor->isLiving()) {
        if (!anchor->room_id().isEmpty())
            ZVDraggableManager::manager().showWithRoomId(anchor->room_id(), anchor->nick_name());
        // Also reached by a live anchor without a room id: such a row opens nothing, and doesn't
        // fall back to the anchor's page.
        return;
    }
    ZVAnchorViewController::showAnchor(anchor, stack, true);
}
