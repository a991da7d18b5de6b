/*
 * Shows system messages as a list with one section per message, each a card and, where the router
 * can open the message, a second row. Loading and pulling both end in reloadData(), which has the
 * view model fetch and then passes the outcome to refreshViewWith(), where either the list or a
 * status overlay is chosen. The list reads its content straight from the view model's items, so it
 * must be reloaded whenever they change. loadView() builds the list before viewDidLoad() creates
 * the view model.
 */
#include "usercentre/ZVSystemMsgViewController.h"

#include "app/router/ZVRouter.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshHeader.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/ui/views/View.h"
#include "usercentre/SystemMsgCell.h"

ZVSystemMsgViewController::ZVSystemMsgViewController(QObject *parent) : ZVBaseViewController(parent) {
    setObjectName(QStringLiteral("ZVSystemMsgViewController"));
    setTitle(QStringLiteral("系统消息"));
    setHidesBottomBarWhenPushed(true);
}

void ZVSystemMsgViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVInformation"),
                                             QStringLiteral("ZVSystemMsgViewController"),
                                             [] { return new ZVSystemMsgViewController; });
}

// Uses the same router check as the tap handler, so the second row appears just where a tap leads
// somewhere.
int ZVSystemMsgViewController::rowsForItem(const SystemMsgItem &item) {
    return ZVRouter::checkJumpItem(item) ? 2 : 1;
}

void ZVSystemMsgViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(QColor(240, 240, 240));
    m_tableView = new ui::ListView(QRectF(), root);
    m_tableView->registerClass<SystemMsgCell>(SystemMsgCell::identifier());
    m_tableView->registerClass<SystemMsgMoreCell>(SystemMsgMoreCell::identifier());
    m_tableView->registerClass<SuffixIndicatorCell>(SuffixIndicatorCell::identifier());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setAlwaysBounceVertical(true);
    // The list starts under the navigation bar.
    root->onLayout = [this, root] {
        const QRectF b = ui::bounds(root);
        ui::setFrame(m_tableView, QRectF(0, 64, b.width(), qMax<qreal>(0, b.height() - 64)));
    };
    setView(root);
}

void ZVSystemMsgViewController::viewDidLoad() {
    // The view model has to exist by now, because triggerLoading() below leads to reloadData(),
    // which uses it unchecked.
    m_viewModel = new SystemMsgViewModel(this);
    // The overlay sits on the screen's view, so it still shows while the list is hidden.
    QPointer<ZVSystemMsgViewController> self(this);
    KQLoadStatus::addLoadStatusViewWithLoadHandler(view(), [self] {
        if (self)
            self->reloadData();
    });
    ZVLoadStatusView *status = KQLoadStatus::statusView(view());
    status->setEmptyText(QStringLiteral("没有消息"));
    addRefreshHeader(m_tableView, this, [this] { reloadData(); });
    status->triggerLoading();
}

// The fetch may answer after the screen is gone, so the callback holds a guarded pointer and drops
// a late answer.
void ZVSystemMsgViewController::reloadData() {
    QPointer<ZVSystemMsgViewController> self(this);
    m_viewModel->reloadDataWith([self](const std::optional<ZVError> &error) {
        if (self)
            self->refreshViewWith(error);
    });
}

// What is in the view model decides first, the error second: items with an error still show the
// list, no items with an error show the failed state, and no items without an error show "没有消息".
// The refresh header is stopped before that choice, so every outcome ends the pull.
void ZVSystemMsgViewController::refreshViewWith(const std::optional<ZVError> &error) {
    if (ui::RefreshHeader *header = ui::refreshHeader(m_tableView))
        header->endRefreshing();
    ZVLoadStatusView *status = KQLoadStatus::statusView(view());
    if (!m_viewModel->items().isEmpty()) {
        // Messages kept from before a failed fetch stay, without a toast.
        status->setStatusSuccess();
        m_tableView->setHidden(false);
        m_tableView->reloadData(); // measured heights go with it
        return;
    }
    m_tableView->setHidden(true);
    if (error)
        status->setStatusFail();
    else
        status->setStatusEmpty();
}

// Gives null for a section outside the items. It needs the view model; until that exists the list
// is told there are 0 sections.
std::shared_ptr<SystemMsgItem> ZVSystemMsgViewController::itemAt(int section) const {
    return section >= 0 && section < m_viewModel->items().size() ? m_viewModel->items().at(section) : nullptr;
}

int ZVSystemMsgViewController::numberOfSectionsInListView(ui::ListView *) {
    return int(m_viewModel ? m_viewModel->items().size() : 0);
}

int ZVSystemMsgViewController::listViewNumberOfRowsInSection(ui::ListView *, int section) {
    const auto item = itemAt(section);
    return item ? rowsForItem(*item) : 0;
}

ui::CollectionViewCell *ZVSystemMsgViewController::listViewCellForRowAtIndexPath(ui::ListView *list,
                                                                                 const ui::IndexPath &path) {
    const auto item = itemAt(path.section);
    // Row 1 exists only where rowsForItem() gave 2, and it needs nothing from the message itself.
    if (path.row == 1)
        return list->dequeueReusableCellWithIdentifier(SuffixIndicatorCell::identifier(), path);
    const QString identifier =
        item && item->type() == 1 ? SystemMsgMoreCell::identifier() : SystemMsgCell::identifier();
    // The cast holds only while the cells registered under both identifiers are SystemMsgCell or
    // derive from it. A null item takes the plain cell.
    auto *cell = static_cast<SystemMsgCell *>(list->dequeueReusableCellWithIdentifier(identifier, path));
    cell->setItem(item);
    return cell;
}

std::optional<qreal> ZVSystemMsgViewController::listViewHeightForRowAtIndexPath(ui::ListView *,
                                                                                const ui::IndexPath &path) {
    if (path.row == 1)
        return SuffixIndicatorCell::kHeight;
    return std::nullopt; // the card measures itself, once per reload
}

void ZVSystemMsgViewController::listViewDidSelectRowAtIndexPath(ui::ListView *list,
                                                                const ui::IndexPath &path) {
    list->deselectItemAtIndexPath(path, true);
    // Only the section counts, so the card and the row under it open the same target. A message
    // the router does not accept is just deselected.
    const auto item = itemAt(path.section);
    if (item && ZVRouter::checkJumpItem(*item))
        ZVRouter::routeWithItem(*item);
}

void ZVSystemMsgViewController::listViewWillDisplayCell(ui::ListView *, ui::CollectionViewCell *cell,
                                                        const ui::IndexPath &) {
    // The picture is asked for when the cell is about to show, not when it is dequeued; the cast
    // lets the other cell kinds pass untouched.
    if (auto *more = qobject_cast<SystemMsgMoreCell *>(cell))
        more->loadImage();
}
