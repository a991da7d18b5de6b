/*
 * Runs a room or anchor search from a field on the navigation bar and shows the page of hits in
 * one collection view. startSearch drops the old view model, makes a new one and calls reloadData;
 * the reply comes back through completionFor to refreshViewWith, which redraws the list and sets
 * the status overlay. The data source and layout methods read m_isMaster and m_viewModel on each
 * call, so the flag has to match the kind of hits held. viewDidLoad must run before a search,
 * since it creates the views and m_list that startSearch uses.
 */
#include "discovery/SearchViewController.h"

#include "app/router/ZVRouter.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/ScreenWidth.h"
#include "discovery/SearchCollectionViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/TextFieldLine.h"

#include <QGraphicsDropShadowEffect>
#include <QLineEdit>

#include <utility>

namespace {
const QString kRoomCell = QStringLiteral("HotSmallStyleCollectionCell");
const QString kAnchorCell = QString::fromLatin1(SearchCollectionViewCell::kReuseIdentifier);
const QColor kListColour(237, 234, 229);
// The tab strip spans y 64 to 104 and the list starts at 104, so changing either value moves the
// list as well.
constexpr qreal kTabTop = 64, kTabHeight = 40, kHintWidth = 110;
} // namespace

SearchViewController::SearchViewController(QObject *parent) : ZVBaseViewController(parent) {}

