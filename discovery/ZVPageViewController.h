#pragma once

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/ScrollView.h"

#include <QPointer>

#include <functional>
#include <vector>

class ZVPageNavbar;

// Child screens side by side in a sideways paging view, with a title strip as the navigation bar's
// title. A swipe or a tap on a title changes the page; pages that adopt ZVPageViewControllerProtocol
// hear when they are shown and when they go away.
class ZVPageViewController : public ui::ViewController, public ui::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit ZVPageViewController(QObject *parent = nullptr);

    // The live tab's container: the hot list "热门" and the fresh rooms "新鲜".
    static ZVPageViewController *createZVPageViewController();

    const std::vector<ui::ViewController *> &viewControllers() const { return m_viewControllers; }
    void setViewControllers(const std::vector<ui::ViewController *> &pages); // takes them
    qint64 currentPage() const { return m_currentPage; }
    void setCurrentPage(qint64 page);
    qint64 lastPage() const { return m_lastPage; }
    std::function<void(qint64 page, const QString &title)> didChangedPageCompleted;

    ZVPageNavbar *pageingNavbar();
    ui::ScrollView *paggingScrollView();
    ui::View *centerContainerView();

    void loadPageAtIndex(qint64 index);
    void reloadData();
    ui::ViewController *getPageViewControllerAtIndex(qint64 index) const;

    // The nearest page for a pager offset `x` with pages `width` wide (none without a width).
    static std::optional<qint64> pageForOffset(qreal x, qreal width);

    bool shouldAutorotate() override;
    unsigned supportedInterfaceOrientations() override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() override;
    std::vector<ui::ViewController *> childrenForAppearanceForwarding() const override;

    void scrollViewDidScroll(ui::ScrollView *) override;
    void scrollViewDidEndDecelerating(ui::ScrollView *) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void updateCurrentPageTo(qint64 index);
    void handOverAppearance();
    void setupScrollToTop() {} // the status bar has no tap to scroll to the top here
    void callBackChangedPage();
    void placePage(qint64 index, qreal width);
    void updateTitles();

    std::vector<ui::ViewController *> m_viewControllers;
    qint64 m_currentPage = 0;
    qint64 m_lastPage = 0;
    QPointer<ZVPageNavbar> m_pageingNavbar;
    QPointer<ui::ScrollView> m_paggingScrollView;
    QPointer<ui::View> m_centerContainerView;
};
