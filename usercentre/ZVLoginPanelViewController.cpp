/*
 * Presents the login sheet and carries a login from the tapped button to its end.
 * showOnViewController reuses a sheet that is still up or makes one from the storyboard registry;
 * phone, registration and agreement screens are then presented on top of it in their own
 * navigation stacks. A social login runs through authorization, then the server request, then
 * thirdLoginDidFinish, which closes the sheet, reports the error or goes on to registration. Both
 * a login notification and a direct success end in dismiss(), which acts once per sheet.
 */
#include "usercentre/ZVLoginPanelViewController.h"

#include "app/TipManager.h"
#include "app/ZVNavigationController.h"
#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebScreen.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVViewStyleConfigurator.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "usercentre/SharedButton.h"
#include "usercentre/ZVLoginFormViewController.h"
#include "usercentre/ZVPhoneBindPassViewController.h"
#include "usercentre/ZVPhoneLoginViewController.h"
#include "usercentre/ZVRegisterFirstViewController.h"
#include "usercentre/ZVRegisterSecondViewController.h"
#include "usercentre/ZVSocalView.h"
#include "usercentre/ZVSocialLogin.h"

#include <QDate>
#include <QMouseEvent>

// Posted by dismiss() once per sheet, before the presenter is asked to take the sheet down, so an
// observer may still find it on screen.
const QString ZVLoginPanelViewController::kDidDismissNotification =
    QStringLiteral("Zorv.UserLogin.kZVLoginPanelViewControllerDidDismissChangedNotification");

namespace {

const QString kStoryboard = QStringLiteral("ZVLogin");
constexpr qreal kStripTop = 48;
constexpr qreal kStripHeight = 95;
// A tile holds its icon (6 from its top, 44 high) and its caption (at 60, 20 high) whole: a tile
// of 75 would cut the caption's foot off, as a view draws nothing outside itself.
constexpr qreal kTileHeight = 80;

// The sheet that is up, so that a second raiser does not stack another one on it.
QPointer<ZVLoginPanelViewController> &currentSheet() {
    // The guarded pointer turns null when the sheet is deleted, so no manual reset is needed. It
    // is returned by reference so that showOnViewController can store a new sheet in it.
    static QPointer<ZVLoginPanelViewController> sheet;
    return sheet;
}

} // namespace

ZVLoginPanelViewController::ZVLoginPanelViewController() {
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    // The sheet is its own transitioning delegate and supplies both animators from its members.
    setTransitioningDelegate(this);
}

ZVLoginPanelViewController::~ZVLoginPanelViewController() {
    // The login observer's callback captures this, so it must be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Has to run before anything here is instantiated by name, since the button handlers look their
// screens up in the same storyboard. showOnViewController calls it each time it makes a sheet.
void ZVLoginPanelViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(kStoryboard, QStringLiteral("ZVLoginPanelViewController"),
                                             [] { return new ZVLoginPanelViewController; });
    ZVPhoneLoginViewController::registerScreens();
    ZVRegisterFirstViewController::registerScreens();
    ZVRegisterSecondViewController::registerScreens();
    ZVPhoneBindPassViewController::registerScreens();
}

ZVLoginPanelViewController *ZVLoginPanelViewController::showOnViewController(ui::ViewController *controller) {
    if (!controller)
        return nullptr;
    // A sheet that is closing or no longer presented does not count as up, so a new one is made.
    // When one is reused it stays on the controller that first presented it, which may differ from
    // the one passed in.
    if (ZVLoginPanelViewController *up = currentSheet();
        up && !up->m_dismissing && up->presentingViewController())
        return up;
    registerScreens();
    auto *sheet = qobject_cast<ZVLoginPanelViewController *>(UIStoryboardUtil::instantiateViewControllerFrom(
        kStoryboard, QStringLiteral("ZVLoginPanelViewController")));
    // The cast gives null both for a failed lookup and for a controller of another type;
    // currentSheet() then keeps its old value.
    if (!sheet)
        return nullptr;
    currentSheet() = sheet;
    controller->presentViewController(sheet, true);
    return sheet;
}