void SearchViewController::viewDidLoad() {
    const qreal W = mainScreenWidth();
    const qreal H = ui::Screen::mainScreen().bounds().height();
    const qreal N = ui::NavigationBar::kHeight;
    QWidget *root = view();
    if (auto *v = qobject_cast<ui::View *>(root))
        v->setBackgroundColor(kListColour);

    // The three bar views get no parent here; viewWillAppear puts them on the bar. Their widths
    // fit together: with W = 320 the backdrop runs from 40 to 310, the field from 58 to 261 and
    // the magnifier from 261 to 310, flush with the backdrop's right end.
    m_searchBackView = new ui::View(QRectF(40, (N - 34) * 0.5, W - 40 - 10, 34));
    m_searchBackView->setBackgroundColor(kListColour);
    m_searchBackView->setCornerRadius(17);
    m_searchTextField = new QLineEdit;
    m_searchTextField->setPlaceholderText(QStringLiteral("请输入关键字搜索"));
    m_searchTextField->setClearButtonEnabled(true);
    m_searchTextField->setFrame(false);
    m_searchTextField->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    QPalette palette = m_searchTextField->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(153, 153, 153));
    m_searchTextField->setPalette(palette);
    ui::setFrame(m_searchTextField, QRectF(58, (N - 34) * 0.5, W - 58 - 49 - 10, 34));
    ui::setReturnKeyType(m_searchTextField, ui::ReturnKeyType::Search);
    // Typed Chinese sits where the placeholder does, not a few points above it.
    ui::keepTextLineCentred(m_searchTextField);
    connect(m_searchTextField, &QLineEdit::returnPressed, this, &SearchViewController::searchAction);
    m_searchBtn = new ui::Button;
    m_searchBtn->setImage(ui::imageNamed(QStringLiteral("search_search")));
    const QRectF field = ui::frame(m_searchTextField);
    ui::setFrame(m_searchBtn, QRectF(field.right(), field.y(), 49, 34));
    connect(m_searchBtn, &ui::Button::touchUpInside, this, &SearchViewController::searchAction);

    auto *tabs = new ui::View(QRectF(0, kTabTop, W, kTabHeight), root);
    tabs->setBackgroundColor(Qt::white);
    auto *shadow = new QGraphicsDropShadowEffect(tabs);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(128, 128, 128, 204));
    shadow->setBlurRadius(3);
    tabs->setGraphicsEffect(shadow);
    m_roomTab = new ui::Button(tabs);
    m_roomTab->setTitle(QStringLiteral("直播间"));
    m_roomTab->setTitleColor(Qt::black);
    ui::setFrame(m_roomTab, QRectF(0, 0, W * 0.5, kTabHeight));
    connect(m_roomTab, &ui::Button::touchUpInside, this, &SearchViewController::bt1Action);
    m_masterTab = new ui::Button(tabs);
    m_masterTab->setTitle(QStringLiteral("主播"));
    m_masterTab->setTitleColor(Qt::black);
    ui::setFrame(m_masterTab, QRectF(W * 0.5, 0, W * 0.5, kTabHeight));
    connect(m_masterTab, &ui::Button::touchUpInside, this, &SearchViewController::bt2Action);
    // The marker is centred under the left half: with W = 320 its x is (160 - 110) / 2 = 25. At y
    // 38 and 2 high it ends on the strip's lower edge. selectFirstHint repeats this geometry, so
    // change both together.
    m_selHintView = new ui::View(QRectF((W * 0.5 - kHintWidth) * 0.5, 38, kHintWidth, 2), tabs);
    m_selHintView->setBackgroundColor(QColor(246, 146, 0));

    m_bkHintImageView = new ui::ImageView(ui::imageNamed(QStringLiteral("search_default")), root);
    ui::setFrame(m_bkHintImageView, QRectF((W - 300) * 0.5, 147, 300, 100));

    auto *layout = new ui::FlowLayout;
    layout->setItemSize(HotSmallStyleCollectionCell::cellSize());
    m_collectionView =
        new ui::CollectionView(QRectF(0, kTabTop + kTabHeight, W, H - kTabTop - kTabHeight), layout, root);
    m_collectionView->setBackgroundColor(Qt::transparent);
    m_collectionView->registerClass<HotSmallStyleCollectionCell>(kRoomCell);
    m_collectionView->registerClass<SearchCollectionViewCell>(kAnchorCell);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_collectionView->show();
    // The list was created after the strip and so lies above it; raising the strip lets its shadow
    // fall on the list's top edge.
    tabs->raise();

    // Covers the list while there is no search, so that a tap anywhere below the tabs puts the
    // keyboard away. startSearch hides it once there are hits to scroll and tap.
    m_keyHideButton = new ui::Button(root);
    ui::setFrame(m_keyHideButton, ui::frame(m_collectionView));
    connect(m_keyHideButton, &ui::Button::touchUpInside, this, &SearchViewController::hideKeyboard);

    ZVListScreen::Options options;
    options.paged = true;
    options.toastErrorWithRecords = true;
    options.reloadWhenEmpty = ZVListScreen::EmptyReload::Never; // reloads below, whenever a block is held
    m_list = new ZVListScreen(
        this, m_collectionView, m_collectionView, options, [this] { reloadData(); },
        [this] { loadMoreData(); });
    // Both callbacks look up m_viewModel when they are called, not now, so they follow each new
    // search and answer false while there is none.
    m_list->hasRecords = [this] { return m_viewModel && m_viewModel->hitCount() > 0; };
    m_list->hasMoreData = [this] { return m_viewModel && m_viewModel->isHaveMoreData(); };

    // The hits carry the asking user's follows (and the follower counts as they stand): another
    // user's, or a visitor's, are asked again, so a login from a row's follow button shows the
    // anchors the user follows as followed.
    for (const QString &name :
         {UserViewModel::kNotification_DidLogin, UserViewModel::kNotification_DidLogout})
        NotificationCenter::defaultCenter().addObserver(this, name,
                                                        [this](const Notification &) { reloadData(); });
}

void SearchViewController::viewWillAppear(bool) {
    if (ui::NavigationController *nav = navigationController()) {
        const auto stack = nav->viewControllers();
        // The blank back title is set on the controller beneath this one: in a stack of three that
        // is index 1. A root controller has nothing beneath it, and the index would be -1.
        if (stack.size() > 1)
            stack.at(stack.size() - 2)
                ->navigationItem()
                ->setBackBarButtonItem(std::make_shared<ui::BarButtonItem>(QString()));
        ui::NavigationBar *bar = nav->navigationBar();
        bar->setBarTintColor(Qt::white);
        // Back on the bar and shown: they were put aside hidden when the screen went.
        for (QWidget *w : barViews()) {
            ui::addSubview(bar, w);
            w->show();
        }
    }
}

// The exchange marks the screen as having appeared and hands back the old value: false the first
// time, true on each return, which ends the method early.
void SearchViewController::viewDidAppear(bool) {
    // Search opens ready to type, as on the phone: the field takes the caret and the keyboard rises.
    // Coming back to the screen (from a room) leaves the results in view.
    if (std::exchange(m_hasAppeared, true) || !m_searchTextField)
        return;
    ui::becomeFirstResponder(m_searchTextField);
}

