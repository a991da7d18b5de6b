#pragma once

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"
#include "platform/ui/lists/ListView.h"
#include "usercentre/SystemMsgViewModel.h"

#include <QPointer>

#include <optional>

// The list of system messages, one card per section, fetched when the screen loads and again on
// each pull. A message the router can open has a second row leading to its target.
class ZVSystemMsgViewController : public ZVBaseViewController,
                                  public ui::ListViewDataSource,
                                  public ui::ListViewDelegate {
    Q_OBJECT
public:
    explicit ZVSystemMsgViewController(QObject *parent = nullptr);
    // Under "ZVInformation".
    static void registerScreens();

    ui::ListView *tableView() const { return m_tableView; }
    SystemMsgViewModel *viewModel() const { return m_viewModel; }

    void reloadData();
    // Rows of a message: 2 when the router accepts its jump record, else 1.
    static int rowsForItem(const SystemMsgItem &item);

    int numberOfSectionsInListView(ui::ListView *) override;
    int listViewNumberOfRowsInSection(ui::ListView *, int section) override;
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override;
    std::optional<qreal> listViewHeightForRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override;
    qreal listViewHeightForHeaderInSection(ui::ListView *, int) override { return 10; }
    void listViewDidSelectRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override;
    void listViewWillDisplayCell(ui::ListView *, ui::CollectionViewCell *cell,
                                 const ui::IndexPath &) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void refreshViewWith(const std::optional<ZVError> &error);
    std::shared_ptr<SystemMsgItem> itemAt(int section) const;

    QPointer<ui::ListView> m_tableView;
    QPointer<SystemMsgViewModel> m_viewModel;
};
