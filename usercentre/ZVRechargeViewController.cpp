/*
 * Sells recharge packages: a grid with the user's balances above it and a buy button below.
 * Loading runs from the status view through the view model to refreshViewWith, which picks between
 * grid, empty and failed states. A purchase passes from the picked item through a store product
 * request, whose answer is matched by identifier and put on the payment queue. From there the
 * outcome comes back through the transaction observer's signals, not through the request. Both
 * stages share one progress overlay, and a counter keeps its shows and hides in balance. loadView
 * must have built the views before viewDidLoad wires them.
 */
#include "usercentre/ZVRechargeViewController.h"

#include "app/TipManager.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/util/UIStoryboard+Util.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/PaymentQueue.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressOverlay.h"
#include "usercentre/RechargeCell.h"
#include "usercentre/RechargeProductItem.h"
#include "usercentre/RechargeTransactionObserver.h"
#include "usercentre/ZVLoginPanelViewController.h"

#include <QDebug>

#include <cmath>

namespace {

const QString kCell = QStringLiteral("RechargeCell");
const QString kHeader = QStringLiteral("SectionHeader");
const QString kFooter = QStringLiteral("SectionFooter");
// The layout reserves these heights, so they must hold what the two views place: the header's
// values end at 48 + 30 = 78 and the footer's button at 30 + 44 = 74.
constexpr qreal kHeaderHeight = 110;
constexpr qreal kFooterHeight = 120;

// Gives null when nobody is logged in, when the session has no record yet, or when that record has
// no user, so callers need one test.
std::shared_ptr<UserItem> currentUser() {
    UserViewModel &users = UserViewModel::sharedInstance();
    const auto all = users.isLogin() ? users.curUserAll() : nullptr;
    return all ? all->user() : nullptr;
}

// The balances: "Zorv毛" (tag 12300) and "Zorv牙" (tag 12301).
class RechargeHeader : public ui::CollectionReusableView {
public:
    RechargeHeader() {
        setBackgroundColor(Qt::white);
        const struct {
            const char *title;
            int tag;
            qreal x;
        } rows[] = {{"Zorv毛余额", ZVRechargeViewController::kCoinTag, 0},
                    {"Zorv牙余额", ZVRechargeViewController::kCashTag, 0.5}};
        for (const auto &row : rows) {
            auto *title = new ui::Label(QString::fromUtf8(row.title), this);
            title->setPixelFont(13);
            title->setTextColor(QColor(153, 153, 153));
            title->setAlignment(Qt::AlignCenter);
            auto *value = new ui::Label(this);
            // The tag becomes the object name, for example "12300". The supplementary view method
            // finds the label by that name to fill in the balance, so both sides must build it the
            // same way.
            value->setObjectName(QString::number(row.tag));
            value->setPixelFont(22, true);
            value->setTextColor(QColor(246, 146, 0));
            value->setAlignment(Qt::AlignCenter);
            m_rows.push_back({title, value, row.x});
        }
    }
    // x is a fraction of the width, so the columns follow a resize: at width 375 the second one
    // starts at 187.5 and is 187.5 wide.
    void layoutSubviews() override {
        for (const Row &r : m_rows) {
            ui::setFrame(r.title, QRectF(width() * r.x, 24, width() / 2, 18));
            ui::setFrame(r.value, QRectF(width() * r.x, 48, width() / 2, 30));
        }
    }

private:
    struct Row {
        ui::Label *title, *value;
        qreal x;
    };
    std::vector<Row> m_rows;
};

// The buy button under the grid.
class RechargeFooter : public ui::CollectionReusableView {
public:
    RechargeFooter() {
        button = new ui::Button(this);
        button->setTitle(QStringLiteral("立即充值"));
        button->setTitleColor(Qt::white);
        button->setPixelFont(17);
        button->setBackgroundColor(QColor(246, 146, 0));
        // Half of the button's height of 44, which makes its ends full half circles; change the
        // two together.
        button->setCornerRadius(22);
    }
    void layoutSubviews() override { button->setGeometry(QRectF(20, 30, width() - 40, 44).toRect()); }
    ui::Button *button;
};

} // namespace

const QString ZVRechargeViewController::kStoryboard = QStringLiteral("ZVSettings");

ZVRechargeViewController::ZVRechargeViewController(QObject *parent) : ZVBaseViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void ZVRechargeViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(kStoryboard, QStringLiteral("ZVRechargeViewController"),
                                             [] { return new ZVRechargeViewController; });
}

