/*
 * Shows an anchor's page: a stretching header, up to three list sections and a navigation bar that
 * turns from clear to the header's backdrop while scrolling. Loading runs from the status view's
 * handler to reloadData, then to the view model, and back through refreshViewWith. m_item may be
 * the anchor the page was opened with until an answer replaces it, while the first and last
 * sections wait for that answer. m_navigationBar is set while this page styles the shared bar, and
 * gates the drawing of the backdrop. The more button reports the anchor's room.
 */
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVFollowButton.h"

#include "room/ZVLivingRoomHooks.h"

#include "app/GlobalAppService.h"
#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/router/ZVRouter.h"
#include "app/session/AnchorItem.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVLoadStatusView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "usercentre/AnchorFirstCell.h"
#include "usercentre/AnchorResources.h"
#include "usercentre/AnchorTableHeadView.h"
#include "usercentre/AnchorThirdCell.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/XXGameItem.h"

#include <algorithm>
#include <limits>

namespace {

const QString kFirstCell = QStringLiteral("AnchorFirstCell");
const QString kSecondCell = QStringLiteral("AnchorSecondCell");
const QString kThirdCell = QStringLiteral("AnchorThirdCell");
const QString kGameHeader = QStringLiteral("AnchorGameSectionHeader");
constexpr qreal kBarBottom = 64; // the status strip and the navigation bar
constexpr qreal kGameHeaderHeight = 37;
// The phone's "smallest positive height" for a section without a header.
constexpr qreal kNoHeader = std::numeric_limits<double>::min();

// "TA玩的游戏" over the games.
class AnchorGameSectionHeader : public ui::CollectionReusableView {
public:
    AnchorGameSectionHeader() {
        setBackgroundColor(QColor(237, 234, 229));
        auto *label = new ui::Label(QStringLiteral("TA玩的游戏"), this);
        label->setPixelFont(13);
        label->setTextColor(QColor(102, 102, 102));
        label->setGeometry(15, 10, 200, 20);
    }
};

} // namespace

const QString ZVAnchorViewController::kStoryboard = QStringLiteral("ZVAnchor");

// The order matters: a reason's position plus one is what reportWithReason sends, so moving an
// entry changes the meaning of the number. The list also supplies the sheet's buttons.
const QStringList &ZVAnchorViewController::reportReasons() {
    static const QStringList reasons{QStringLiteral("欺诈广告"), QStringLiteral("色情低俗"),
                                     QStringLiteral("游戏私服,外挂"), QStringLiteral("其他违规行为")};
    return reasons;
}

ZVAnchorViewController *ZVAnchorViewController::showAnchor(const std::shared_ptr<AnchorItem> &item,
                                                           ui::NavigationController *navigationController,
                                                           bool animated) {
    // An anchor without an id is refused here, even though makeViewModel could fall back to its
    // master_id.
    if (!item || !navigationController || item->id().isEmpty())
        return nullptr;
    // If an anchor page is already on top it is given the new anchor, so opening one anchor from
    // another does not pile up pages. A page whose view is not loaded needs just the item, as
    // viewDidLoad makes the model and starts loading.
    if (auto *top = qobject_cast<ZVAnchorViewController *>(navigationController->topViewController())) {
        top->setItem(item);
        if (top->isViewLoaded()) {
            top->makeViewModel();
            top->m_loadStatusView->triggerLoading();
        }
        return top;
    }
    auto *page = new ZVAnchorViewController;
    page->setItem(item);
    navigationController->pushViewController(page, animated);
    return page;
}

