#pragma once

// How a host uses it (the me screen's page 0):
//   auto *following = new ZVFollowingViewController(host);   // host: the hosting controller
//   SubVC::zv_addSubViewController(host, following, pageContainer);
// The page then runs by itself: it sets its own insets (60 under the host's tab bar, 48 over the
// tab bar) and starts scrolled to -60, loads on login, empties on logout, refreshes each time the
// host appears (appearance reaches it as a child), and its pull clears the broadcast red dot.
// tableView() and viewModel() are for tests and for a host that wants to look.

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"
#include "platform/ui/lists/ListView.h"

#include <QPointer>

#include <memory>
#include <optional>

class AnchorItem;
class FollowingViewModel;
class ZVListScreen;
namespace ui {
class NavigationController;
}

// The anchors the user follows, one row each with its live-notice bell. A live anchor's row opens
// the room; another opens the anchor's page.
class ZVFollowingViewController : public ZVBaseViewController,
                                  public ui::ListViewDataSource,
                                  public ui::ListViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kTopInset = 60;    // the me screen's tab bar lies over the page's top
    static constexpr qreal kBottomInset = 48; // and the window's tab bar over its foot
    static inline const QString kEmptyText = QStringLiteral("还没有关注任何主播");

    explicit ZVFollowingViewController(QObject *parent = nullptr);
    ~ZVFollowingViewController() override;

    ui::ListView *tableView() const { return m_tableView; }
    FollowingViewModel *viewModel() const { return m_viewModel; }
    ZVListScreen *listScreen() const { return m_list; }

    void reloadData();
    // Asks for the next page; nothing on screen calls it (the list shows the first page).
    void loadMoreData();
    void refreshViewWith(const std::optional<ZVError> &error);
    // What the pull does: the broadcast red dot goes first, then the list is fetched again.
    void pullToRefresh();

    int listViewNumberOfRowsInSection(ui::ListView *, int) override;
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *list,
                                                          const ui::IndexPath &path) override;
    std::optional<qreal> listViewHeightForRowAtIndexPath(ui::ListView *, const ui::IndexPath &) override;
    void listViewDidSelectRowAtIndexPath(ui::ListView *list, const ui::IndexPath &path) override;

    // Where a row leads: the room for a live anchor, else the anchor's page on `stack`.
    static void openAnchor(const std::shared_ptr<AnchorItem> &anchor, ui::NavigationController *stack);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initUI();
    void registerNotifications();

    FollowingViewModel *m_viewModel = nullptr;
    QPointer<ui::ListView> m_tableView;
    ZVListScreen *m_list = nullptr;
};
