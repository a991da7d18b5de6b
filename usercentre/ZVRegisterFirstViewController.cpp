/*
 * Gathers the first half of a sign-up and passes it on as a parameter map. The form is built once
 * when the view loads, and from then on two asynchronous calls to the shared UserViewModel drive
 * it. One requests the SMS code and starts the resend countdown. The other verifies that code and,
 * on success, fills the parameters of the second step and pushes it. Both answers may arrive after
 * the screen is gone, so their callbacks hold a QPointer and stop when it is null.
 */
#include "usercentre/ZVRegisterFirstViewController.h"

#include "app/TipManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"
#include "usercentre/ZVCheckCodeButton.h"
#include "usercentre/ZVPhoneTextField.h"
#include "usercentre/ZVRegisterSecondViewController.h"

#include <QLineEdit>

ZVRegisterFirstViewController::ZVRegisterFirstViewController(QObject *parent)
    : ZVLoginFormViewController(parent) {
    setTitle(QStringLiteral("注册"));
}

void ZVRegisterFirstViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVLogin"),
                                             QStringLiteral("ZVRegisterFirstViewController"),
                                             [] { return new ZVRegisterFirstViewController; });
}

// The widgets exist only from here on; until then the accessors return null.
void ZVRegisterFirstViewController::viewDidLoad() {
    setupUI();
}

void ZVRegisterFirstViewController::setupUI() {
    m_phoneField = new ZVPhoneTextField;
    configureField(m_phoneField, QStringLiteral("请输入手机号"));
    m_checkCodeBtn = new ZVCheckCodeButton;
    ui::setFrame(m_checkCodeBtn, QRectF(0, 0, 100, 32));
    connect(m_checkCodeBtn, &ui::Button::touchUpInside, this,
            &ZVRegisterFirstViewController::checkCodeBtnClick);
    addFieldRow(QStringLiteral("手机号"), m_phoneField);
    m_checkCodeTield = new QLineEdit;
    configureCodeField(m_checkCodeTield, QStringLiteral("请输入验证码"));
    addFieldRow(QStringLiteral("验证码"), m_checkCodeTield, m_checkCodeBtn);
    m_passField = new QLineEdit;
    configureField(m_passField, QStringLiteral("请设置密码，至少6位"));
    m_passField->setEchoMode(QLineEdit::Password);
    addFieldRow(QStringLiteral("密码"), m_passField);
    // The fields are listed in the order of their rows. The lambda leads to the same
    // nextBtnClick() as the button, so the same checks apply on either way in.
    chainReturnKeys({m_phoneField, m_checkCodeTield, m_passField}, [this] { nextBtnClick(); });

    m_nextBtn = mainButton(QStringLiteral("下一步"), footer(100));
    connect(m_nextBtn, &ui::Button::touchUpInside, this, &ZVRegisterFirstViewController::nextBtnClick);
    // Pushed from phone login it has a back button; presented over the sheet it closes.
    if (navigationController() && navigationController()->viewControllers().value(0) == this)
        addCloseBtn();
}

// The button ends at 30 + 44 = 74, inside the 100 high footer; a width of 375 gives a 345 wide
// button.
void ZVRegisterFirstViewController::layoutFooter(qreal width) {
    ui::setFrame(m_nextBtn, QRectF(15, 30, width - 30, 44));
}

void ZVRegisterFirstViewController::viewDidAppear(bool animated) {
    ZVLoginFormViewController::viewDidAppear(animated);
    m_phoneField->setFocus();
}

void ZVRegisterFirstViewController::checkCodeBtnClick() {
    if (!evaluatePhone(m_phoneField, QStringLiteral("手机号码不正确！")))
        return;
    QPointer<ZVRegisterFirstViewController> self(this);
    QPointer<ZVCheckCodeButton> button(m_checkCodeBtn);
    // The purpose "1" must match the one nextBtnClick() verifies with. caretLater() is evaluated
    // now, as the request goes out, but its result runs only after success.
    UserViewModel::sharedInstance().getVerifyCodeWithPhone(
        m_phoneField->phoneNumString(), QStringLiteral("1"),
        [self, button, takeCaret = caretLater(m_checkCodeTield)](const std::optional<ZVError> &error) {
            if (!self)
                return;
            if (error)
                return TipManager::showError(errorText(*error));
            // The countdown starts only once the service has accepted the request, so a failed one
            // can be repeated at once.
            if (button)
                button->reStartCountDown();
            takeCaret();
        });
}

void ZVRegisterFirstViewController::nextBtnClick() {
    // The checks run left to right and stop at the first failure, so later fields are not looked
    // at and no request is sent.
    if (!evaluatePhone(m_phoneField, QStringLiteral("手机号码不正确！")) ||
        !evaluateCheckCode(m_checkCodeTield) || !evaluatePass(m_passField))
        return;
    m_nextBtn->setEnabled(false);
    // Copies, so that step 2 gets exactly the number and code that were verified, even if the
    // fields are edited during the wait.
    const QString mobile = m_phoneField->phoneNumString();
    const QString code = m_checkCodeTield->text();
    QPointer<ZVRegisterFirstViewController> self(this);
    UserViewModel::sharedInstance().verifyCheckCode(
        code, mobile, QStringLiteral("1"), [self, mobile, code](const std::optional<ZVError> &error) {
            if (!self)
                return;
            // Enabled again before the error check, so that both outcomes give the button back.
            self->m_nextBtn->setEnabled(true);
            if (error)
                return TipManager::showError(errorText(*error));
            auto *step2 = qobject_cast<ZVRegisterSecondViewController *>(
                UIStoryboardUtil::instantiateViewControllerFrom(
                    QStringLiteral("ZVLogin"), QStringLiteral("ZVRegisterSecondViewController")));
            if (!step2 || !self->navigationController())
                return;
            QVariantMap params = step2->params();
            params.insert(QStringLiteral("password"), self->m_passField->text());
            params.insert(QStringLiteral("mobile"), mobile);
            params.insert(QStringLiteral("sms_code"), code);
            // The parameters must be set before the push, because step 2 reads them into its
            // widgets when its view loads.
            step2->setParams(params);
            self->navigationController()->pushViewController(step2, true);
        });
}
