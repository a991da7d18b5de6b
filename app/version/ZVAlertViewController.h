#pragma once

#include "app/ZVBaseViewController.h"
#include "app/version/FadeAnimator.h"

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

#include <QPointer>

// The system's own alert: a title, a content text, a close button and a sure button, on a
// card that slides up over the dimmed screen. Both buttons dismiss it; the owner adds what
// the sure button does besides.
class ZVAlertViewController : public ZVBaseViewController, public ui::TransitioningDelegate {
    Q_OBJECT
public:
    static ZVAlertViewController *alertControllerWithTitle(const QString &title, const QString &content);

    // Presents it over the given controller (and whatever that presents), with the fade transition.
    void showOnViewController(ui::ViewController *controller);

    ui::Label *titleLabel() const { return m_titleLabel; }
    ui::Label *contentLabel() const { return m_contentLabel; }
    ui::Button *closeBtn() const { return m_closeBtn; }
    ui::Button *sureBtn() const { return m_sureBtn; }

    ui::AnimatedTransitioning *animationControllerForPresented(ui::ViewController *presented,
                                                               ui::ViewController *presenting) override;
    ui::AnimatedTransitioning *animationControllerForDismissed(ui::ViewController *dismissed) override;

protected:
    void loadView() override;

private:
    ZVAlertViewController();
    void closeBtnClick();
    void sureBtnClick();
    void layoutCard();

    QPointer<ui::Label> m_titleLabel;
    QPointer<ui::Label> m_contentLabel;
    QPointer<ui::Button> m_closeBtn;
    QPointer<ui::Button> m_sureBtn;
    QPointer<QWidget> m_card;
    FadeAnimator m_presentAnimator{0};
    FadeAnimator m_dismissAnimator{1};
};
