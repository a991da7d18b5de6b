#include "app/version/FadeAnimator.h"

#include "platform/ui/views/Animator.h"
#include "platform/ui/views/View.h"

namespace {
const char *const kTagProperty = "zv_viewTag";
}

double FadeAnimator::transitionDuration(const ui::TransitionContext &) {
    return kDuration;
}

QWidget *FadeAnimator::dimmingView(QWidget *container) {
    if (!container)
        return nullptr;
    for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property(kTagProperty).toInt() == kDimmingViewTag)
            return child;
    return nullptr;
}

void FadeAnimator::animateTransition(ui::TransitionContext &ctx) {
    if (m_type == 0)
        present(ctx);
    else
        dismiss(ctx);
}

void FadeAnimator::present(ui::TransitionContext &ctx) {
    QWidget *container = ctx.containerView;
    QWidget *presented = ctx.toViewController ? ctx.toViewController->view() : nullptr;
    if (!container || !presented) {
        ctx.completeTransition(false);
        return;
    }
    const QRectF bounds = ui::bounds(container);
    auto *dimming = new ui::View(bounds, container);
    dimming->setProperty(kTagProperty, kDimmingViewTag);
    dimming->setBackgroundColor(Qt::black);
    ui::setAutoresizingMask(dimming, ui::FlexibleSize);
    ui::setAlpha(dimming, 0);
    dimming->show();
    // The dimming belongs to this presentation: it leaves when this screen does, whichever way.
    ctx.toViewController->addPresentationView(dimming);

    QRectF start = bounds;
    start.moveTop(bounds.height()); // just below the visible area
    ui::setFrame(presented, start);
    presented->raise(); // above the dimming view

    QRectF end = bounds;
    auto complete = ctx.completeTransition;
    const double seconds = ctx.animated ? kDuration : 0;
    ui::Animator::animate(seconds,
                          {ui::Change::alphaTo(dimming, kDimmedAlpha), ui::Change::frameTo(presented, end)},
                          [complete](bool finished) { complete(finished); });
}

void FadeAnimator::dismiss(ui::TransitionContext &ctx) {
    QWidget *dismissed = ctx.fromViewController ? ctx.fromViewController->viewIfLoaded() : nullptr;
    // This screen's own dimming, not the first one in the container: sheets stack (an age sheet over
    // registration over the login sheet), each with a dimming of its own.
    QWidget *dimming = nullptr;
    if (ctx.fromViewController)
        for (QWidget *v : ctx.fromViewController->presentationViews())
            if (v->property(kTagProperty).toInt() == kDimmingViewTag)
                dimming = v;
    if (!dismissed) {
        ctx.completeTransition(true); // the end of the presentation takes the dimming away
        return;
    }
    std::vector<ui::Change> changes;
    QRectF away = ui::frame(dismissed);
    away.moveTop(dimming ? ui::bounds(dimming).height() : ui::frame(dismissed).height());
    changes.push_back(ui::Change::frameTo(dismissed, away));
    if (dimming)
        changes.push_back(ui::Change::alphaTo(dimming, 0));
    auto complete = ctx.completeTransition;
    ui::Animator::animate(ctx.animated ? kDuration : 0, std::move(changes),
                          [complete](bool finished) { complete(finished); });
}
