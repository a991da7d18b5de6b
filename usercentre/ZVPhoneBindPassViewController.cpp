/*
 * Builds a form of phone, SMS code and password rows and submits it in one of two ways, picked by
 * m_type. The button and the return-key chain both end in doneBtnClick, which checks the fields
 * and goes on to bindPhone for type 1 or resetPass for any other value. Replies come back to
 * lambdas that hold the screen weakly, so one that arrives after the screen has gone touches no
 * field. On success the caller's block runs first and the screen is popped after it. Type and
 * phone number have to be set before the view loads, because the rows are built from them once.
 */
#include "usercentre/ZVPhoneBindPassViewController.h"

#include "app/TipManager.h"
#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"
#include "usercentre/ZVCheckCodeButton.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QLineEdit>

ZVPhoneBindPassViewController::ZVPhoneBindPassViewController(QObject *parent)
    : ZVLoginFormViewController(parent) {
    // m_type still has its default 0 here, so this is the reset title until setType or initUI sets
    // it again.
    setTitle(titleForType(m_type));
}

void ZVPhoneBindPassViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVLogin"),
                                             QStringLiteral("ZVPhoneBindPassViewController"),
                                             [] { return new ZVPhoneBindPassViewController; });
}

// Only the title follows a later change. The password placeholder and the locked number are fixed
// while the view loads, so call this before the screen is shown.
void ZVPhoneBindPassViewController::setType(qint64 type) {
    m_type = type;
    setTitle(titleForType(type));
}

QString ZVPhoneBindPassViewController::titleForType(qint64 type) {
    return type == 1 ? QStringLiteral("绑定手机") : QStringLiteral("重置密码");
}

// Types 0 and 2 share one code because both end in resetPass; the value sent has to match the
// request the SMS code will be used for.
QString ZVPhoneBindPassViewController::businessForType(qint64 type) {
    return type == 1 ? QStringLiteral("5") : QStringLiteral("2");
}

void ZVPhoneBindPassViewController::viewDidLoad() {
    initUI();
    if (m_type == 2) {
        // setText does not emit textEdited, so the field's regrouping does not run and the number
        // appears exactly as it was given. phoneNumString() drops anything but digits when it is
        // read back.
        m_phoneField->setText(m_phoneNumber);
        m_phoneField->setEnabled(false);
    }
}

void ZVPhoneBindPassViewController::initUI() {
    setTitle(titleForType(m_type));
    m_phoneField = new ZVPhoneTextField;
    configureField(m_phoneField, QStringLiteral("请输入手机号"));
    addFieldRow(QStringLiteral("手机号"), m_phoneField);
    m_checkCodeBtn = new ZVCheckCodeButton;
    // Only the size is chosen here, 100 by 32; the button is handed to addFieldRow together with
    // the code field of its row.
    ui::setFrame(m_checkCodeBtn, QRectF(0, 0, 100, 32));
    connect(m_checkCodeBtn, &ui::Button::touchUpInside, this,
            &ZVPhoneBindPassViewController::checkCodeBtnClick);
    m_checkCodeTield = new QLineEdit;
    configureCodeField(m_checkCodeTield, QStringLiteral("请输入验证码"));
    addFieldRow(QStringLiteral("验证码"), m_checkCodeTield, m_checkCodeBtn);
    m_passField = new QLineEdit;
    configureField(m_passField, m_type == 1 ? QStringLiteral("请设置密码，至少6位")
                                            : QStringLiteral("请输入新密码，至少6位"));
    m_passField->setEchoMode(QLineEdit::Password);
    addFieldRow(QStringLiteral("密码"), m_passField);
    // The fields are listed in row order, and the closing action is the same doneBtnClick as the
    // button's, so submitting from the keyboard passes the same checks.
    chainReturnKeys({m_phoneField, m_checkCodeTield, m_passField}, [this] { doneBtnClick(); });
    m_doneBtn = mainButton(QStringLiteral("完成"), footer(100));
    connect(m_doneBtn, &ui::Button::touchUpInside, this, &ZVPhoneBindPassViewController::doneBtnClick);
}

void ZVPhoneBindPassViewController::layoutFooter(qreal width) {
    // The button keeps 15 points free on both sides: a width of 320 gives 290. It ends at 30 + 44
    // = 74, inside the 100 asked of footer() in initUI.
    ui::setFrame(m_doneBtn, QRectF(15, 30, width - 30, 44));
}

void ZVPhoneBindPassViewController::viewDidAppear(bool animated) {
    ZVLoginFormViewController::viewDidAppear(animated);
    // For type 2 the phone field is disabled and cannot take the focus, so typing starts at the
    // code.
    if (m_type == 2)
        m_checkCodeTield->setFocus();
    else
        m_phoneField->setFocus();
}

