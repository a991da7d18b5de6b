/*
 * Builds the phone and password form, passes its contents to UserViewModel for the login, and
 * pushes the reset and registration screens on the same navigation stack. The phone field reports
 * each edit, and a complete number moves the caret on to the password. Nothing here waits for the
 * login's outcome, as the callback handed over is empty. The reset screen reports back through a
 * block that refills the phone field before this form is seen again.
 */
#include "usercentre/ZVPhoneLoginViewController.h"

#include "app/session/UserViewModel.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"
#include "usercentre/ZVPhoneBindPassViewController.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QLineEdit>

ZVPhoneLoginViewController::ZVPhoneLoginViewController(QObject *parent) : ZVLoginFormViewController(parent) {
    setTitle(QStringLiteral("手机号登录"));
}

void ZVPhoneLoginViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVLogin"),
                                             QStringLiteral("ZVPhoneLoginViewController"),
                                             [] { return new ZVPhoneLoginViewController; });
}

void ZVPhoneLoginViewController::viewDidLoad() {
    m_phoneField = new ZVPhoneTextField;
    configureField(m_phoneField, QStringLiteral("请输入手机号"));
    // ZVPhoneTextField connects its own regrouping to textEdited in its constructor. Slots run in
    // the order they were connected, so this handler sees text that is already cleaned and
    // grouped.
    connect(m_phoneField, &QLineEdit::textEdited, this,
            &ZVPhoneLoginViewController::phoneTextFieldEditingChanged);
    addFieldRow(QStringLiteral("手机号"), m_phoneField);

    m_passField = new QLineEdit;
    configureField(m_passField, QStringLiteral("请输入密码"));
    m_passField->setEchoMode(QLineEdit::Password);
    addFieldRow(QStringLiteral("密码"), m_passField);
    // The chain follows the row order and ends in loginBtnClick, which checks the number just as
    // it does for a tap.
    chainReturnKeys({m_phoneField, m_passField}, [this] { loginBtnClick(); });

    QWidget *box = footer(140);
    m_loginBtn = mainButton(QStringLiteral("登录"), box);
    connect(m_loginBtn, &ui::Button::touchUpInside, this, &ZVPhoneLoginViewController::loginBtnClick);
    m_forgetBtn = textButton(QStringLiteral("忘记密码？"), box);
    connect(m_forgetBtn, &ui::Button::touchUpInside, this, &ZVPhoneLoginViewController::fogetPassClick);
    m_registerBtn = textButton(QStringLiteral("注册新帐号"), box);
    connect(m_registerBtn, &ui::Button::touchUpInside, this, &ZVPhoneLoginViewController::registerClick);
    // Only the first screen of a stack needs a way to close; one pushed later has a screen to go
    // back to. value(0) gives null for an empty stack, so the comparison simply fails.
    if (navigationController() && navigationController()->viewControllers().value(0) == this)
        addCloseBtn();
}

void ZVPhoneLoginViewController::layoutFooter(qreal width) {
    ui::setFrame(m_loginBtn, QRectF(15, 30, width - 30, 44));
    ui::setFrame(m_forgetBtn, QRectF(15, 84, 100, 30));
    ui::setFrame(m_registerBtn, QRectF(width - 115, 84, 100, 30));
}

void ZVPhoneLoginViewController::viewWillAppear(bool animated) {
    ZVLoginFormViewController::viewWillAppear(animated);
    // The caret is placed a little after the appearance begins. The call is tied to this screen,
    // and it is scheduled again each time the screen appears.
    DelayedCalls::after(this, 0.12, caretLater(m_phoneField));
}

void ZVPhoneLoginViewController::didSelectRow(int row) {
    // Row numbers follow the order of the addFieldRow calls in viewDidLoad: 0 is the phone, 1 the
    // password. A new row above them shifts both.
    if (row == 0)
        m_phoneField->setFocus();
    else if (row == 1)
        m_passField->setFocus();
}

// Checks the number alone; the password goes to the service as it was typed.
bool ZVPhoneLoginViewController::evaluateInput() {
    return evaluatePhone(m_phoneField, QStringLiteral("手机号码不正确"));
}

void ZVPhoneLoginViewController::loginBtnClick() {
    if (!evaluateInput())
        return;
    // A success closes this screen through the login notification; the service shows failures.
    UserViewModel::sharedInstance().loginWithPhone(m_phoneField->phoneNumString(), m_passField->text(),
                                                   [](const std::optional<ZVError> &) {});
}

void ZVPhoneLoginViewController::phoneTextFieldEditingChanged() {
    // Text still being composed may change again, so the focus stays in the field until the input
    // method has committed it.
    if (m_phoneField->isComposing())
        return;
    // Counts bare digits, not the dashes: "138-0013-800" has 10 and stays, "138-0013-8000" has 11
    // and moves on. The field keeps no more than 11, so this means a full number.
    if (m_phoneField->phoneNumString().size() > 10)
        m_passField->setFocus();
}

void ZVPhoneLoginViewController::fogetPassClick() {
    auto *reset =
        qobject_cast<ZVPhoneBindPassViewController *>(UIStoryboardUtil::instantiateViewControllerFrom(
            QStringLiteral("ZVLogin"), QStringLiteral("ZVPhoneBindPassViewController")));
    if (!reset || !navigationController())
        return;
    // The type goes in before the push because the reset form reads it while building its rows.
    reset->setType(0);
    // The form comes back with the number the password was reset for, ready for the new password.
    QPointer<ZVPhoneLoginViewController> self(this);
    // setPhoneNumString groups the number, so "13800138000" shows as "138-0013-8000". It does not
    // emit textEdited, so refilling the field does not throw the focus to the password.
    reset->resetSuccessedBlock = [self](const QString &mobile) {
        if (self && self->m_phoneField)
            self->m_phoneField->setPhoneNumString(mobile);
    };
    navigationController()->pushViewController(reset, true);
}

void ZVPhoneLoginViewController::registerClick() {
    // The screen is made by its registered name and used as a plain controller, so its class need
    // not be known here.
    ui::ViewController *step1 = UIStoryboardUtil::instantiateViewControllerFrom(
        QStringLiteral("ZVLogin"), QStringLiteral("ZVRegisterFirstViewController"));
    if (step1 && navigationController())
        navigationController()->pushViewController(step1, true);
}
