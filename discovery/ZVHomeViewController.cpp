/*
 * Builds the home page as one collection view over the sections held by the view model. The first
 * appearance creates the list, whose loading state asks for the page; the answer comes back
 * through refreshViewWith, which hands it to the list screen. The data source and layout methods
 * then read the model's items by section index, and the section's style picks the cell class, the
 * item count and the insets. Taps on cells and on "more" buttons go to the router with the record
 * or section they stand for. No copy of the items is kept here, so an index is checked against the
 * current ones.
 */
#include "discovery/ZVHomeViewController.h"

#include "app/AppResources.h"
#include "app/TipManager.h"
#include "app/router/ZVRouter.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/util/AfterFirstFrame.h"
#include "app/util/UIView+Util.h"
#include "discovery/AdBannerCollectionCell.h"
#include "discovery/AdHotcolonmCollectionCell.h"
#include "discovery/AdLongCollectionCell.h"
#include "discovery/AdShortCollectionCell.h"
#include "discovery/HomeHotSectionHeadView.h"
#include "discovery/HomeViewModel.h"
#include "discovery/HotBigStyleCollectionCell.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/ScreenWidth.h"
#include "discovery/SearchViewController.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"

#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace {
bool g_hintShown = false; // once per process

const QString kPlainCell = QStringLiteral("UICollectionViewCell");
const QString kHeader = QStringLiteral("HomeHotSectionHeadView");

// Registration, dequeuing and the hasRecords test all go through this mapping, which is what makes
// the casts in the cell method valid. A style not listed gets the plain cell and draws nothing. A
// new style needs a case here, a registered class in initList and a branch where cells are filled.
QString cellIdentifier(qint64 style) {
    switch (style) {
    case IdsCategoryItem::StyleBanner:
        return QStringLiteral("AdBannerCollectionCell");
    case IdsCategoryItem::StyleHotColumns:
        return QStringLiteral("AdHotcolonmCollectionCell");
    case IdsCategoryItem::StyleBigRoom:
        return QStringLiteral("HotBigStyleCollectionCell");
    case IdsCategoryItem::StyleSmallRoom:
        return QStringLiteral("HotSmallStyleCollectionCell");
    case IdsCategoryItem::StyleLongAd:
        return QStringLiteral("AdLongCollectionCell");
    case IdsCategoryItem::StyleShortAd:
        return QStringLiteral("AdShortCollectionCell");
    default:
        return kPlainCell;
    }
}
} // namespace

ZVHomeViewController::ZVHomeViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("首页"));
}

bool ZVHomeViewController::hintShown() {
    return g_hintShown;
}

void ZVHomeViewController::resetHintForTesting() {
    g_hintShown = false;
}

// Created on first use and owned by the controller, so callers get a model even before the list is
// built.
HomeViewModel *ZVHomeViewController::viewModel() {
    if (!m_viewModel)
        m_viewModel = new HomeViewModel(this);
    return m_viewModel;
}

void ZVHomeViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    initUI();
}

void ZVHomeViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // Runs on each appearance, ahead of the early return, so the bar is also shown again on coming
    // back from a screen that hid it.
    if (ui::NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    // The list is built once; a later appearance neither rebuilds it nor asks for the page again.
    if (m_collectionView)
        return;
    // At launch this is the first screen: its bars go out in the window's first frame, and the
    // list (the loading state, the home page request, the pictures of a cached page) is built
    // just after that frame, not on the way to it. A window already on screen gets it at once.
    QWidget *window = view()->window();
    const QWindow *handle = window->windowHandle();
    // A window without a native handle has no exposure to wait for, so it is treated like one
    // already on screen and gets its list at once.
    if (!handle || handle->isExposed()) {
        initList();
        return;
    }
    // A second appearance before the first frame must not queue another build.
    if (m_listAwaitsFirstFrame)
        return;
    m_listAwaitsFirstFrame = true;
    QPointer<ZVHomeViewController> self(this);
    // The controller may be gone by the time the frame is out, hence the guarded pointer. The list
    // may also exist already: if the screen appears again once the window is exposed, that call
    // builds it directly, and building here too would put a second list over the first.
    afterFirstFrame(window, [self] {
        if (self && !self->m_collectionView)
            self->initList();
    });
}

