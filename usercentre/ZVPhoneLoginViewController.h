#pragma once

#include "usercentre/ZVLoginFormViewController.h"

// Login with a mobile number and a password. It never closes itself after a login: the login sheet
// under it hears the login and closes this screen and then itself. It leads to password reset and
// registration.
class ZVPhoneLoginViewController : public ZVLoginFormViewController {
    Q_OBJECT
public:
    explicit ZVPhoneLoginViewController(QObject *parent = nullptr);
    static void registerScreens();

    ZVPhoneTextField *phoneField() const { return m_phoneField; }
    QLineEdit *passField() const { return m_passField; }
    ui::Button *loginBtn() const { return m_loginBtn; }
    ui::Button *forgetPassBtn() const { return m_forgetBtn; }
    ui::Button *registerBtn() const { return m_registerBtn; }

    void loginBtnClick();
    void fogetPassClick();
    void registerClick();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutFooter(qreal width) override;
    void didSelectRow(int row) override;

private:
    bool evaluateInput();
    void phoneTextFieldEditingChanged();

    QPointer<ZVPhoneTextField> m_phoneField;
    QPointer<QLineEdit> m_passField;
    QPointer<ui::Button> m_loginBtn;
    QPointer<ui::Button> m_forgetBtn;
    QPointer<ui::Button> m_registerBtn;
};