void SearchViewController::viewWillDisappear(bool) {
    if (m_searchTextField && m_searchTextField->hasFocus())
        ui::resignFirstResponder(m_searchTextField);
    // Off the bar, kept by the screen (hidden in its view) until it comes back.
    for (QWidget *w : barViews()) {
        // Parenting to the screen's view gives the widgets an owner while they are off the bar, so
        // Qt deletes them with that view. Changing a widget's parent also hides it, which is why
        // viewWillAppear has to call show().
        ui::removeFromSuperview(w);
        w->setParent(view());
        w->hide();
    }
}

// The backdrop comes first because viewWillAppear adds the views in this order and the later ones
// must lie on top of it. Views not yet created, or already destroyed, are left out.
QList<QWidget *> SearchViewController::barViews() const {
    QList<QWidget *> views;
    for (QWidget *w : {static_cast<QWidget *>(m_searchBackView), static_cast<QWidget *>(m_searchTextField),
                       static_cast<QWidget *>(m_searchBtn)})
        if (w)
            views << w;
    return views;
}

void SearchViewController::hideKeyboard() {
    if (m_searchTextField)
        ui::resignFirstResponder(m_searchTextField);
}

void SearchViewController::searchAction() {
    hideKeyboard();
    // The search key and the magnifier search the selected tab.
    startSearch(m_isMaster);
}

void SearchViewController::searchRoom() {
    startSearch(false);
}

void SearchViewController::searchMaster() {
    startSearch(true);
}

// The argument only decides which search is sent. Cells, sizes and margins go by m_isMaster, so a
// caller must have set that flag to the same value first. Trimming serves the blank test alone: "
// " counts as blank, while " ab " is searched with its spaces.
void SearchViewController::startSearch(bool master) {
    const QString typed = m_searchTextField ? m_searchTextField->text() : QString();
    if (typed.trimmed().isEmpty()) {
        // Deleting the model sets the QPointer to null, so the reload that follows counts 0 items
        // and empties the list. With no search yet this deletes null, which does nothing.
        delete m_viewModel;
        m_collectionView->reloadData();
        m_bkHintImageView->show();
        m_keyHideButton->show();
        m_keyHideButton->raise();
        m_collectionView->hide();
        // A search still running can no longer report, as its model is gone, so the overlay's
        // state is ended here.
        if (ZVLoadStatusView *overlay = m_list->statusView())
            overlay->setStatusSuccess();
        return;
    }
    m_bkHintImageView->hide();
    // The previous search goes at once; its replies find their model gone.
    delete m_viewModel;
    // The controller is the parent and deletes the last model with itself; earlier ones are
    // deleted above.
    m_viewModel = new SearchViewModel(typed, this);
    // Must come before reloadData, because the model picks the request path and the reply's block
    // by this flag.
    m_viewModel->setIsMaster(master);
    reloadData();
    m_collectionView->show();
    // Scrolls to the very top, which lies above 0 when there is an inset: with a top inset of 20
    // the offset is -20.
    m_collectionView->setContentOffset(QPointF(0, -m_collectionView->contentInset().top()));
    m_keyHideButton->hide();
}

// Called by a new search, by the list's refresh and by login or logout. The last can come before
// anything was searched, hence the test for a model.
void SearchViewController::reloadData() {
    if (!m_viewModel)
        return;
    // The previous page may have left the footer at "no more data"; starting over makes further
    // pages possible again.
    if (m_list->footer())
        m_list->footer()->resetNoMoreData();
    m_viewModel->reloadDataWith(completionFor(m_viewModel));
}

void SearchViewController::loadMoreData() {
    if (m_viewModel)
        m_viewModel->loadMoreDataWith(completionFor(m_viewModel));
}

// Binds a reply to the model that asked for it. Both pointers are weak, so a reply that outlives
// the screen or its search is dropped. The null test on asked is needed besides the comparison:
// after a blank search asked and m_viewModel are both null and would compare equal.
ZVPageViewModel::Completion SearchViewController::completionFor(SearchViewModel *model) {
    QPointer<SearchViewController> self(this);
    QPointer<SearchViewModel> asked(model);
    return [self, asked](const std::optional<ZVError> &error) {
        // Only the current search's answers reach the screen.
        if (self && asked && asked == self->m_viewModel)
            self->refreshViewWith(asked, error);
    };
}