void ZVAnchorViewController::installRoomHooks(std::function<ui::NavigationController *()> currentStack) {
    ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
    hooks.showAnchorPage = [currentStack =
                                std::move(currentStack)](const std::shared_ptr<AnchorItem> &anchor) {
        // The stack is asked for on each call, not when the hooks are installed, so the page opens
        // on whichever stack is current. With no function or a null stack, showAnchor returns
        // without opening a page.
        showAnchor(anchor, currentStack ? currentStack() : nullptr, true);
    };
    hooks.isAnchorPage = [](const QObject *screen) {
        return qobject_cast<const ZVAnchorViewController *>(screen) != nullptr;
    };
    hooks.makeFollowButton = [] { return new ZVFollowButton; };
    hooks.bindFollowButton = [](QWidget *button, const std::shared_ptr<AnchorItem> &anchor) {
        if (auto *follow = qobject_cast<ZVFollowButton *>(button))
            follow->setAnchorItem(anchor);
    };
}

ZVAnchorViewController::ZVAnchorViewController(QObject *parent) : ZVBaseViewController(parent) {
    initAnchorResources();
    setHidesBottomBarWhenPushed(true);
}

ZVAnchorViewController::~ZVAnchorViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // Covers a page destroyed while it still styles the bar. After viewDidDisappear the pointer is
    // null and there is nothing left to undo.
    if (m_navigationBar) {
        m_navigationBar->setTransparent(false);
        m_navigationBar->setBackgroundImage({});
    }
}

void ZVAnchorViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(QColor(237, 234, 229));
    setView(root);
    m_tableView = new ui::ListView(QRectF(), root);
    m_tableView->setBackgroundColor(QColor(237, 234, 229));
    m_tableView->setAlwaysBounceVertical(true);
    root->onLayout = [this, root] {
        m_tableView->setFrame(root->bounds());
        m_loadStatusView->setFrame(root->bounds());
    };
    // Created after the table under the same parent, so it stacks above it. The layout callback
    // uses both views, so both must exist by the time the root is first laid out.
    m_loadStatusView = new ZVLoadStatusView(QRectF(), root);
}

void ZVAnchorViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The view may have no width before its first layout, so 375 serves as a starting width for
    // the header and footer.
    const qreal w = view()->width() > 0 ? view()->width() : 375;

    // The bar shows its title view whenever it lays out; the label inside it comes and goes.
    auto *titleView = new ui::View(QRectF(0, 0, 200, 24));
    m_titleLabel = new ui::Label(titleView);
    m_titleLabel->setPixelFont(16, true);
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setText(m_item ? m_item->nick_name() : QString());
    m_titleLabel->setGeometry(titleView->rect());
    m_titleLabel->hide();
    navigationItem()->setTitleView(titleView);

    QPointer<ZVAnchorViewController> self(this);
    navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::imageNamed(QStringLiteral("room_more_white")), [self] {
            if (self)
                self->shareClick();
        }));
    ui::NavigationBar::setRightFixedSpace(navigationItem(), ui::NavigationBar::kEdgeFixedSpace);

    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->registerClass<AnchorFirstCell>(kFirstCell);
    m_tableView->registerClass<AnchorSecondCell>(kSecondCell);
    m_tableView->registerClass<AnchorThirdCell>(kThirdCell);
    m_tableView->registerClassForSupplementaryView<AnchorGameSectionHeader>(ui::ElementKind::SectionHeader,
                                                                            kGameHeader);
    m_anchorHeaderView = new AnchorTableHeadView(QRectF(0, 0, w, AnchorTableHeadView::kHeight));
    m_tableView->setHeaderView(m_anchorHeaderView);
    m_tableView->setFooterView(new ui::View(QRectF(0, 0, w, 160)));
    m_anchorHeaderView->setItem(m_item);
    // A changed backdrop is redrawn behind the bar at once, without waiting for the next scroll.
    connect(m_anchorHeaderView, &AnchorTableHeadView::backdropChanged, this,
            &ZVAnchorViewController::placeBarBackdrop);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->hide();

    m_loadStatusView->setLoadHandler([self] {
        if (self)
            self->reloadData();
    });
    // The model must exist before loading is triggered, because reloadData uses m_viewModel
    // without a null check.
    makeViewModel();
    // Signing in or out, or a change to the user's details, loads the page again. The callback
    // captures a bare this, so the destructor's removeObserver is what keeps it from running on a
    // dead page.
    for (const QString &name : {UserViewModel::kNotification_DidLogin, UserViewModel::kNotification_DidLogout,
                                UserViewModel::kNotification_UserInfoDidUpdate})
        NotificationCenter::defaultCenter().addObserver(
            this, name, [this](const Notification &) { m_loadStatusView->triggerLoading(); });
    m_loadStatusView->triggerLoading();
}