ZVRechargeViewController::~ZVRechargeViewController() {
    // The notification handlers capture this as a bare pointer, so they have to be gone before the
    // screen is.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Pays back the shows still owed, for example when the screen closes during a receipt check.
    // With a count of 2 the loop hides twice.
    if (view())
        while (m_progressShown-- > 0)
            ui::ProgressOverlay::on(view())->hideProgress();
}

// The 40 is the side insets of 10 + 10 plus two gaps of 10 between three columns. A width of 375
// gives 335 / 3 = 111.67, so 111, and the row takes 3 * 111 + 40 = 373. Rounding down is what
// keeps the third item from wrapping; change the insets or spacing in loadView and this number
// together.
qreal ZVRechargeViewController::itemWidthForScreenWidth(qreal width) {
    return std::floor(float(width - 40) / 3.0f);
}

std::optional<store::Product>
ZVRechargeViewController::productForIdentifier(const QList<store::Product> &products,
                                               const QString &identifier) {
    // An empty identifier matches nothing, not even a product whose own identifier is empty. If
    // two products share the identifier, the first wins.
    for (const store::Product &p : products)
        if (!identifier.isEmpty() && p.productIdentifier == identifier)
            return p;
    return std::nullopt;
}

void ZVRechargeViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(QColor(237, 234, 229));
    setView(root);
    // The item size is worked out once, from the screen the grid first appears on.
    static const qreal itemWidth = itemWidthForScreenWidth(root->width() > 0 ? root->width() : 375);
    auto *layout = new ui::FlowLayout;
    layout->setItemSize(QSizeF(itemWidth, 75));
    layout->setSectionInset(QMarginsF(10, 15, 10, 15));
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setHeaderReferenceSize(QSizeF(0, kHeaderHeight));
    layout->setFooterReferenceSize(QSizeF(0, kFooterHeight));
    m_collectionView = new ui::CollectionView(QRectF(), nullptr, root);
    m_collectionView->setCollectionViewLayout(layout);
    m_collectionView->setBackgroundColor(QColor(237, 234, 229));
    // The grid fills the whole root, so content can scroll up under the top 64 points but rests
    // below them. The status view is moved down by the same 64 in onLayout.
    m_collectionView->setContentInset(QMarginsF(0, 64, 0, 0));
    m_loadStatusView = new ZVLoadStatusView(QRectF(), root);
    // Both views are created with empty rectangles and get their real size here.
    root->onLayout = [this, root] {
        m_collectionView->setFrame(root->bounds());
        m_loadStatusView->setFrame(root->bounds().adjusted(0, 64, 0, 0));
    };
}

void ZVRechargeViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("充值"));
    QPointer<ZVRechargeViewController> self(this);
    // Read once, while the view loads: the flag must be set before that, or no close button
    // appears.
    if (m_isPresentByParentViewController)
        navigationItem()->setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>(ui::imageNamed(QStringLiteral("Title_close")), [self] {
                if (self)
                    self->closeClick();
            }));
    // The classes registered here are what the static casts in the cell and footer methods rely on
    // for these identifiers.
    m_collectionView->registerClass<RechargeCell>(kCell);
    m_collectionView->registerClassForSupplementaryView<RechargeHeader>(ui::ElementKind::SectionHeader,
                                                                        kHeader);
    m_collectionView->registerClassForSupplementaryView<RechargeFooter>(ui::ElementKind::SectionFooter,
                                                                        kFooter);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_loadStatusView->setLoadHandler([self] {
        if (self)
            self->reloadData();
    });
    // Null until this point, although the data source is already set; the item count method tests
    // for that.
    m_viewModel = new RechargeViewModel(this);

    RechargeTransactionObserver::start();
    RechargeTransactionObserver &observer = RechargeTransactionObserver::shared();
    // Passing this as the context ends the connection with the screen, while the observer lives
    // on. Each start shows the overlay once and verifyFinished hides it once.
    connect(&observer, &RechargeTransactionObserver::verifyStarted, this,
            [this] { showProgress(QStringLiteral("数据校验中")); });
    connect(&observer, &RechargeTransactionObserver::verifyFinished, this,
            &ZVRechargeViewController::verifyFinished);
    // New balances (a credit, a gift sent elsewhere) show in the header, and so do those of a
    // user who logged in or out while the screen was open (the buy button raises the login sheet).
    for (const QString &name :
         {UserViewModel::kNotification_UserInfoDidUpdate, UserViewModel::kNotification_DidLogin,
          UserViewModel::kNotification_DidLogout})
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &) {
            if (m_viewModel->items() && m_collectionView) // the view may have gone before the screen
                m_collectionView->reloadData();
        });
    // Comes last, so that a load that answers at once finds the view model, the data source and
    // the connections in place.
    m_loadStatusView->triggerLoading();
}

