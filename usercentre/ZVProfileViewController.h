#pragma once

#include "app/ZVBaseViewController.h"
#include "app/session/UserAllItem.h"
#include "platform/ui/lists/ScrollView.h"
#include "usercentre/ProfileHeadView.h"
#include "usercentre/ProfileNavigationView.h"

#include <QPointer>

#include <memory>

struct Notification;

// The user's own screen, root of the fourth tab: the header with the user's facts and entries,
// and below it the following list (page 0) and the watching history (page 1) side by side in a
// paging view under a two-tab bar. Logged out only the history page shows.
class ZVProfileViewController : public ZVBaseViewController,
                                public ProfileNavigationViewDelegate,
                                public ui::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit ZVProfileViewController(QObject *parent = nullptr);
    ~ZVProfileViewController() override;

    static constexpr qreal kLoggedOutLift = 45; // the balance strip the pages cover when logged out

    ProfileHeadView *profileHeaderView() const { return m_profileHeaderView; }
    ui::View *bodyContainer() const { return m_bodyContainer; }
    ProfileNavigationView *profileNavigationView() const { return m_profileNavigationView; }
    ui::View *tabBarPanel() const { return m_tabBarPanel; }
    ui::ScrollView *scrollView() const { return m_scrollView; }
    ui::ViewController *followingPage() const { return m_followingPage; }
    ui::ViewController *historyPage() const { return m_historyPage; }

    // The body's top for a login state: under the whole header, or over its balance strip.
    static qreal bodyTopForLogin(bool loggedIn);
    // The page shown at a pager offset `x` with pages `width` wide.
    static qint64 pageForOffset(qreal x, qreal width);

    void settingsBtnClick();
    void informationBtnClick();
    void rechargeBtnClick();
    void incomeBtnClick();
    void taskBtnClick();
    void profileHeadClick();

    bool didSelectIndex(qint64 index) override;
    void scrollViewDidEndDecelerating(ui::ScrollView *scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView *scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void initUI();
    void registerNotification();
    void configureUIAccordingLogin();
    void layoutBody();
    void updatePageFromOffset();
    void refreshTabBarBackdrop();
    void pushScreen(ui::ViewController *screen);
    void userDidLogin(const Notification &n);
    void userDidLogout(const Notification &n);
    void userInfoUpdate(const Notification &n);

    QPointer<ProfileHeadView> m_profileHeaderView;
    QPointer<ui::View> m_bodyContainer;
    QPointer<ProfileNavigationView> m_profileNavigationView;
    QPointer<ui::View> m_tabBarPanel;
    QPointer<ui::ScrollView> m_scrollView;
    QPointer<ui::View> m_pageContainers[2];
    QPointer<ui::ViewController> m_followingPage;
    QPointer<ui::ViewController> m_historyPage;
    qreal m_bodyTop = 245;
};