void ZVAnchorViewController::makeViewModel() {
    delete m_viewModel; // its answers still under way are dropped with it
    // The anchor's own id comes first, then master_id, and an empty string when there is no item.
    const QString id = !m_item ? QString() : !m_item->id().isEmpty() ? m_item->id() : m_item->master_id();
    m_viewModel = new AnchorViewModel(id, this);
}

void ZVAnchorViewController::makeBarClear() {
    ui::NavigationController *nav = navigationController();
    if (!nav)
        return;
    ui::NavigationBar *bar = nav->navigationBar();
    bar->setTransparent(true);
    bar->setBackIndicatorImage(ui::imageNamed(QStringLiteral("nav_back_white")));
    bar->setBackIndicatorTransitionMaskImage(ui::imageNamed(QStringLiteral("nav_back_white")));
    // Remembering the bar comes before placeBarBackdrop, which returns at once while the pointer
    // is null.
    m_navigationBar = bar;
    placeBarBackdrop();
}

void ZVAnchorViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    makeBarClear();
}

void ZVAnchorViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    // Repeats the setup from viewWillAppear, so changes made to the shared bar during the
    // transition do not stay.
    makeBarClear();
}

void ZVAnchorViewController::viewDidDisappear(bool animated) {
    ZVBaseViewController::viewDidDisappear(animated);
    // The bar belongs to the navigation controller and serves the next screen too, so the
    // transparency, backdrop, alpha and back arrow set by this page are put back. Clearing the
    // pointer last stops later scroll or backdrop events from painting on it again.
    if (m_navigationBar) {
        m_navigationBar->setTransparent(false);
        m_navigationBar->setBackgroundImage({});
        m_navigationBar->setBackgroundImageAlpha(1);
        m_navigationBar->setBackIndicatorImage(ui::imageNamed(QStringLiteral("nav_back_black")));
        m_navigationBar->setBackIndicatorTransitionMaskImage(
            ui::imageNamed(QStringLiteral("nav_back_black")));
    }
    m_navigationBar = nullptr;
}

void ZVAnchorViewController::reloadData() {
    // Draws what is already known before asking the server: a page opened with an anchor shows its
    // header and second section at once, and the answer fills in the rest.
    refreshViewWith(std::nullopt);
    QPointer<ZVAnchorViewController> self(this);
    m_viewModel->loadDataWith([self](const std::optional<ZVError> &error) {
        if (self)
            self->refreshViewWith(error);
    });
}

void ZVAnchorViewController::refreshViewWith(const std::optional<ZVError> &error) {
    // An answered item replaces the one passed in, and later reloads keep it when they fail.
    if (m_viewModel && m_viewModel->item())
        m_item = m_viewModel->item();
    if (m_item) {
        m_loadStatusView->setStatusSuccess();
        m_tableView->show();
        m_tableView->reloadData();
        m_anchorHeaderView->setItem(m_item);
        m_titleLabel->setText(m_item->nick_name());
        // With an anchor on screen an error is a passing tip, and the content stays. Without one,
        // the error takes over the status view instead.
        if (error)
            TipManager::showError(ZVHTTPAPIManager::messageForUser(*error));
        return;
    }
    m_tableView->hide();
    if (error)
        m_loadStatusView->setStatusFail();
    else if (m_loadStatusView->status() != ZVLoadStatusLoading)
        m_loadStatusView->setStatusEmpty();
}

