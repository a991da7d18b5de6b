#pragma once

#include "usercentre/ZVLoginFormViewController.h"

#include <QVariantMap>

#include "platform/ui/views/ImageView.h"

// Sign-up, step 2: nick name, gender, age and an optional avatar; sends the sign-up, which logs the
// new user in. It also completes a sign-up after an outside account's login that the service
// answered as new, filled from that account.
class ZVRegisterSecondViewController : public ZVLoginFormViewController {
    Q_OBJECT
public:
    explicit ZVRegisterSecondViewController(QObject *parent = nullptr);
    static void registerScreens();

    // The sign-up values; whoever opens the screen fills them before its view loads.
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &params) { m_params = params; }

    QLineEdit *nameField() const { return m_nameField; }
    ui::Button *maleBtn() const { return m_maleBtn; }
    ui::Button *femaleBtn() const { return m_femaleBtn; }
    QLineEdit *ageField() const { return m_ageField; }
    ui::ImageView *avatarImgView() const { return m_avatarImgView; }
    ui::Button *registerBtn() const { return m_registerBtn; }

    void maleBtnClick();
    void femaleBtnClick();
    void avatarSelectClick();
    void registerBtnClick();

protected:
    void viewDidLoad() override;
    void layoutFooter(qreal width) override;
    void didSelectRow(int row) override;

private:
    void initUI();
    bool evaluateParams();
    void showAgeSelect();
    void showAvatarSelect();
    void pickAvatar(int source);

    QVariantMap m_params;
    QPointer<QLineEdit> m_nameField;
    QPointer<ui::Button> m_maleBtn;
    QPointer<ui::Button> m_femaleBtn;
    QPointer<QLineEdit> m_ageField;
    QPointer<ui::ImageView> m_avatarImgView;
    QPointer<ui::Button> m_avatarBtn;
    QPointer<ui::Button> m_registerBtn;
};