// Centres a row of equal tiles in the card, which is 40 narrower than the screen. At a width of
// 375 each tile is 103.95 wide; three of them start at 11.575 and a single one at 115.525. In a
// strip 95 high they sit 7.5 from the top. A count of zero gives an empty list.
QList<QRectF> ZVLoginPanelViewController::tileFrames(int count, qreal screenWidth, qreal stripHeight) {
    QList<QRectF> frames;
    const qreal w = (screenWidth - 40 - 20) * 0.33;
    qreal x = (screenWidth - 40 - w * count) * 0.5;
    for (int i = 0; i < count; ++i, x += w)
        frames << QRectF(x, (stripHeight - kTileHeight) / 2, w, kTileHeight);
    return frames;
}

void ZVLoginPanelViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->onLayout = [this] { layoutPanel(); };
    // Watching the root from here lets the controller see taps outside the card without a view
    // subclass.
    root->installEventFilter(this);

    m_bgView = new ui::View(root);
    m_bgView->setBackgroundColor(Qt::black);
    // Lets a release on the backdrop land on the root, which is the one object eventFilter
    // compares against.
    m_bgView->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *panel = new ui::View(root);
    panel->setBackgroundColor(Qt::white);
    panel->setCornerRadius(8);
    m_panel = panel;

    m_titleLabel = new ui::Label(QStringLiteral("登录"), panel);
    m_titleLabel->setPixelFont(17, true);
    m_titleLabel->setTextColor(QColor(51, 51, 51));
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_closeBtn = new ui::Button(panel);
    m_closeBtn->setImage(ui::imageNamed(QStringLiteral("Title_close")));
    connect(m_closeBtn, &ui::Button::touchUpInside, this, &ZVLoginPanelViewController::closeBtnClick);

    m_shareBtnContainerView = new ui::View(panel);

    m_loginBtn = new ui::Button(panel);
    m_loginBtn->setTitle(QStringLiteral("手机号登录"));
    m_loginBtn->setPixelFont(16);
    m_loginBtn->setCornerRadius(4);
    connect(m_loginBtn, &ui::Button::touchUpInside, this, &ZVLoginPanelViewController::phoneLoginBtnClick);

    m_registerBtn = new ui::Button(panel);
    m_registerBtn->setTitle(QStringLiteral("注册新帐号"));
    m_registerBtn->setPixelFont(14);
    m_registerBtn->setTitleColor(QColor(246, 146, 0));
    connect(m_registerBtn, &ui::Button::touchUpInside, this, &ZVLoginPanelViewController::registerBtnClick);

    m_agreementBtn = new ui::Button(panel);
    m_agreementBtn->setTitle(QStringLiteral("《用户协议》"));
    m_agreementBtn->setPixelFont(14);
    m_agreementBtn->setTitleColor(QColor(153, 153, 153));
    connect(m_agreementBtn, &ui::Button::touchUpInside, this, &ZVLoginPanelViewController::agreementBtnClick);

    setView(root);
}

void ZVLoginPanelViewController::viewDidLoad() {
    initUI();
    // Fires for a login by any route, including the phone and registration forms shown above the
    // sheet.
    NotificationCenter::defaultCenter().addObserver(this, UserViewModel::kNotification_DidLogin,
                                                    [this](const Notification &) { userDidLogin(); });
}

void ZVLoginPanelViewController::initUI() {
    const ZVSocalView &apps = ZVSocalView::manager();
    // The buttons follow whatever items come back for the installed apps, so their number varies
    // and layoutPanel counts them instead of assuming three.
    const QList<QVariantMap> items =
        ZVSocialLogin::loginItems(apps.isWeiboInstalled(), apps.isQQInstalled(), apps.isWechatInstalled());
    for (const QVariantMap &item : items) {
        auto *button = new SharedButton(m_shareBtnContainerView);
        button->setInfo(item);
        connect(button, &ui::Button::touchUpInside, this, [this, button] { shareBtnTaped(button); });
    }
    m_bgView->setAlpha(0);
    ZVViewStyleConfigurator::configBtn(m_loginBtn);
}

// Gives an empty list before the view is loaded. Only direct children are taken, in creation
// order, which keeps the tiles in the order of the login items.
QList<SharedButton *> ZVLoginPanelViewController::shareButtons() const {
    return m_shareBtnContainerView
               ? m_shareBtnContainerView->findChildren<SharedButton *>(Qt::FindDirectChildrenOnly)
               : QList<SharedButton *>();
}