void ZVRechargeViewController::reloadData() {
    QPointer<ZVRechargeViewController> self(this);
    // The answer may arrive after the screen has closed; the guarded pointer then drops it.
    m_viewModel->loadDataWith([self](const std::optional<ZVError> &error) {
        if (self)
            self->refreshViewWith(error);
    });
}

void ZVRechargeViewController::refreshViewWith(const std::optional<ZVError> &error) {
    if (m_viewModel->items())
        m_collectionView->reloadData();
    // Packages win over an error: a non-empty list counts as success even if an error came with
    // it. A missing or empty list shows the failure when there is an error and the empty state
    // when there is none.
    if (m_viewModel->items() && !m_viewModel->items()->isEmpty())
        m_loadStatusView->setStatusSuccess();
    else if (error)
        m_loadStatusView->setStatusFail();
    else
        m_loadStatusView->setStatusEmpty();
}

QString ZVRechargeViewController::headerText(int tag) const {
    const auto user = currentUser();
    if (!user)
        return QStringLiteral("0");
    // Any tag other than kCoinTag yields the cash balance.
    return QString::number(tag == kCoinTag ? user->coin() : user->cash());
}

int ZVRechargeViewController::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return m_viewModel && m_viewModel->items() ? int(m_viewModel->items()->size()) : 0;
}

ui::CollectionViewCell *
ZVRechargeViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                               const ui::IndexPath &path) {
    auto *cell = static_cast<RechargeCell *>(cv->dequeueReusableCellWithReuseIdentifier(kCell, path));
    const auto &items = *m_viewModel->items();
    // An index past the end of the list gives a cell without an item instead of reading out of
    // range.
    const auto item = path.item() < items.size() ? items.at(path.item()) : nullptr;
    cell->setItem(item);
    // The mark follows the picked item and not its position in the grid.
    cell->setPicked(item && item->isEqual(m_selecedProduct.get()));
    return cell;
}

ui::CollectionReusableView *ZVRechargeViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView *cv, ui::ElementKind kind, const ui::IndexPath &path) {
    if (kind == ui::ElementKind::SectionHeader) {
        auto *header = cv->dequeueReusableSupplementaryViewOfKind(kind, kHeader, path);
        for (int tag : {kCoinTag, kCashTag})
            if (auto *label = header->findChild<ui::Label *>(QString::number(tag)))
                label->setText(headerText(tag));
        return header;
    }
    // Every kind other than the section header is served as the footer.
    auto *footer =
        static_cast<RechargeFooter *>(cv->dequeueReusableSupplementaryViewOfKind(kind, kFooter, path));
    m_purchaseBtn = footer->button;
    // Footers are reused, so the old connection is dropped first. Otherwise three reloads could
    // leave three connections, and one tap would start three purchases.
    footer->button->disconnect(this);
    connect(footer->button, &ui::Button::touchUpInside, this, &ZVRechargeViewController::purchaseBtnClick);
    return footer;
}

void ZVRechargeViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *,
                                                                      const ui::IndexPath &path) {
    selectItemAtIndex(path.item());
}

// An index outside the list is ignored and the earlier pick stays. The pick is a shared pointer,
// so it outlives a list that is replaced by a later load.
void ZVRechargeViewController::selectItemAtIndex(int index) {
    if (!m_viewModel->items() || index < 0 || index >= m_viewModel->items()->size())
        return;
    m_selecedProduct = m_viewModel->items()->at(index);
    // Redraws the cells so that the old pick loses its mark and the new one gains it.
    m_collectionView->reloadData();
}

void ZVRechargeViewController::purchaseBtnClick() {
    if (!m_selecedProduct) {
        TipManager::showError(QStringLiteral("请选择金额！"));
        return;
    }
    // A purchase must be credited to somebody: log in first.
    if (!UserViewModel::sharedInstance().isLogin()) {
        // The tap ends here: nothing resumes the purchase after login, so the user presses the
        // button again, with the pick still held. The cast gives both branches of the conditional
        // one type.
        ZVLoginPanelViewController::showOnViewController(
            navigationController() ? static_cast<ui::ViewController *>(navigationController()) : this);
        return;
    }
    if (!store::PaymentQueue::canMakePayments()) {
        qCDebug(lcUserCentre) << "不允许程序内付费";
        TipManager::showError(QStringLiteral("当前设备无法付费"));
        return;
    }
    requestProductData(m_selecedProduct->itunes_product_id());
}

