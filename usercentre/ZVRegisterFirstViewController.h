#pragma once

#include "usercentre/ZVLoginFormViewController.h"

#include "usercentre/ZVCheckCodeButton.h"

// Sign-up, step 1: the mobile number, the SMS code sent to it ("business" "1") and a password;
// the service checks the code, then step 2 takes the profile.
class ZVRegisterFirstViewController : public ZVLoginFormViewController {
    Q_OBJECT
public:
    explicit ZVRegisterFirstViewController(QObject *parent = nullptr);
    static void registerScreens();

    ZVPhoneTextField *phoneField() const { return m_phoneField; }
    QLineEdit *passField() const { return m_passField; }
    QLineEdit *checkCodeTield() const { return m_checkCodeTield; }
    ZVCheckCodeButton *checkCodeBtn() const { return m_checkCodeBtn; }
    ui::Button *nextBtn() const { return m_nextBtn; }

    void checkCodeBtnClick();
    void nextBtnClick();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutFooter(qreal width) override;

private:
    void setupUI();

    QPointer<ZVPhoneTextField> m_phoneField;
    QPointer<QLineEdit> m_passField;
    QPointer<QLineEdit> m_checkCodeTield;
    QPointer<ZVCheckCodeButton> m_checkCodeBtn;
    QPointer<ui::Button> m_nextBtn;
};