void SearchViewController::refreshViewWith(const SearchViewModel *model,
                                           const std::optional<ZVError> &error) {
    if (model->item())
        m_collectionView->reloadData();
    // Comes before the overlay is styled, so that the colour and touch setting below are the last
    // ones written. With hits held the method returns early and leaves the overlay as the list
    // screen set it.
    m_list->refreshViewWith(error);
    ZVLoadStatusView *overlay = m_list->statusView();
    if (!overlay || model->hitCount() > 0)
        return;
    // Failed: the list's colour, and a tap tries again; empty: clear, and taps go through.
    overlay->setBackgroundColor(error ? kListColour : QColor(Qt::transparent));
    ui::setUserInteractionEnabled(overlay, bool(error));
}

// The marker moves on each tap, but a search starts only when the tab changes, so tapping the
// selected tab again sends nothing. The flag is set before the search because the list picks its
// cells by it. With a blank field the change just brings back the hint.
void SearchViewController::bt1Action() {
    selectFirstHint(true);
    if (m_isMaster) {
        m_isMaster = false;
        searchRoom();
    }
}

void SearchViewController::bt2Action() {
    selectFirstHint(false);
    if (!m_isMaster) {
        m_isMaster = true;
        searchMaster();
    }
}

// The right tab's marker is the left one moved by half the width: with W = 320, x goes from 25 to
// 185.
void SearchViewController::selectFirstHint(bool first) {
    const qreal W = mainScreenWidth();
    const qreal x = (W * 0.5 - kHintWidth) * 0.5 + (first ? 0 : W * 0.5);
    ui::Animator::animate(0.3, {ui::Change::frameTo(m_selHintView, QRectF(x, 38, kHintWidth, 2))});
}

int SearchViewController::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return m_viewModel ? int(m_viewModel->hitCount()) : 0;
}

ui::CollectionViewCell *
SearchViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                           const ui::IndexPath &path) {
    // hitAt gives null for an index outside the current page, and both branches below then pass
    // null on to the cell. The casts rely on the classes registered under these identifiers in
    // viewDidLoad.
    const auto hit = m_viewModel ? m_viewModel->hitAt(path.item()) : nullptr;
    if (m_isMaster) {
        auto *cell = static_cast<SearchCollectionViewCell *>(
            cv->dequeueReusableCellWithReuseIdentifier(kAnchorCell, path));
        cell->setItem(hit);
        return cell;
    }
    auto *cell = static_cast<HotSmallStyleCollectionCell *>(
        cv->dequeueReusableCellWithReuseIdentifier(kRoomCell, path));
    cell->setItem(hit ? hit->feedItem() : nullptr);
    return cell;
}

// Both tabs open a hit through its feed record, so an anchor row leads wherever that hit's jump
// fields point.
void SearchViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                                  const ui::IndexPath &path) {
    cv->deselectItemAtIndexPath(path, true);
    if (const auto hit = m_viewModel ? m_viewModel->hitAt(path.item()) : nullptr)
        ZVRouter::routeWithItem(*hit->feedItem());
}

std::optional<QSizeF> SearchViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView *, ui::CollectionViewLayout *, const ui::IndexPath &) {
    if (!m_isMaster)
        return HotSmallStyleCollectionCell::cellSize();
    const qreal W = mainScreenWidth();
    const qreal H = ui::Screen::mainScreen().bounds().height();
    // Anchor rows keep the proportion 320 to 75: a width of 400 gives 93.75. Screens up to 480
    // high stay at 75 whatever their width.
    return QSizeF(W, H <= 480 ? 75 : W / 320 * 75);
}

std::optional<QMarginsF>
SearchViewController::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView *,
                                                                 ui::CollectionViewLayout *, int) {
    // QMarginsF takes left, top, right, bottom, so rooms have no margin at the top. With W = 320
    // and the spacing of 10 below, two rooms in a row have (320 - 20 - 10) / 2 = 145 each at most.
    return m_isMaster ? QMarginsF() : QMarginsF(10, 0, 10, 10);
}

std::optional<qreal> SearchViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView *, ui::CollectionViewLayout *, int) {
    // Anchor rows touch each other.
    return m_isMaster ? 0 : 10;
}

std::optional<qreal> SearchViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView *, ui::CollectionViewLayout *, int) {
    return m_isMaster ? 0 : 10;
}