void ZVHomeViewController::initUI() {
    initAppResources();
    initNavigationItems();
}

// The order matters: cell classes are registered before the data source can ask for them, and
// hasRecords and the refresh action are in place before the loading state is triggered, since that
// starts the request whose answer depends on them.
void ZVHomeViewController::initList() {
    QWidget *root = view();
    auto *layout = new ui::FlowLayout;
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    m_collectionView = ZVListScreen::makeCollectionView(root, layout);
    m_collectionView->registerClass<ui::CollectionViewCell>(kPlainCell);
    m_collectionView->registerClass<AdBannerCollectionCell>(cellIdentifier(IdsCategoryItem::StyleBanner));
    m_collectionView->registerClass<AdHotcolonmCollectionCell>(
        cellIdentifier(IdsCategoryItem::StyleHotColumns));
    m_collectionView->registerClass<AdShortCollectionCell>(cellIdentifier(IdsCategoryItem::StyleShortAd));
    m_collectionView->registerClass<AdLongCollectionCell>(cellIdentifier(IdsCategoryItem::StyleLongAd));
    m_collectionView->registerClass<HotBigStyleCollectionCell>(cellIdentifier(IdsCategoryItem::StyleBigRoom));
    m_collectionView->registerClass<HotSmallStyleCollectionCell>(
        cellIdentifier(IdsCategoryItem::StyleSmallRoom));
    m_collectionView->registerClassForSupplementaryView<HomeHotSectionHeadView>(
        ui::ElementKind::SectionHeader, kHeader);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);

    m_list = new ZVListScreen(this, root, m_collectionView, ZVListScreen::Options::wholeSections(),
                              [this] { loadMoreData(); });
    // Sections whose fields all came back empty draw nothing: a reply of only those shows the
    // empty (or failed) state, not a blank list.
    m_list->hasRecords = [this] {
        // One section with a drawable style and at least one entry is enough. For example, a reply
        // with an unknown style holding 3 entries and a banner holding none counts as no records,
        // although the banner would still report one item.
        const auto &items = viewModel()->items();
        return std::any_of(items.begin(), items.end(), [](const std::shared_ptr<IdsCategoryItem> &section) {
            return section && cellIdentifier(section->styleValue()) != kPlainCell &&
                   !section->data().isEmpty();
        });
    };
    // The header pulls reloadData, the overlay loadMoreData: both ask for the home page.
    m_list->header()->setRefreshingAction(zv_weakAction(this, [this] { reloadData(); }));
    m_collectionView->show();
    m_list->statusView()->triggerLoading();
}

// The order is part of the contract: initNavigationItems takes index 0 as the title logo and index
// 1 as the search button.
QStringList ZVHomeViewController::navigationImageNames() {
    return {QStringLiteral("Home_logo"), QStringLiteral("search_search")};
}

void ZVHomeViewController::initNavigationItems() {
    const QStringList images = navigationImageNames();
    auto *logo = new ui::ImageView(ui::imageNamed(images.at(0)));
    logo->setContentMode(ui::ContentMode::Center);
    logo->sizeToFit();
    navigationItem()->setTitleView(logo);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::imageNamed(images.at(1)), zv_weakAction(this, [this] { toSearchView(); })));
}

// There is no paging here: each call asks for the home page as a whole, which is why reloadData
// can simply forward to it. An answer that arrives after the controller is destroyed is dropped.
void ZVHomeViewController::loadMoreData() {
    QPointer<ZVHomeViewController> self(this);
    viewModel()->getHomePage([self](const std::optional<ZVError> &error) {
        if (self)
            self->refreshViewWith(error);
    });
}