int ZVAnchorViewController::listViewNumberOfRowsInSection(ui::ListView *, int section) {
    // Section 0 needs room details and section 2 the play list, both taken from the server's
    // answer. Section 1 counts on m_item, so it can appear before the answer does.
    const std::shared_ptr<AnchorItem> answered = m_viewModel ? m_viewModel->item() : nullptr;
    switch (section) {
    case 0:
        return answered && !answered->room_detail().isEmpty() ? 1 : 0;
    case 1:
        return m_item ? 1 : 0;
    case 2:
        return answered ? int(answered->playlist().size()) : 0;
    }
    return 0;
}

ui::CollectionViewCell *ZVAnchorViewController::listViewCellForRowAtIndexPath(ui::ListView *list,
                                                                              const ui::IndexPath &path) {
    if (path.section == 0) {
        auto *cell =
            static_cast<AnchorFirstCell *>(list->dequeueReusableCellWithIdentifier(kFirstCell, path));
        cell->setItem(m_item);
        return cell;
    }
    if (path.section == 1) {
        auto *cell =
            static_cast<AnchorSecondCell *>(list->dequeueReusableCellWithIdentifier(kSecondCell, path));
        cell->setItem(m_item);
        return cell;
    }
    auto *cell = static_cast<AnchorThirdCell *>(list->dequeueReusableCellWithIdentifier(kThirdCell, path));
    const auto answered = m_viewModel ? m_viewModel->item() : nullptr;
    const auto games = answered ? answered->playlist() : QList<std::shared_ptr<XXGameItem>>();
    // The row is checked against the current play list, so a path from an older, longer list gives
    // the cell a null game.
    cell->setItem(path.row < games.size() ? games.at(path.row) : nullptr);
    return cell;
}

qreal ZVAnchorViewController::listViewHeightForHeaderInSection(ui::ListView *, int section) {
    return section == 2 ? kGameHeaderHeight : kNoHeader;
}

ui::CollectionReusableView *ZVAnchorViewController::listViewViewForHeaderInSection(ui::ListView *list,
                                                                                   int section) {
    if (section != 2)
        return nullptr;
    return list->dequeueReusableHeaderFooterView(ui::ElementKind::SectionHeader, kGameHeader, section);
}

void ZVAnchorViewController::listViewDidSelectRowAtIndexPath(ui::ListView *list, const ui::IndexPath &path) {
    list->deselectItemAtIndexPath(path, true);
    // Only game rows lead anywhere; the other sections are just deselected.
    if (path.section != 2)
        return;
    const auto answered = m_viewModel ? m_viewModel->item() : nullptr;
    if (answered && path.row < answered->playlist().size())
        ZVRouter::routeWithItem(*answered->playlist().at(path.row));
}

void ZVAnchorViewController::scrollViewDidScroll(ui::ScrollView *) {
    const qreal y = m_tableView->contentOffset().y();
    // A negative offset means the list is pulled down past its top, the one case where the header
    // is told to adjust itself.
    if (y < 0)
        m_anchorHeaderView->updateUIWithOffset(y);
    ui::Label *nick = m_anchorHeaderView->nickNameLabel();
    QWidget *top = view()->window();
    // The bar's title sits in the middle of the bar below the status strip.
    const qreal tY =
        m_titleLabel && m_titleLabel->window() == top && m_titleLabel->parentWidget()->isVisibleTo(top)
            ? m_titleLabel->mapTo(top, QPoint(0, 0)).y()
            : 20 + (ui::NavigationBar::kHeight - (m_titleLabel ? m_titleLabel->height() : 20)) / 2;
    const qreal nickTop = nick->y();
    // The nickname's top in window coordinates. With nickTop 150, the table at the window's top
    // and the title at 30, an offset of 120 gives 30 and the nickname stays; at 121 it gives 29,
    // so the title takes over. One of the two is visible at a time.
    const qreal nY = nickTop - y + m_tableView->mapTo(top, QPoint(0, 0)).y();
    const bool showTitle = tY > nY;
    if (m_titleLabel)
        m_titleLabel->setVisible(showTitle);
    nick->setVisible(!showTitle);
    placeBarBackdrop();
}