void ZVLoginPanelViewController::layoutPanel() {
    // A layout pass can come before loadView has finished; there is nothing to place until the
    // root is set and the panel exists.
    QWidget *root = viewIfLoaded();
    if (!root || !m_panel)
        return;
    const QRectF b = ui::bounds(root);
    ui::setFrame(m_bgView, b);
    // The shorter side sets the card's size, so rotation moves the card without resizing it. At
    // 375 by 667 and at 667 by 375 alike, the card is 335 wide and 285 high.
    const qreal screenWidth = qMin<qreal>(b.width(), b.height());
    const qreal w = screenWidth - 40;
    const qreal h = w * 570 / 670;
    m_panel->setFrame(QRectF((b.width() - w) / 2, (b.height() - h) / 2, w, h));
    ui::setFrame(m_titleLabel, QRectF(44, 12, w - 88, 26));
    ui::setFrame(m_closeBtn, QRectF(w - 44, 2, 44, 44));
    ui::setFrame(m_shareBtnContainerView, QRectF(0, kStripTop, w, kStripHeight));
    const QList<SharedButton *> buttons = shareButtons();
    const QList<QRectF> frames = tileFrames(int(buttons.size()), screenWidth, kStripHeight);
    for (int i = 0; i < buttons.size(); ++i)
        ui::setFrame(buttons.at(i), frames.at(i));
    ui::setFrame(m_loginBtn, QRectF(24, kStripTop + kStripHeight + 12, w - 48, 42));
    // Everything below the strip is measured from its constants: the login button spans 155 to 197
    // and the links 207 to 237, within a card 285 high on a 375 screen.
    const qreal linksTop = kStripTop + kStripHeight + 64;
    ui::setFrame(m_registerBtn, QRectF(18, linksTop, 100, 30));
    ui::setFrame(m_agreementBtn, QRectF(w - 18 - 110, linksTop, 110, 30));
}

bool ZVLoginPanelViewController::eventFilter(QObject *watched, QEvent *event) {
    // The close tap: only outside the card, so taps on the card never close the sheet.
    if (watched == viewIfLoaded() && event->type() == QEvent::MouseButtonRelease && m_panel) {
        // The position is relative to the root, and so is the panel's frame, so the two compare
        // directly.
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        if (!ui::frame(m_panel).contains(at)) {
            dismiss();
            // The release is consumed because the sheet has already begun to close.
            return true;
        }
    }
    return ZVBaseViewController::eventFilter(watched, event);
}

// Gives the screen a navigation stack of its own, which supplies the bar for its title and close
// button. The sheet stays underneath, so closing the form returns to it. A null screen, as from a
// failed lookup, presents nothing.
void ZVLoginPanelViewController::presentOverSheet(ui::ViewController *screen) {
    if (!screen)
        return;
    // Over the whole screen as the tab screens are, its bar under the status strip.
    auto *form = new ZVNavigationController(screen);
    form->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    presentViewController(form, true);
}

void ZVLoginPanelViewController::shareBtnTaped(SharedButton *button) {
    if (button && !button->info().isEmpty())
        requestShareLoginWith(button->info());
}

void ZVLoginPanelViewController::phoneLoginBtnClick() {
    presentOverSheet(UIStoryboardUtil::instantiateViewControllerFrom(
        kStoryboard, QStringLiteral("ZVPhoneLoginViewController")));
}

void ZVLoginPanelViewController::registerBtnClick() {
    presentOverSheet(UIStoryboardUtil::instantiateViewControllerFrom(
        kStoryboard, QStringLiteral("ZVRegisterFirstViewController")));
}

void ZVLoginPanelViewController::agreementBtnClick() {
    ui::ViewController *page = ZVWebScreen::make(ZVWebPages::pageAddress(QStringLiteral("agreement")));
    // The page ends up holding a bar item whose callback refers back to the page, so the callback
    // keeps only a guarded pointer.
    QPointer<ui::ViewController> guard(page);
    page->navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::imageNamed(QStringLiteral("Title_close")), [guard] {
            if (guard)
                guard->dismissViewControllerAnimated(true);
        }));
    page->setTitle(QStringLiteral("《用户协议》"));
    presentOverSheet(page);
}

