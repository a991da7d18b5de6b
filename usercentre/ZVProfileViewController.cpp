/*
 * Shows the user's head above two pages, following and history, that scroll sideways under a
 * frosted tab bar. Login state drives the layout: configureUIAccordingLogin sets the body's top
 * edge and whether the pages scroll, and login and logout notifications run it again. A tab tap
 * moves the scroll offset, and the end of that movement sets the current page from the offset, so
 * a swipe and a tap end in the same code. The bar's backdrop is rendered again whenever the pages
 * or their lists move. The head's buttons push further screens, which are made by name or as web
 * pages.
 */
#include "usercentre/ZVProfileViewController.h"

#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebScreen.h"
#include "app/push/PushHandler.h"
#include "app/session/UserViewModel.h"
#include "app/settings/ZVSettingsController.h"
#include "app/util/UIStoryboard+Util.h"
#include "app/util/UIViewController+SubVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/BlurCache.h"
#include "platform/ui/views/Button.h"
#include "usercentre/ProfileHeadView.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVRechargeViewController.h"
#include "usercentre/ZVSystemMsgViewController.h"
#include "usercentre/ZVUserInfoController.h"

#include "usercentre/ZVFollowingViewController.h"
#include "usercentre/ZVHistoryViewController.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

const QColor kPagesBackground(237, 234, 229);
constexpr int kBackdropScale = 4;   // the picture under the bar is made at a quarter of its size
constexpr qreal kBackdropBlur = 30; // points
// An alpha of 153 out of 255 is 60 percent white.
const QColor kExtraLightTint(255, 255, 255, 153);

// The tab bar floats over the pages on an extra-light blur: a blurred, whitened picture of the
// pages beneath it, made again whenever they move under it. Nothing behind it reads through.
class FrostedPanel : public ui::View {
public:
    using ui::View::View;
    void setBackdrop(const QImage &image) {
        m_backdrop = image;
        update();
    }
    QImage backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The opaque fill comes first so the bar covers the pages even before a picture has been
        // made. The small picture is then stretched smoothly over the whole bar, and the tint goes
        // on last to whiten it.
        p.fillRect(rect(), kPagesBackground);
        if (!m_backdrop.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(rect()), m_backdrop);
        }
        p.fillRect(rect(), kExtraLightTint);
    }

private:
    QImage m_backdrop;
};

// A notification without the record yields a null pointer, the same value userDidLogout gives the
// head.
std::shared_ptr<UserAllItem> recordOf(const Notification &n) {
    return n.userInfo.value(UserViewModel::kNotificationUserInfoKey_UserAllItem)
        .value<std::shared_ptr<UserAllItem>>();
}

ui::ViewController *makeFollowingPage(ui::ViewController *host) {
    return new ZVFollowingViewController(host); // it sets its own insets under the tab bar
}

ui::ViewController *makeHistoryPage(ui::ViewController *host) {
    auto *history = new ZVHistoryViewController(host);
    // The top inset equals the height of the floating tab bar, so the list's first row starts
    // below the bar while later rows can slide under it.
    history->setContentInset(QMarginsF(0, ProfileNavigationView::kHeight, 0, 48));
    return history;
}

} // namespace

ZVProfileViewController::ZVProfileViewController(QObject *parent) : ZVBaseViewController(parent) {
    setObjectName(QStringLiteral("ZVProfileViewController"));
    setTitle(QStringLiteral("我的"));
    // Screens are made by name when a button is tapped, so their names have to be registered
    // before that.
    ZVSettingsController::registerScreens();
    ZVRechargeViewController::registerScreens();
    ZVSystemMsgViewController::registerScreens();
    ZVUserInfoController::registerScreens();
}

ZVProfileViewController::~ZVProfileViewController() = default;

qreal ZVProfileViewController::bodyTopForLogin(bool loggedIn) {
    // Logged out, the body starts kLoggedOutLift higher. The head keeps its full height in
    // layoutBody, so the raised body covers its lower part.
    return loggedIn ? ProfileHeadView::headHight() : ProfileHeadView::headHight() - kLoggedOutLift;
}

// Gives the page whose half-way line the offset has passed. With a width of 320, x = 159 gives
// floor(-0.003) + 1 = 0, x = 160 gives floor(0) + 1 = 1, and x = 320 gives floor(0.5) + 1 = 1. A
// width of zero answers page 0 instead of dividing by it.
qint64 ZVProfileViewController::pageForOffset(qreal x, qreal width) {
    if (width <= 0)
        return 0;
    return qint64(std::floor((x - width / 2) / width)) + 1;
}

void ZVProfileViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(kPagesBackground);
    // A layout pass may come before initUI has built anything; layoutBody returns early in that
    // case.
    root->onLayout = [this] { layoutBody(); };
    setView(root);
}

void ZVProfileViewController::viewDidLoad() {
    // The views have to exist before the observers do, since the notification handlers use the
    // head and the scroll view without testing them.
    initUI();
    registerNotification();
}

void ZVProfileViewController::initUI() {
    QWidget *root = view();
    const qreal w = ui::bounds(root).width();
    m_profileHeaderView = new ProfileHeadView(root);
    m_profileHeaderView->setFrame(QRectF(0, 0, w, ProfileHeadView::headHight()));
    m_profileHeaderView->setItem(UserViewModel::sharedInstance().curUserAll());
    ProfileHeadView *head = m_profileHeaderView;
    connect(head->settingsBtn(), &ui::Button::touchUpInside, this,
            &ZVProfileViewController::settingsBtnClick);
    connect(head->informationBtn(), &ui::Button::touchUpInside, this,
            &ZVProfileViewController::informationBtnClick);
    connect(head->rechargeBtn(), &ui::Button::touchUpInside, this,
            &ZVProfileViewController::rechargeBtnClick);
    connect(head->incomeBtn(), &ui::Button::touchUpInside, this, &ZVProfileViewController::incomeBtnClick);
    connect(head->taskBtn(), &ui::Button::touchUpInside, this, &ZVProfileViewController::taskBtnClick);
    auto *tap = new ui::TapGestureRecognizer(this);
    connect(tap, &ui::GestureRecognizer::action, this, &ZVProfileViewController::profileHeadClick);
    ui::addGestureRecognizer(head->iconContainer(), tap);
    connect(head->nameBtn(), &ui::Button::touchUpInside, this, &ZVProfileViewController::profileHeadClick);

    m_bodyContainer = new ui::View(root);
    m_scrollView = new ui::ScrollView(m_bodyContainer);
    m_scrollView->setBackgroundColor(kPagesBackground);
    m_scrollView->setDelegate(this);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    // Created after the scroll view in the same parent, so it lies on top of the pages. As a
    // sibling it is also left out when the scroll view is rendered for the backdrop.
    m_tabBarPanel = new FrostedPanel(m_bodyContainer);
    m_profileNavigationView = new ProfileNavigationView(m_tabBarPanel);
    m_profileNavigationView->setDelegate(this);
    m_profileNavigationView->setCurrentPage(0);

    m_followingPage = makeFollowingPage(this);
    m_historyPage = makeHistoryPage(this);
    // Each page fills a container of its own, side by side in the paging view.
    for (QPointer<ui::View> &container : m_pageContainers)
        container = new ui::View(m_scrollView->contentView());
    SubVC::zv_addSubViewController(this, m_followingPage, m_pageContainers[0]);
    SubVC::zv_addSubViewController(this, m_historyPage, m_pageContainers[1]);
    // Whatever moves under the bar: the pages sideways, and each page's list.
    QList<ui::ScrollView *> moving = m_scrollView->findChildren<ui::ScrollView *>();
    // findChildren does not include the object it is called on, so the paging view is added by
    // hand. The search must follow the adding of both pages, or their lists would not be found and
    // scrolling them would leave the backdrop stale.
    moving << m_scrollView;
    for (ui::ScrollView *sv : moving) {
        connect(sv, &ui::ScrollView::didScroll, this, &ZVProfileViewController::refreshTabBarBackdrop);
        connect(sv, &ui::ScrollView::contentSizeChanged, this,
                &ZVProfileViewController::refreshTabBarBackdrop);
    }
    // Comes last because it lays out and scrolls the views created above.
    configureUIAccordingLogin();
}