// The header's backdrop behind the bar, faded in as the header leaves, lined up with the header.
void ZVAnchorViewController::placeBarBackdrop() {
    if (!m_navigationBar || !m_anchorHeaderView || !m_tableView)
        return;
    const qreal y = m_tableView->contentOffset().y();
    const qreal titleTop =
        20 + (ui::NavigationBar::kHeight - (m_titleLabel ? m_titleLabel->height() : 20)) / 2;
    // The offset at which the nickname reaches the title's place, and so where the fade starts,
    // given a table at the window's top.
    const qreal d = m_anchorHeaderView->nickNameLabel()->y() - titleTop;
    const qreal span = AnchorTableHeadView::kHeight - d - kBarBottom;
    // The fade ends when the header's bottom meets the bar's bottom. For a header 264 high and d =
    // 100, span is 264 - 100 - 64 = 100, so offset 150 gives 0.5 and 200 gives 1. A span of zero
    // or less would break the division, so the backdrop then switches on at d.
    const qreal alpha = span > 0 ? (y - d) / span : (y >= d ? 1 : 0);
    m_navigationBar->setBackgroundImageAlpha(std::clamp<qreal>(alpha, 0, 1));
    const QPixmap backdrop = m_anchorHeaderView->backdrop();
    if (backdrop.isNull()) {
        m_navigationBar->setBackgroundImage({});
        return;
    }
    // The alpha set above is already 0 here, so cutting out a new slice would be wasted work on
    // each scroll step.
    if (alpha < 0)
        return; // not shown yet
    // The slice of the backdrop that lies under the bar now; once the header has gone, the last one.
    const qreal scale = backdrop.height() / AnchorTableHeadView::kHeight;
    // The clamp keeps a 64-point slice inside the header. With a header 264 high and a backdrop of
    // 528 pixels, scale is 2, and offset 50 copies 128 pixel rows starting at row 100.
    const qreal top = std::clamp<qreal>(y, 0, AnchorTableHeadView::kHeight - kBarBottom);
    m_navigationBar->setBackgroundImage(
        backdrop.copy(QRectF(0, top * scale, backdrop.width(), kBarBottom * scale).toRect()));
}

void ZVAnchorViewController::showReportSheet(QObject *context, std::function<void(int reason)> report) {
    auto *sheet = new ui::ActionSheet(QStringLiteral("请选择举报类型"), QStringLiteral("取消"), QString(),
                                      reportReasons());
    sheet->setStyle(ui::ActionSheet::Style::BlackTranslucent);
    QPointer<QObject> owner(context);
    sheet->setClickedHandler([owner, sheet, report](int index) {
        // Button indexes count the cancel button, but report expects a position in reportReasons.
        // If cancel is button 0, button 2 is reason 1; if cancel comes last, the index is already
        // right. The QPointer drops the choice when the context object has gone.
        if (owner && index != sheet->cancelButtonIndex())
            report(index - (sheet->cancelButtonIndex() == 0 ? 1 : 0));
    });
    sheet->show();
}

void ZVAnchorViewController::shareClick() {
    // Capturing a bare this works because the page is also the context, and the sheet checks that
    // it is alive before calling report.
    showReportSheet(this, [this](int reason) { reportWithReason(reason); });
}

void ZVAnchorViewController::reportWithReason(int index) {
    const auto answered = m_viewModel ? m_viewModel->item() : nullptr;
    const QString roomId = answered ? answered->room_id() : QString();
    // A report without a room names nothing.
    if (index < 0 || index >= reportReasons().size() || roomId.isEmpty())
        return;
    // Reasons are sent counting from one: the first entry, index 0, goes out as 1 and the fourth
    // as 4.
    GlobalAppService::manager().illegalReportWithTargetType(1, roomId, index + 1);
}
