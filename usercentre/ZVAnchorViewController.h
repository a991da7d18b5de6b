#pragma once

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"
#include "platform/ui/lists/ListView.h"
#include "platform/ui/views/Label.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AnchorItem;
class AnchorTableHeadView;
class AnchorViewModel;
class ZVLoadStatusView;
namespace ui {
class NavigationBar;
class NavigationController;
} // namespace ui

// One anchor's page: the header with follow and live-notice controls, then the room description,
// the anchor's self-description and the games the anchor plays. The navigation bar is clear over
// the header and fades the header's backdrop in as the page scrolls; its "more" button reports.
class ZVAnchorViewController : public ZVBaseViewController,
                               public ui::ListViewDataSource,
                               public ui::ListViewDelegate {
    Q_OBJECT
public:
    static const QString kStoryboard; // "ZVAnchor"
    static const QStringList &reportReasons();
    // The report sheet: "请选择举报类型", the four reasons and "取消"; `report` gets reason 0..3 while
    // `context` lives.
    static void showReportSheet(QObject *context, std::function<void(int reason)> report);

    // Opens the page for the record on the navigation stack, or hands the record to the anchor page
    // already on top. Nothing happens for a missing record or stack, or a record without an id.
    static ZVAnchorViewController *showAnchor(const std::shared_ptr<AnchorItem> &item,
                                              ui::NavigationController *navigationController, bool animated);

    // Lets a live room's banner open the page (on the stack `currentStack` gives) and tell it apart.
    static void installRoomHooks(std::function<ui::NavigationController *()> currentStack);

    ZVAnchorViewController(QObject *parent = nullptr);
    ~ZVAnchorViewController() override;

    std::shared_ptr<AnchorItem> item() const { return m_item; }
    void setItem(const std::shared_ptr<AnchorItem> &item) { m_item = item; }
    AnchorViewModel *viewModel() const { return m_viewModel; }
    ui::ListView *tableView() const { return m_tableView; }
    AnchorTableHeadView *anchorHeaderView() const { return m_anchorHeaderView; }
    ui::Label *titleLabel() const { return m_titleLabel; }
    ZVLoadStatusView *loadStatusView() const { return m_loadStatusView; }

    void reloadData();
    void refreshViewWith(const std::optional<ZVError> &error);
    void shareClick();
    // Reason 0..3 of the report sheet.
    void reportWithReason(int index);

    // White time and battery over the dark header, as the bar's white back arrow and buttons.
    ui::StatusBarStyle preferredStatusBarStyle() override { return ui::StatusBarStyle::LightContent; }

    // ListView
    int numberOfSectionsInListView(ui::ListView *) override { return 3; }
    int listViewNumberOfRowsInSection(ui::ListView *, int section) override;
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override;
    qreal listViewHeightForHeaderInSection(ui::ListView *, int section) override;
    ui::CollectionReusableView *listViewViewForHeaderInSection(ui::ListView *, int section) override;
    void listViewDidSelectRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override;
    void scrollViewDidScroll(ui::ScrollView *) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void makeViewModel();
    void makeBarClear();
    void placeBarBackdrop();

    ui::ListView *m_tableView = nullptr;
    AnchorTableHeadView *m_anchorHeaderView = nullptr;
    QPointer<ui::Label> m_titleLabel;
    AnchorViewModel *m_viewModel = nullptr;
    QPointer<ui::NavigationBar> m_navigationBar;
    std::shared_ptr<AnchorItem> m_item;
    ZVLoadStatusView *m_loadStatusView = nullptr;
};