void ZVProfileViewController::refreshTabBarBackdrop() {
    // Rendering lays out what is pending first, which may move the pages and ask again.
    static bool rendering = false;
    auto *panel = static_cast<FrostedPanel *>(m_tabBarPanel.data());
    // A hidden bar needs no picture, and a call made while one is being rendered is dropped rather
    // than nested.
    if (!panel || !m_scrollView || rendering || !panel->isVisible())
        return;
    // Resets the flag on every way out, including the early return for an empty bar just below.
    const QScopedValueRollback<bool> busy(rendering, true);
    const QSize full = panel->size();
    // Whole-number division rounds down, 375 / 4 = 93, and the lower limit of 1 keeps a very thin
    // bar from giving an empty image.
    const QSize small(std::max(1, full.width() / kBackdropScale),
                      std::max(1, full.height() / kBackdropScale));
    if (full.isEmpty())
        return;
    QImage picture(small, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kPagesBackground);
    {
        QPainter p(&picture);
        // The scale comes from the rounded size, 93 / 375 = 0.248 and not 0.25, so the full width
        // of the bar fits the picture exactly.
        p.scale(qreal(small.width()) / full.width(), qreal(small.height()) / full.height());
        // Bar and scroll view both start at the body's top left corner, so this region of the
        // scroll view is just what lies beneath the bar. Only children are drawn; the background
        // comes from the fill above.
        m_scrollView->render(&p, QPoint(), QRegion(QRect(QPoint(0, 0), full)), QWidget::DrawChildren);
    }
    // The radius shrinks with the picture, 30 / 4 = 7.5, so it looks like 30 points once stretched
    // back.
    panel->setBackdrop(
        ui::BlurCache::blur(picture, small, kBackdropBlur / kBackdropScale, ui::BlurStyle::None));
}

void ZVProfileViewController::layoutBody() {
    if (!m_bodyContainer)
        return;
    const QRectF b = ui::bounds(view());
    const qreal w = b.width();
    m_profileHeaderView->setFrame(QRectF(0, 0, w, ProfileHeadView::headHight()));
    // A view shorter than the body's top edge would give a negative height, so it is held at zero.
    const qreal bodyHeight = qMax<qreal>(0, b.height() - m_bodyTop);
    m_bodyContainer->setFrame(QRectF(0, m_bodyTop, w, bodyHeight));
    m_scrollView->setFrame(QRectF(0, 0, w, bodyHeight));
    m_tabBarPanel->setFrame(QRectF(0, 0, w, ProfileNavigationView::kHeight));
    m_profileNavigationView->setFrame(QRectF(0, 0, w, ProfileNavigationView::kHeight));
    m_pageContainers[0]->setFrame(QRectF(0, 0, w, bodyHeight));
    m_pageContainers[1]->setFrame(QRectF(w, 0, w, bodyHeight));
    // Two pages wide and no height, so this view scrolls sideways only; each page scrolls its own
    // list.
    m_scrollView->setContentSize(QSizeF(2 * w, 0));
    // A new width keeps the page shown.
    const qint64 page = m_profileNavigationView->currentPage();
    // Without this, page 1 at offset 320 would sit between the pages after the width grew to 568.
    // A drag or animation in progress is left alone, since setting the offset would cut across it.
    if (!m_scrollView->isUserScrolling() && !m_scrollView->isScrollAnimating())
        m_scrollView->setContentOffset(QPointF(qreal(page) * w, 0));
    refreshTabBarBackdrop();
}

// Applies the login state to the layout. Logged out, the pages are locked on page 1, the history,
// which is also the one tab didSelectIndex allows without a login.
void ZVProfileViewController::configureUIAccordingLogin() {
    const bool loggedIn = UserViewModel::sharedInstance().isLogin();
    m_scrollView->setScrollEnabled(loggedIn);
    // Has to be set before layoutBody, which places the body from it.
    m_bodyTop = bodyTopForLogin(loggedIn);
    layoutBody();
    if (loggedIn)
        return; // the page stays where it is until the user moves it
    // A movement still running would carry the pages away from the offset set next.
    m_scrollView->stopScrolling();
    const qreal w = ui::bounds(m_scrollView).width();
    m_scrollView->setContentOffset(QPointF(w, 0), false);
    // Before the first layout the width is zero and pageForOffset would answer 0, so page 1 is
    // recorded directly; a later layoutBody turns it into the right offset.
    if (w > 0)
        updatePageFromOffset();
    else
        m_profileNavigationView->setCurrentPage(1);
}

void ZVProfileViewController::registerNotification() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, UserViewModel::kNotification_DidLogin,
                       [this](const Notification &n) { userDidLogin(n); });
    center.addObserver(this, UserViewModel::kNotification_DidLogout,
                       [this](const Notification &n) { userDidLogout(n); });
    center.addObserver(this, UserViewModel::kNotification_UserInfoDidUpdate,
                       [this](const Notification &n) { userInfoUpdate(n); });
}

void ZVProfileViewController::userDidLogin(const Notification &n) {
    // The record is taken from the notification itself; the layout is then switched to the
    // logged-in form.
    m_profileHeaderView->setItem(recordOf(n));
    configureUIAccordingLogin();
}