bool ZVPhoneBindPassViewController::evaluatePhone() {
    // The class name is needed: this overload hides the inherited one, and an unqualified call
    // with two arguments would not compile.
    return ZVLoginFormViewController::evaluatePhone(m_phoneField, QStringLiteral("手机号码不正确！"));
}

// Asks for an SMS code for the number in the field. Only the phone is checked, since code and
// password are normally still empty at this point. The countdown starts in the reply and not at
// the tap, so a request that fails does not start it.
void ZVPhoneBindPassViewController::checkCodeBtnClick() {
    if (!evaluatePhone())
        return;
    // The reply can outlive the screen and its button, so both are held weakly and tested before
    // use. takeCaret is prepared at the tap but called only after a success.
    QPointer<ZVPhoneBindPassViewController> self(this);
    QPointer<ZVCheckCodeButton> button(m_checkCodeBtn);
    UserViewModel::sharedInstance().getVerifyCodeWithPhone(
        m_phoneField->phoneNumString(), businessForType(m_type),
        [self, button, takeCaret = caretLater(m_checkCodeTield)](const std::optional<ZVError> &error) {
            if (!self)
                return;
            // A failed connection says so; the service's refusals come from the reply handling.
            if (error) {
                if (error->domain == ZVHTTPAPIManager::kTransportErrorDomain)
                    TipManager::showError(errorText(*error));
                return;
            }
            if (button)
                button->reStartCountDown();
            takeCaret();
        });
}

void ZVPhoneBindPassViewController::doneBtnClick() {
    // The checks stop at the first one that fails, in row order, so a wrong phone number is dealt
    // with before the code or password is looked at.
    if (!evaluatePhone() || !evaluateCheckCode(m_checkCodeTield) || !evaluatePass(m_passField))
        return;
    if (m_type == 1)
        bindPhone();
    else
        resetPass();
}

void ZVPhoneBindPassViewController::resetPass() {
    // Taken once at sending and captured, so the block below receives the number the reset was
    // made for even if the field is edited while the request runs.
    const QString mobile = m_phoneField->phoneNumString();
    const QVariantMap params{{QStringLiteral("mobile"), mobile},
                             {QStringLiteral("password"), m_passField->text()},
                             {QStringLiteral("sms_code"), m_checkCodeTield->text()}};
    m_doneBtn->setEnabled(false);
    QPointer<ZVPhoneBindPassViewController> self(this);
    UserViewModel::sharedInstance().resetPwd(params, [self, mobile](const std::optional<ZVError> &error) {
        if (!self)
            return;
        // Turned on again before the outcome is examined, so the button works after a failure as
        // well.
        self->m_doneBtn->setEnabled(true);
        if (error)
            return TipManager::showError(errorText(*error));
        // The block runs before the pop, so the form underneath already has the number when it
        // comes back into view.
        if (self->resetSuccessedBlock)
            self->resetSuccessedBlock(mobile);
        if (ui::NavigationController *nav = self->navigationController())
            nav->popViewControllerAnimated(true);
        TipManager::showTip(QStringLiteral("重置密码成功"));
    });
}

void ZVPhoneBindPassViewController::bindPhone() {
    QVariantMap params{{QStringLiteral("mobile"), m_phoneField->phoneNumString()},
                       {QStringLiteral("password"), m_passField->text()},
                       {QStringLiteral("sms_code"), m_checkCodeTield->text()}};
    // insert() replaces an existing key, so an entry of thirdParams named "mobile", "password" or
    // "sms_code" wins over the typed value. With thirdParams empty only the three fields are sent.
    for (auto it = thirdParams.cbegin(); it != thirdParams.cend(); ++it)
        params.insert(it.key(), it.value());
    m_doneBtn->setEnabled(false);
    QPointer<ZVPhoneBindPassViewController> self(this);
    ZVAPIRequest::create(params, QStringLiteral("/passport/user/mobileBind"), 1)
        ->sendRequestSuccess(
            [self](const std::shared_ptr<ZVAPIResult> &result) {
                // The account has a phone now: the stored record learns it, screen or no screen.
                UserViewModel::sharedInstance().getCurUserInfo();
                if (!self)
                    return;
                self->m_doneBtn->setEnabled(true);
                // A missing result or a reply without an object under "data" fails the isObject()
                // test: the block is then skipped, but the screen still closes.
                const QJsonValue data =
                    result ? result->dictionary().value(QStringLiteral("data")) : QJsonValue();
                if (data.isObject() && self->bindSuccessedBlock)
                    self->bindSuccessedBlock(data.toObject());
                if (ui::NavigationController *nav = self->navigationController())
                    nav->popViewControllerAnimated(true);
            },
            [self](const ZVError &error) {
                if (!self)
                    return;
                self->m_doneBtn->setEnabled(true);
                TipManager::showError(errorText(error));
            });
}
