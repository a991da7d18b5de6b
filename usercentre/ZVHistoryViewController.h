#pragma once

// How a host uses it (the me screen's page 1):
//   auto *history = new ZVHistoryViewController(host);       // host: the hosting controller
//   SubVC::zv_addSubViewController(host, history, pageContainer);
//   history->setContentInset({0, 60, 0, 48});                // room under the host's bars
// The page reads the stored history again each time the host appears (appearance reaches it as a
// child) and on a pull; it needs no login. collectionView() is the grid, for tests and hosts.

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"
#include "platform/ui/lists/CollectionView.h"

#include <QMarginsF>
#include <QPointer>

#include <optional>

class HistoryViewModel;
class ZVListScreen;

// The rooms watched on this device, newest first, in the two-column room grid; a tap opens the
// room again.
class ZVHistoryViewController : public ZVBaseViewController,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    static inline const QString kEmptyText = QStringLiteral("还没有播放记录");

    explicit ZVHistoryViewController(QObject *parent = nullptr);

    ui::CollectionView *collectionView() const { return m_collectionView; }
    HistoryViewModel *viewModel() const { return m_viewModel; }
    ZVListScreen *listScreen() const { return m_list; }

    // The grid's content inset; the grid then shows its top below the inset's top.
    void setContentInset(const QMarginsF &inset);

    void reloadData();
    void refreshViewWith(const std::optional<ZVError> &error);

    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initUI();

    HistoryViewModel *m_viewModel = nullptr;
    QPointer<ui::CollectionView> m_collectionView;
    ZVListScreen *m_list = nullptr;
};