void ZVLoginPanelViewController::requestShareLoginWith(const QVariantMap &item) {
    // Authorization may answer after the sheet has closed and been deleted; the answer is then
    // ignored.
    QPointer<ZVLoginPanelViewController> self(this);
    ZVSocialLogin::authorize(item.value(QStringLiteral("type")).toString(), view(), this,
                             [self](const SocialAccount &account, const SocialLoginResponse &response) {
                                 if (self)
                                     self->loginWithShareInfos(account, response);
                             });
}

void ZVLoginPanelViewController::loginWithShareInfos(const SocialAccount &account,
                                                     const SocialLoginResponse &response) {
    // One platform code goes into both the login parameters and the profile, so the two cannot
    // disagree about the platform.
    const QString code = ZVSocialLogin::serverPlatformCode(account.platformName);
    const QVariantMap params = ZVSocialLogin::loginParams(account, code);
    const QVariantMap profile =
        ZVSocialLogin::userInfoFrom(response.originalUserProfile, code, QDate::currentDate().year());
    QPointer<ZVLoginPanelViewController> self(this);
    // A reply after the sheet closed changes nothing here; the login itself still counts.
    UserViewModel::sharedInstance().thirdLoginWithParams(
        params, [self, params, profile](const std::optional<ZVError> &error) {
            if (self)
                self->thirdLoginDidFinish(error, params, profile);
        });
}

// Sorts the outcome into four cases: success closes the sheet, a connection failure shows a toast
// and leaves the sheet up for another try, a new account continues with the second registration
// step, and any other service error ends here.
void ZVLoginPanelViewController::thirdLoginDidFinish(const std::optional<ZVError> &error,
                                                     const QVariantMap &params, const QVariantMap &profile) {
    if (!error) {
        dismiss();
        return;
    }
    // Tested before the code, because a number from the transport domain is not a service code and
    // must not be compared with kErrorCodeNewAccount.
    if (error->domain == ZVHTTPAPIManager::kTransportErrorDomain) {
        TipManager::showError(ZVLoginFormViewController::errorText(*error));
        return;
    }
    if (error->code != kErrorCodeNewAccount)
        return; // the reply handling has shown the service's message
    auto *step2 =
        qobject_cast<ZVRegisterSecondViewController *>(UIStoryboardUtil::instantiateViewControllerFrom(
            kStoryboard, QStringLiteral("ZVRegisterSecondViewController")));
    if (!step2)
        return;
    // Starts from the profile and lays the login parameters over it. Where both have a key, insert
    // replaces the profile's value, so the values sent to the server win.
    QVariantMap values = profile;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        values.insert(it.key(), it.value());
    step2->setParams(values);
    // This screen is the root of its stack and has no earlier screen to go back to, so it needs a
    // close button.
    step2->addCloseBtn();
    presentOverSheet(step2);
}

void ZVLoginPanelViewController::userDidLogin() {
    // Hidden at once, so the card does not show again while the form above it slides away.
    if (QWidget *root = viewIfLoaded())
        root->hide();
    // A form on top is dismissed first and the sheet closes from its completion, so the two
    // dismissals run one after the other.
    if (presentedViewController()) {
        QPointer<ZVLoginPanelViewController> self(this);
        dismissViewControllerAnimated(true, [self] {
            if (self)
                self->dismiss();
        });
        return;
    }
    dismiss();
}

void ZVLoginPanelViewController::dismiss() {
    // One close per sheet: a social login's completion follows the login notification's close.
    if (m_dismissing)
        return;
    // Set before the notification is posted: an observer that calls dismiss() again gets an early
    // return, and one that raises the login sheet gets a new one instead of this closing one.
    m_dismissing = true;
    NotificationCenter::defaultCenter().post(kDidDismissNotification);
    // Through the presenter: the sheet goes with whatever it presents still.
    if (ui::ViewController *presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

ui::AnimatedTransitioning *ZVLoginPanelViewController::animationControllerForPresented(ui::ViewController *,
                                                                                       ui::ViewController *) {
    // The animator is a member and the caller gets a plain pointer to it, so the sheet has to
    // outlive the transition.
    return &m_presentAnimator;
}

ui::AnimatedTransitioning *ZVLoginPanelViewController::animationControllerForDismissed(ui::ViewController *) {
    return &m_dismissAnimator;
}
