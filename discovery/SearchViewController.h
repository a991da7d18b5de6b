#pragma once

#include "app/ZVBaseViewController.h"
#include "discovery/SearchViewModel.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"

#include <QLineEdit>
#include <QPointer>

class ZVListScreen;

// Search: a field and a magnifier on the navigation bar, the tabs "直播间" (rooms, two to a row)
// and "主播" (anchors, one to a row with a follow button), and the hits page by page, each page in
// place of the one before. A search runs for the selected tab; a blank text sends nothing and shows
// the hint again. Each search has its own view model; replies to a replaced one change nothing.
class SearchViewController : public ZVBaseViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    explicit SearchViewController(QObject *parent = nullptr);

    bool isMaster() const { return m_isMaster; }
    SearchViewModel *viewModel() const { return m_viewModel; }
    ui::CollectionView *collectionView() const { return m_collectionView; }
    QLineEdit *searchTextField() const { return m_searchTextField; }
    ui::Button *searchBtn() const { return m_searchBtn; }
    ui::ImageView *bkHintImageView() const { return m_bkHintImageView; }
    ui::View *selHintView() const { return m_selHintView; }
    ui::Button *roomTab() const { return m_roomTab; }
    ui::Button *masterTab() const { return m_masterTab; }

    void searchRoom();
    void searchMaster();
    void searchAction();
    void bt1Action();
    void bt2Action();
    void selectFirstHint(bool first);
    void hideKeyboard();
    void reloadData();
    void loadMoreData();

    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override;
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &) override;
    std::optional<QMarginsF> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView *,
                                                                        ui::CollectionViewLayout *,
                                                                        int) override;
    std::optional<qreal> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView *,
                                                                                 ui::CollectionViewLayout *,
                                                                                 int) override;
    std::optional<qreal>
    collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView *,
                                                                 ui::CollectionViewLayout *, int) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // The field, its backdrop and the magnifier: on the bar while the screen shows.
    QList<QWidget *> barViews() const;
    void startSearch(bool master);
    void refreshViewWith(const SearchViewModel *model, const std::optional<ZVError> &error);
    ZVPageViewModel::Completion completionFor(SearchViewModel *model);

    bool m_isMaster = false;
    bool m_hasAppeared = false;
    QPointer<SearchViewModel> m_viewModel;
    QPointer<ui::CollectionView> m_collectionView;
    QPointer<ZVListScreen> m_list;
    QPointer<ui::View> m_searchBackView;
    QPointer<QLineEdit> m_searchTextField;
    QPointer<ui::Button> m_searchBtn;
    QPointer<ui::View> m_selHintView;
    QPointer<ui::Button> m_roomTab;
    QPointer<ui::Button> m_masterTab;
    QPointer<ui::ImageView> m_bkHintImageView;
    QPointer<ui::Button> m_keyHideButton;
};