void ZVHomeViewController::reloadData() {
    loadMoreData();
}

void ZVHomeViewController::refreshViewWith(const std::optional<ZVError> &error) {
    // The load methods are public and can be called before the list is built; an answer that comes
    // that early has nothing to refresh.
    if (!m_list)
        return;
    m_list->refreshViewWith(error);
    // The test looks at the items, not at the error, so an answer without sections leaves the hint
    // for a later one.
    if (viewModel()->items().isEmpty() || g_hintShown)
        return;
    g_hintShown = true;
    // The hot-columns cell is not known until the collection view asks for it, so it is looked up
    // when the delay ends, not now. If no such cell has been made by then, or it was destroyed,
    // nothing moves, and the hint still counts as shown.
    DelayedCalls::after(this, kHintDelay, [this] {
        if (m_horizontalScrollCell)
            m_horizontalScrollCell->startAnimation();
    });
}

void ZVHomeViewController::moreBtnClick(ui::Button *button) {
    // The header stored a shared pointer to its section on the button, so the section stays valid
    // even if a refresh has replaced the model's items since. A button that carries none yields a
    // null pointer and the tap is ignored.
    const auto section = UIViewUtil::userInfo(button).value<std::shared_ptr<IdsCategoryItem>>();
    if (section)
        ZVRouter::routeWithItem(*section);
}

void ZVHomeViewController::moreButtonTapped() {
    // sender() is set only while a slot runs from a signal, so this must stay connected to the
    // button and not be called directly.
    moreBtnClick(qobject_cast<ui::Button *>(sender()));
}

void ZVHomeViewController::toSearchView() {
    if (ui::NavigationController *nav = navigationController())
        nav->pushViewController(new SearchViewController, true);
}

int ZVHomeViewController::numberOfSectionsInCollectionView(ui::CollectionView *) {
    return int(viewModel()->items().size());
}

int ZVHomeViewController::collectionViewNumberOfItemsInSection(ui::CollectionView *, int section) {
    const auto &items = viewModel()->items();
    if (section < 0 || section >= items.size())
        return 0;
    // A banner or hot-columns section is a single cell that receives the whole section, while the
    // other styles have one cell per entry. With 5 entries, a banner section reports 1 item and a
    // small-room section reports 5.
    const qint64 style = items[section]->styleValue();
    if (style == IdsCategoryItem::StyleBanner || style == IdsCategoryItem::StyleHotColumns)
        return 1;
    return int(items[section]->data().size());
}

ui::CollectionViewCell *
ZVHomeViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                           const ui::IndexPath &path) {
    const auto &items = viewModel()->items();
    // A cell has to be returned even for a path the model no longer holds, so a missing section
    // goes on as null instead of returning early. An entry past the section's data likewise stays
    // null and is passed to the cell as such.
    const std::shared_ptr<IdsCategoryItem> section =
        path.section < items.size() ? items[path.section] : std::shared_ptr<IdsCategoryItem>();
    const qint64 style = section ? section->styleValue() : 0;
    ui::CollectionViewCell *cell = cv->dequeueReusableCellWithReuseIdentifier(cellIdentifier(style), path);
    std::shared_ptr<IdsFeedItem> entry;
    if (section && path.item() < section->data().size())
        entry = section->data()[path.item()];
    switch (style) {
    case IdsCategoryItem::StyleBanner:
        static_cast<AdBannerCollectionCell *>(cell)->setModel(section);
        break;
    case IdsCategoryItem::StyleHotColumns:
        static_cast<AdHotcolonmCollectionCell *>(cell)->setModel(section);
        // Kept for the hint in refreshViewWith. The latest cell filled wins, and the guarded
        // pointer turns null when that cell is destroyed.
        m_horizontalScrollCell = static_cast<AdHotcolonmCollectionCell *>(cell);
        break;
    case IdsCategoryItem::StyleBigRoom:
        static_cast<HotBigStyleCollectionCell *>(cell)->setModel(entry);
        break;
    case IdsCategoryItem::StyleSmallRoom:
        static_cast<HotSmallStyleCollectionCell *>(cell)->setItem(entry);
        break;
    case IdsCategoryItem::StyleLongAd:
        static_cast<AdLongCollectionCell *>(cell)->setModel(entry);
        static_cast<AdLongCollectionCell *>(cell)->updateConstraintsIfNeeded();
        break;
    case IdsCategoryItem::StyleShortAd:
        static_cast<AdShortCollectionCell *>(cell)->setModel(entry);
        break;
    default:
        break;
    }
    return cell;
}

