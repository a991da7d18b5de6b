#pragma once

#include "app/ZVBaseViewController.h"
#include "app/version/FadeAnimator.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QLineEdit>
#include <QPointer>

// The login sheet any screen raises when an action needs a logged-in user: a card in the middle of
// the screen over the dimmed content, with phone and password and a login button. It closes itself
// as soon as any login succeeds, and on its close button or a tap outside the card. Whenever it
// closes it posts "Zorv.UserLogin.kZVLoginPanelViewControllerDidDismissChangedNotification".
class ZVLoginPanelViewController : public ZVBaseViewController, public ui::TransitioningDelegate {
    Q_OBJECT
public:
    static const QString kDidDismissNotification;

    // A new sheet, presented animated over the given controller (and whatever that presents).
    static ZVLoginPanelViewController *showOnViewController(ui::ViewController *controller);

    ZVLoginPanelViewController();
    ~ZVLoginPanelViewController() override;

    void dismiss();

    QWidget *panelContainerView() const { return m_panel; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *passwordField() const { return m_password; }
    ui::Button *loginBtn() const { return m_loginBtn; }
    ui::Button *closeBtn() const { return m_closeBtn; }

    ui::AnimatedTransitioning *animationControllerForPresented(ui::ViewController *presented,
                                                               ui::ViewController *presenting) override;
    ui::AnimatedTransitioning *animationControllerForDismissed(ui::ViewController *dismissed) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanel(double seconds = 0);
    void loginBtnClick();
    void userDidLogin();

    QPointer<ui::View> m_panel;
    QPointer<ui::Label> m_titleLabel;
    QPointer<QLineEdit> m_phone;
    QPointer<QLineEdit> m_password;
    QPointer<ui::Button> m_loginBtn;
    QPointer<ui::Button> m_closeBtn;
    bool m_dismissing = false;
    qreal m_keyboardTop = -1; // the keyboard's top edge in the sheet while it is up
    FadeAnimator m_presentAnimator{0};
    FadeAnimator m_dismissAnimator{1};
};
