#include "usercentre/ZVLoginPanelViewController.h"

#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVViewStyleConfigurator.h"
#include "app/util/ZVInputChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/View.h"

#include <QLineEdit>
#include <QMouseEvent>

const QString ZVLoginPanelViewController::kDidDismissNotification =
    QStringLiteral("Zorv.UserLogin.kZVLoginPanelViewControllerDidDismissChangedNotification");

namespace {

QLineEdit *field(QWidget *parent, const QString &placeholder) {
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setFont(ui::systemFont(15));
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border-bottom: 1px solid #e5e5e5; background: white; }"));
    return edit;
}

} // namespace

ZVLoginPanelViewController::ZVLoginPanelViewController() {
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    setTransitioningDelegate(this);
}

ZVLoginPanelViewController::~ZVLoginPanelViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

ZVLoginPanelViewController *ZVLoginPanelViewController::showOnViewController(ui::ViewController *controller) {
    if (!controller)
        return nullptr;
    auto *sheet = new ZVLoginPanelViewController;
    controller->presentViewController(sheet, true);
    return sheet;
}

void ZVLoginPanelViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->onLayout = [this] { layoutPanel(); };
    root->installEventFilter(this);

    auto *panel = new ui::View(root);
    panel->setBackgroundColor(Qt::white);
    panel->setCornerRadius(8);
    m_panel = panel;

    m_titleLabel = new ui::Label(QStringLiteral("手机号登录"), panel);
    m_titleLabel->setPixelFont(17, true);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_closeBtn = new ui::Button(panel);
    m_closeBtn->setImage(ui::imageNamed(QStringLiteral("Title_close")));
    connect(m_closeBtn, &ui::Button::touchUpInside, this, &ZVLoginPanelViewController::dismiss);

    m_phone = field(panel, QStringLiteral("请输入手机号"));
    m_phone->setMaxLength(11);
    m_phone->setInputMethodHints(Qt::ImhDigitsOnly);
    m_password = field(panel, QStringLiteral("请输入密码"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(32);

    m_loginBtn = new ui::Button(panel);
    m_loginBtn->setTitle(QStringLiteral("登录"));
    m_loginBtn->setPixelFont(17);
    ZVViewStyleConfigurator::configBtn(m_loginBtn);
    connect(m_loginBtn, &ui::Button::touchUpInside, this, &ZVLoginPanelViewController::loginBtnClick);
    connect(m_password, &QLineEdit::returnPressed, this, &ZVLoginPanelViewController::loginBtnClick);

    setView(root);
}

void ZVLoginPanelViewController::viewDidLoad() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, UserViewModel::kNotification_DidLogin, [this](const auto &) { userDidLogin(); });
    // The card moves up out of the keyboard's way while one of its fields is being typed into.
    center.addObserver(this, ui::kKeyboardWillChangeFrameNotification, [this](const Notification &n) {
        const QRectF end = n.userInfo.value(ui::kKeyboardFrameEndUserInfoKey).toRectF();
        const double seconds = n.userInfo.value(ui::kKeyboardAnimationDurationUserInfoKey).toDouble();
        m_keyboardTop = end.isValid() ? end.top() : -1;
        layoutPanel(seconds);
    });
}

void ZVLoginPanelViewController::layoutPanel(double seconds) {
    QWidget *root = viewIfLoaded();
    if (!root || !m_panel)
        return;
    const QRectF b = ui::bounds(root);
    const qreal w = qMin<qreal>(b.width(), 375) - 40;
    const qreal h = w * 570 / 670;
    qreal y = (b.height() - h) / 2;
    if (m_keyboardTop >= 0 && m_keyboardTop < b.height())
        y = qMax<qreal>(20, qMin(y, m_keyboardTop - 10 - h));
    const QRectF card((b.width() - w) / 2, y, w, h);
    if (seconds > 0)
        ui::Animator::animate(seconds, {ui::Change::frameTo(m_panel, card)});
    else
        m_panel->setFrame(card);
    ui::setFrame(m_titleLabel, QRectF(44, 12, w - 88, 30));
    ui::setFrame(m_closeBtn, QRectF(w - 44, 5, 44, 44));
    ui::setFrame(m_phone, QRectF(24, 60, w - 48, 40));
    ui::setFrame(m_password, QRectF(24, 110, w - 48, 40));
    ui::setFrame(m_loginBtn, QRectF(24, h - 24 - 44, w - 48, 44));
}

bool ZVLoginPanelViewController::eventFilter(QObject *watched, QEvent *event) {
    // A tap on the dimmed area closes the sheet; taps on the card never do.
    if (watched == viewIfLoaded() && event->type() == QEvent::MouseButtonRelease && m_panel) {
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        if (!ui::frame(m_panel).contains(at)) {
            dismiss();
            return true;
        }
    }
    return ZVBaseViewController::eventFilter(watched, event);
}

void ZVLoginPanelViewController::loginBtnClick() {
    const QString phone = m_phone->text().trimmed();
    const QString password = m_password->text();
    if (!ZVInputChecker::evaluatePhoneNum(phone)) {
        TipManager::showError(QStringLiteral("请输入正确的手机号"));
        return;
    }
    if (password.isEmpty()) {
        TipManager::showError(QStringLiteral("请输入密码"));
        return;
    }
    // Success closes the sheet through the login notification; the service's refusals are shown
    // by the reply handling, a failed connection here.
    UserViewModel::sharedInstance().loginWithPhone(phone, password, [](const std::optional<ZVError> &error) {
        if (error && error->domain == ZVHTTPAPIManager::kTransportErrorDomain)
            TipManager::showError(QStringLiteral("网络异常，请稍后重试"));
    });
}

void ZVLoginPanelViewController::userDidLogin() {
    if (QWidget *root = viewIfLoaded())
        root->hide();
    dismiss();
}

void ZVLoginPanelViewController::dismiss() {
    if (m_dismissing)
        return;
    m_dismissing = true;
    NotificationCenter::defaultCenter().post(kDidDismissNotification);
    dismissViewControllerAnimated(true);
}

ui::AnimatedTransitioning *ZVLoginPanelViewController::animationControllerForPresented(ui::ViewController *,
                                                                                       ui::ViewController *) {
    return &m_presentAnimator;
}

ui::AnimatedTransitioning *ZVLoginPanelViewController::animationControllerForDismissed(ui::ViewController *) {
    return &m_dismissAnimator;
}