ui::CollectionReusableView *ZVHomeViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView *cv, ui::ElementKind kind, const ui::IndexPath &path) {
    auto *head = static_cast<HomeHotSectionHeadView *>(
        cv->dequeueReusableSupplementaryViewOfKind(kind, kHeader, path));
    const auto &items = viewModel()->items();
    if (path.section < items.size()) {
        // Heads are reused, so title and section are both replaced on each pass; otherwise the
        // button would open the section the head showed before.
        head->setItem(*items[path.section]);
        UIViewUtil::setUserInfo(head->moreBtn(), QVariant::fromValue(items[path.section]));
    }
    // A reused head comes through here again, and without the unique flag one tap would route
    // several times. The flag works only with a member function as the slot, not with a lambda,
    // which is why moreButtonTapped exists.
    connect(head->moreBtn(), &ui::Button::touchUpInside, this, &ZVHomeViewController::moreButtonTapped,
            Qt::UniqueConnection);
    return head;
}

void ZVHomeViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                                  const ui::IndexPath &path) {
    cv->deselectItemAtIndexPath(path, true);
    const auto &items = viewModel()->items();
    if (path.section >= items.size())
        return;
    const auto &section = items[path.section];
    // A tap opens something only where a cell stands for one entry. Banner and hot-columns cells
    // hold a whole section, so selecting the cell itself does nothing here.
    switch (section->styleValue()) {
    case IdsCategoryItem::StyleBigRoom:
    case IdsCategoryItem::StyleSmallRoom:
    case IdsCategoryItem::StyleLongAd:
    case IdsCategoryItem::StyleShortAd:
        if (path.item() < section->data().size() && section->data()[path.item()])
            ZVRouter::routeWithItem(*section->data()[path.item()]);
        break;
    default:
        break;
    }
}

std::optional<QSizeF> ZVHomeViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView *, ui::CollectionViewLayout *, const ui::IndexPath &path) {
    const auto &items = viewModel()->items();
    if (path.section >= items.size())
        return QSizeF(0, 0);
    return items[path.section]->itemSizeAccordingStyle(mainScreenWidth());
}

std::optional<QMarginsF>
ZVHomeViewController::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView *,
                                                                 ui::CollectionViewLayout *, int section) {
    const auto &items = viewModel()->items();
    // The first section lies flush on all sides whatever its style. Later ones get 10 at the
    // bottom and 10 at each side, except hot columns, which run edge to edge: a small-room section
    // at index 2 gets (10, 0, 10, 10), hot columns there (0, 0, 0, 10).
    if (section == 0 || section >= items.size())
        return QMarginsF();
    const qreal side = items[section]->styleValue() == IdsCategoryItem::StyleHotColumns ? 0 : 10;
    return QMarginsF(side, 0, side, 10);
}

std::optional<QSizeF> ZVHomeViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView *, ui::CollectionViewLayout *, int section) {
    const auto &items = viewModel()->items();
    // Only a null title drops the header. A title that is empty but not null still gets the 45
    // high header, with its "more" button.
    if (section >= items.size() || items[section]->title().isNull())
        return QSizeF(0, 0);
    return QSizeF(mainScreenWidth(), 45);
}