void ZVProfileViewController::userDidLogout(const Notification &) {
    m_profileHeaderView->setItem(nullptr);
    configureUIAccordingLogin();
}

void ZVProfileViewController::userInfoUpdate(const Notification &n) {
    m_profileHeaderView->setItem(recordOf(n));
}

void ZVProfileViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The head takes the place of the navigation bar here. viewWillDisappear brings the bar back
    // for the screens pushed from this one.
    if (ui::NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    // The stored record is shown at once while a newer one is requested; userInfoUpdate puts any
    // record announced later into the head.
    m_profileHeaderView->setItem(UserViewModel::sharedInstance().curUserAll());
    UserViewModel::sharedInstance().getCurUserInfo();
}

void ZVProfileViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    if (ui::NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

// Answers whether the tab may be shown. For a tab other than 1 without a login it raises the login
// sheet over the tab bar controller, answers false and leaves the pages where they are.
bool ZVProfileViewController::didSelectIndex(qint64 index) {
    if (index != 1 && !UserViewModel::sharedInstance().isLogin()) {
        ZVLoginPanelViewController::showOnViewController(tabBarController());
        return false;
    }
    // Page 1 at a width of 320 means offset 320. The move is animated, and the current page is set
    // from the offset when the animation ends.
    m_scrollView->setContentOffset(QPointF(qreal(index) * ui::bounds(m_scrollView).width(), 0), true);
    return true;
}

void ZVProfileViewController::updatePageFromOffset() {
    m_profileNavigationView->setCurrentPage(
        pageForOffset(m_scrollView->contentOffset().x(), ui::bounds(m_scrollView).width()));
}

void ZVProfileViewController::scrollViewDidEndDecelerating(ui::ScrollView *scrollView) {
    // Only the paging view decides the page; the end of any other scroll view's movement is
    // ignored.
    if (scrollView == m_scrollView)
        updatePageFromOffset();
}

void ZVProfileViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView *scrollView) {
    // A tab's move ends here rather than in a deceleration; the page is kept the same way.
    if (scrollView == m_scrollView)
        updatePageFromOffset();
}

// Takes ownership of the screen: without a navigation controller it is deleted here, so callers
// can pass a new one straight in. A null screen is accepted, since deleting null does nothing.
void ZVProfileViewController::pushScreen(ui::ViewController *screen) {
    ui::NavigationController *nav = navigationController();
    if (nav && screen)
        nav->pushViewController(screen, true);
    else
        delete screen;
}

void ZVProfileViewController::settingsBtnClick() {
    pushScreen(UIStoryboardUtil::instantiateViewControllerFrom(QStringLiteral("ZVSettings"),
                                                               QStringLiteral("ZVSettingsController")));
}

void ZVProfileViewController::informationBtnClick() {
    ui::ViewController *messages = UIStoryboardUtil::instantiateViewControllerFrom(
        QStringLiteral("ZVInformation"), QStringLiteral("ZVSystemMsgViewController"));
    // Tested here as well as in pushScreen, because the badge may be reset only when the messages
    // really open. Leaving it to pushScreen would clear the badge even if nothing was shown.
    if (!messages || !navigationController()) {
        delete messages;
        return;
    }
    pushScreen(messages);
    PushHandler::sharedHandler().resetRedBadge(ZVRedBadgeTypeSystem);
}

void ZVProfileViewController::rechargeBtnClick() {
    pushScreen(UIStoryboardUtil::instantiateViewControllerFrom(ZVRechargeViewController::kStoryboard,
                                                               QStringLiteral("ZVRechargeViewController")));
}

void ZVProfileViewController::incomeBtnClick() {
    pushScreen(ZVWebScreen::make(ZVWebPages::pageAddress(QStringLiteral("income"))));
}

void ZVProfileViewController::taskBtnClick() {
    pushScreen(ZVWebScreen::make(ZVWebPages::pageAddress(QStringLiteral("tasks"))));
}

// Serves both the icon's tap and the name button: the user's details when logged in, the login
// sheet otherwise.
void ZVProfileViewController::profileHeadClick() {
    if (!UserViewModel::sharedInstance().isLogin()) {
        ZVLoginPanelViewController::showOnViewController(tabBarController());
        return;
    }
    pushScreen(UIStoryboardUtil::instantiateViewControllerFrom(QStringLiteral("ZVSettings"),
                                                               QStringLiteral("ZVUserInfoController")));
}
