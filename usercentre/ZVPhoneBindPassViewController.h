#pragma once

#include "usercentre/ZVLoginFormViewController.h"

#include <QVariantMap>

#include <functional>

#include "usercentre/ZVCheckCodeButton.h"

// One screen for three jobs, by type: 0 password reset (logged out), 1 binding a phone to the
// logged-in account (with a password), 2 a new password for the bound phone, whose number is shown
// locked. Each takes a number, an SMS code ("5" for binding, "2" otherwise) and a password.
class ZVPhoneBindPassViewController : public ZVLoginFormViewController {
    Q_OBJECT
public:
    explicit ZVPhoneBindPassViewController(QObject *parent = nullptr);
    static void registerScreens();

    qint64 type() const { return m_type; }
    void setType(qint64 type);
    // For type 2: the full bound number (never a masked one).
    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString &number) { m_phoneNumber = number; }
    std::function<void(const QJsonObject &data)> bindSuccessedBlock;
    // After a reset, with the number it was made for: the login form shows it again.
    std::function<void(const QString &mobile)> resetSuccessedBlock;
    QVariantMap thirdParams;

    static QString titleForType(qint64 type);
    static QString businessForType(qint64 type);

    ZVPhoneTextField *phoneField() const { return m_phoneField; }
    QLineEdit *passField() const { return m_passField; }
    QLineEdit *checkCodeTield() const { return m_checkCodeTield; }
    ZVCheckCodeButton *checkCodeBtn() const { return m_checkCodeBtn; }
    ui::Button *doneBtn() const { return m_doneBtn; }

    void checkCodeBtnClick();
    void doneBtnClick();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutFooter(qreal width) override;

private:
    void initUI();
    bool evaluatePhone();
    void resetPass();
    void bindPhone();

    qint64 m_type = 0;
    QString m_phoneNumber;
    QPointer<ZVPhoneTextField> m_phoneField;
    QPointer<QLineEdit> m_passField;
    QPointer<QLineEdit> m_checkCodeTield;
    QPointer<ZVCheckCodeButton> m_checkCodeBtn;
    QPointer<ui::Button> m_doneBtn;
};
