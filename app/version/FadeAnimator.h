#pragma once

#include "platform/ui/controllers/ViewController.h"

// The transition of the alert, the login panel and the user-information editor: the screen
// slides up from the bottom edge while the content behind dims to half black; dismissing
// reverses it and takes the dimming away.
class FadeAnimator : public ui::AnimatedTransitioning {
public:
    static constexpr double kDuration = 0.3;
    static constexpr qreal kDimmedAlpha = 0.5;
    static constexpr int kDimmingViewTag = 2348900;

    // 0 presents; any other value dismisses (1 is used).
    explicit FadeAnimator(qint64 type = 0) : m_type(type) {}
    qint64 type() const { return m_type; }

    double transitionDuration(const ui::TransitionContext &ctx) override;
    void animateTransition(ui::TransitionContext &ctx) override;

    // The dimming view a presentation left in the container, if any.
    static QWidget *dimmingView(QWidget *container);

private:
    void present(ui::TransitionContext &ctx);
    void dismiss(ui::TransitionContext &ctx);

    qint64 m_type;
};
