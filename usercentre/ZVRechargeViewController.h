#pragma once

#include "app/ZVBaseViewController.h"
#include "platform/store/ProductsRequest.h"
#include "platform/ui/lists/CollectionView.h"
#include "usercentre/RechargeViewModel.h"

#include <QPointer>

#include <memory>

class RechargeProductItem;
class ZVLoadStatusView;
namespace ui {
class Button;
class CollectionView;
} // namespace ui

// The recharge screen: a grid of packages under the user's balances and a buy button. Buying asks
// the store for the picked package and pays; the process-wide transaction observer then checks the
// receipt and credits the balances, and this screen shows its progress and outcome while it exists.
class ZVRechargeViewController : public ZVBaseViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout,
                                 public store::ProductsRequestDelegate {
    Q_OBJECT
public:
    static const QString kStoryboard; // "ZVSettings"
    static constexpr int kCoinTag = 12300;
    static constexpr int kCashTag = 12301;

    explicit ZVRechargeViewController(QObject *parent = nullptr);
    // Registers the screen under ("ZVSettings", "ZVRechargeViewController").
    static void registerScreens();
    ~ZVRechargeViewController() override;

    // The item width for a screen width: floor((W - 40) / 3) in single precision.
    static qreal itemWidthForScreenWidth(qreal width);
    // The product to buy: the one with the requested identifier, else none.
    static std::optional<store::Product> productForIdentifier(const QList<store::Product> &products,
                                                              const QString &identifier);

    bool isPresentByParentViewController() const { return m_isPresentByParentViewController; }
    void setIsPresentByParentViewController(bool presented) { m_isPresentByParentViewController = presented; }
    RechargeViewModel *viewModel() const { return m_viewModel; }
    ui::CollectionView *collectionView() const { return m_collectionView; }
    ZVLoadStatusView *loadStatusView() const { return m_loadStatusView; }
    ui::Button *purchaseBtn() const { return m_purchaseBtn; }
    std::shared_ptr<RechargeProductItem> selecedProduct() const { return m_selecedProduct; }
    // What the header shows (coin, cash).
    QString headerText(int tag) const;

    void reloadData();
    void refreshViewWith(const std::optional<ZVError> &error);
    void purchaseBtnClick();
    void closeClick();
    void requestProductData(const QString &productIdentifier);
    void selectItemAtIndex(int index);

    // CollectionView
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *,
                                                                 const ui::IndexPath &) override;
    ui::CollectionReusableView *
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView *, ui::ElementKind kind,
                                                    const ui::IndexPath &) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *, const ui::IndexPath &path) override;

    // Store
    void productsRequestDidReceiveResponse(store::ProductsRequest *,
                                           const store::ProductsResponse &) override;
    void requestDidFailWithError(store::ProductsRequest *, const QString &error) override;
    void requestDidFinish(store::ProductsRequest *) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void verifyFinished(RechargeViewModel::VerifyOutcome outcome, const QString &error);
    void showProgress(const QString &text);
    void hideProgress();

    QPointer<ui::CollectionView> m_collectionView;
    RechargeViewModel *m_viewModel = nullptr;
    std::shared_ptr<RechargeProductItem> m_selecedProduct;
    bool m_isPresentByParentViewController = false;
    ZVLoadStatusView *m_loadStatusView = nullptr;
    ui::Button *m_purchaseBtn = nullptr;
    std::unique_ptr<store::ProductsRequest> m_productsRequest;
    QString m_requestedIdentifier;
    int m_progressShown = 0; // shows of the overlay this screen still owes a hide
};