void ZVRechargeViewController::requestProductData(const QString &productIdentifier) {
    qCDebug(lcUserCentre) << "-------------请求对应的产品信息----------------";
    // Stored before the request starts, because the response is matched against it.
    m_requestedIdentifier = productIdentifier;
    // The request is held as a member to keep it alive until its callbacks; assigning a new one
    // destroys its predecessor.
    m_productsRequest = std::make_unique<store::ProductsRequest>(QSet<QString>{productIdentifier});
    m_productsRequest->setDelegate(this);
    m_productsRequest->start();
    showProgress(QStringLiteral("数据请求中"));
}

void ZVRechargeViewController::productsRequestDidReceiveResponse(store::ProductsRequest *,
                                                                 const store::ProductsResponse &response) {
    qCDebug(lcUserCentre) << "--------------收到产品反馈消息---------------------";
    // The overlay is not touched in this method, whichever way it returns; requestDidFinish hides
    // it.
    const std::optional<store::Product> product =
        productForIdentifier(response.products, m_requestedIdentifier);
    if (!product) {
        qCDebug(lcUserCentre) << "--------------没有商品------------------";
        return;
    }
    qCDebug(lcUserCentre) << "发送购买请求";
    // The buyer goes with the payment: its receipt is checked in this user's session only.
    UserViewModel &users = UserViewModel::sharedInstance();
    // Login is tested again because the user may have logged out while the store was answering;
    // the buyer is then an empty string.
    const QString buyer =
        users.isLogin() && users.curUserAll()->user() ? users.curUserAll()->user()->id() : QString();
    store::PaymentQueue::defaultQueue().addPayment(store::Payment{product->productIdentifier, buyer});
}

void ZVRechargeViewController::requestDidFinish(store::ProductsRequest *) {
    qCDebug(lcUserCentre) << "------------反馈信息结束-----------------";
    hideProgress();
}

void ZVRechargeViewController::requestDidFailWithError(store::ProductsRequest *, const QString &error) {
    TipManager::showError(error);
    hideProgress();
}

void ZVRechargeViewController::verifyFinished(RechargeViewModel::VerifyOutcome outcome,
                                              const QString &error) {
    using Outcome = RechargeViewModel::VerifyOutcome;
    // An error text takes precedence over the outcome, so one message at most is shown. The hide
    // at the end runs on every path, to match the show made when the check started.
    if (!error.isEmpty())
        TipManager::showError(error);
    else if (outcome == Outcome::Credited) {
        TipManager::showTip(QStringLiteral("支付成功"));
        if (m_collectionView)
            m_collectionView->reloadData();
    } else if (outcome == Outcome::Pending)
        TipManager::showTip(QStringLiteral("已支付,Zorv牙稍后到帐"));
    else if (outcome == Outcome::NotPaid)
        TipManager::showError(QStringLiteral("支付未成功"));
    hideProgress();
}

// Each call must be matched by one hideProgress. In a normal purchase the count goes to 1 with the
// product request, to 0 when it finishes, to 1 when the receipt check starts and to 0 when it
// ends.
void ZVRechargeViewController::showProgress(const QString &text) {
    ui::ProgressOverlay *overlay = ui::ProgressOverlay::on(view());
    overlay->setText(text);
    overlay->showProgress();
    ++m_progressShown;
}

void ZVRechargeViewController::hideProgress() {
    if (m_progressShown <= 0)
        return; // a check that started before this screen did
    --m_progressShown;
    ui::ProgressOverlay::on(view())->hideProgress();
}

void ZVRechargeViewController::closeClick() {
    ui::ViewController *nav = navigationController();
    // Inside a navigation controller the whole stack is dismissed, not this screen alone. The
    // completion captures nothing, so it can still post the notification if the screen is already
    // destroyed.
    ui::ViewController *presented = nav ? nav : this;
    presented->dismissViewControllerAnimated(true, [] {
        NotificationCenter::defaultCenter().post(ZVLoginPanelViewController::kDidDismissNotification);
    });
}
