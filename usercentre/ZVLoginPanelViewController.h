#pragma once

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"
#include "app/version/FadeAnimator.h"
#include "platform/share/ShareService.h"

#include <QPointer>
#include <QVariantMap>

#include <optional>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "usercentre/SharedButton.h"

// The login sheet any screen raises when an action needs a logged-in user: a card in the middle of
// the screen over the dimmed content, with a login tile for each installed outside app (Weibo, QQ,
// WeChat), phone login and registration (each presented over the sheet), the user agreement, and
// closing by its close button or a tap outside the card. It closes itself, and whatever it
// presents, as soon as any login succeeds. Whenever it closes it posts
// "Zorv.UserLogin.kZVLoginPanelViewControllerDidDismissChangedNotification", once per sheet.
class ZVLoginPanelViewController : public ZVBaseViewController, public ui::TransitioningDelegate {
    Q_OBJECT
public:
    static const QString kDidDismissNotification;
    static constexpr qint64 kErrorCodeNewAccount = 110020;

    // A new sheet, presented animated over the given controller (and whatever that presents).
    // While a sheet is up, a second call raises none and answers the sheet that is up.
    static ZVLoginPanelViewController *showOnViewController(ui::ViewController *controller);
    static void registerScreens();

    ZVLoginPanelViewController();
    ~ZVLoginPanelViewController() override;

    void dismiss();

    ui::View *panelContainerView() const { return m_panel; }
    QWidget *shareBtnContainerView() const { return m_shareBtnContainerView; }
    QWidget *bgView() const { return m_bgView; }
    QList<SharedButton *> shareButtons() const;
    ui::Button *loginBtn() const { return m_loginBtn; }
    ui::Button *registerBtn() const { return m_registerBtn; }
    ui::Button *agreementBtn() const { return m_agreementBtn; }
    ui::Button *closeBtn() const { return m_closeBtn; }

    void shareBtnTaped(SharedButton *button);
    void phoneLoginBtnClick();
    void registerBtnClick();
    void agreementBtnClick();
    void closeBtnClick() { dismiss(); }

    void requestShareLoginWith(const QVariantMap &item);
    void loginWithShareInfos(const SocialAccount &account, const SocialLoginResponse &response);

    // The tiles' frames in the strip for n items on a screen W wide: width (W - 60) x 0.33, the
    // first left edge (W - 40 - w n) / 2.
    static QList<QRectF> tileFrames(int count, qreal screenWidth, qreal stripHeight);

    ui::AnimatedTransitioning *animationControllerForPresented(ui::ViewController *presented,
                                                               ui::ViewController *presenting) override;
    ui::AnimatedTransitioning *animationControllerForDismissed(ui::ViewController *dismissed) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUI();
    void layoutPanel();
    void userDidLogin();
    void presentOverSheet(ui::ViewController *screen);
    void thirdLoginDidFinish(const std::optional<ZVError> &error, const QVariantMap &params,
                             const QVariantMap &profile);

    QPointer<ui::View> m_bgView;
    QPointer<ui::View> m_panel;
    QPointer<ui::View> m_shareBtnContainerView;
    QPointer<ui::Label> m_titleLabel;
    QPointer<ui::Button> m_loginBtn;
    QPointer<ui::Button> m_registerBtn;
    QPointer<ui::Button> m_agreementBtn;
    QPointer<ui::Button> m_closeBtn;
    bool m_dismissing = false;
    FadeAnimator m_presentAnimator{0};
    FadeAnimator m_dismissAnimator{1};
};
