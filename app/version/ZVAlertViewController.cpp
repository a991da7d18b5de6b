/*
 * Builds a modal card with a title, a text and two buttons, its height fitted to the words. The
 * factory loads the view before it fills the labels, then lays the card out once; after that, each
 * layout pass of the root view places everything again. The alert acts as its own transitioning
 * delegate and lends out its two animator members, one for showing and one for dismissal.
 */
#include "app/version/ZVAlertViewController.h"

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace {

// The card's own layout: it keeps itself centred in the screen-sized view.
class AlertView : public ui::View {
public:
    std::function<void()> onLayout;

protected:
    void layoutSubviews() override {
        if (onLayout)
            onLayout();
    }
};

constexpr qreal kCardWidth = 280;
constexpr qreal kPadding = 20;
constexpr qreal kButtonHeight = 44;

} // namespace

ZVAlertViewController::ZVAlertViewController() {
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
}

ZVAlertViewController *ZVAlertViewController::alertControllerWithTitle(const QString &title,
                                                                       const QString &content) {
    auto *alert = new ZVAlertViewController;
    // Asking for the view runs loadView(), which creates the labels; before that the label
    // pointers are null and the setText() calls below would crash.
    alert->view();
    alert->m_titleLabel->setText(title);
    alert->m_contentLabel->setText(content);
    alert->layoutCard();
    return alert;
}

void ZVAlertViewController::loadView() {
    auto *root = new AlertView;
    // The callback holds a bare this, so the root must not be laid out after the controller is
    // gone.
    root->onLayout = [this] { layoutCard(); };
    auto *card = new ui::View(root);
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(8);
    m_card = card;

    m_titleLabel = new ui::Label(card);
    m_titleLabel->setTextFormat(Qt::PlainText); // the server's words, never markup
    m_titleLabel->setPixelFont(17, true);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setNumberOfLines(0);

    m_contentLabel = new ui::Label(card);
    m_contentLabel->setTextFormat(Qt::PlainText);
    m_contentLabel->setPixelFont(14);
    m_contentLabel->setTextColor(QColor(102, 102, 102));
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_contentLabel->setNumberOfLines(0);

    m_closeBtn = new ui::Button(card);
    m_closeBtn->setTitle(QStringLiteral("以后再说"));
    m_closeBtn->setTitleColor(QColor(153, 153, 153));
    m_closeBtn->setPixelFont(16);
    connect(m_closeBtn, &ui::Button::touchUpInside, this, &ZVAlertViewController::closeBtnClick);

    m_sureBtn = new ui::Button(card);
    m_sureBtn->setTitle(QStringLiteral("立即更新"));
    m_sureBtn->setTitleColor(Qt::white);
    m_sureBtn->setBackgroundColor(QColor(246, 146, 0));
    m_sureBtn->setCornerRadius(4);
    m_sureBtn->setPixelFont(16);
    connect(m_sureBtn, &ui::Button::touchUpInside, this, &ZVAlertViewController::sureBtnClick);

    setView(root);
}

// Stacks the parts downwards, with y as the running top edge. With a title 20 high and a text 60
// high, the title sits at 20, the text at 52, the buttons at 132, and the card ends up 196 high.
void ZVAlertViewController::layoutCard() {
    QWidget *root = viewIfLoaded();
    if (!root || !m_card)
        return;
    const QRectF bounds = ui::bounds(root);
    const qreal inner = kCardWidth - 2 * kPadding;
    const qreal titleHeight = m_titleLabel->sizeThatFits({inner, 0}).height();
    // Caps the text's height: one that needs 420 gets a frame of 300, so the card stops growing
    // with it.
    const qreal contentHeight = std::min<qreal>(m_contentLabel->sizeThatFits({inner, 0}).height(), 300);
    qreal y = kPadding;
    ui::setFrame(m_titleLabel, {kPadding, y, inner, titleHeight});
    y += titleHeight + 12;
    ui::setFrame(m_contentLabel, {kPadding, y, inner, contentHeight});
    y += contentHeight + kPadding;
    // Without a close button the sure button takes the whole row.
    const bool closable = !m_closeBtn->isHidden();
    // With both buttons, (240 - 12) / 2 gives 114 each, the sure button starting at 146 and ending
    // at 260, one padding short of the card's edge.
    const qreal buttonWidth = closable ? (inner - 12) / 2 : inner;
    ui::setFrame(m_closeBtn, {kPadding, y, buttonWidth, kButtonHeight});
    ui::setFrame(m_sureBtn,
                 {closable ? kPadding + buttonWidth + 12 : kPadding, y, buttonWidth, kButtonHeight});
    y += kButtonHeight + kPadding;
    // By now y is the card's full height, so the card can be centred only after its contents are
    // measured.
    ui::setFrame(m_card, {(bounds.width() - kCardWidth) / 2, (bounds.height() - y) / 2, kCardWidth, y});
}

void ZVAlertViewController::showOnViewController(ui::ViewController *controller) {
    if (!controller)
        return;
    // Set before presenting, so that the presentation finds the fade animators.
    setTransitioningDelegate(this);
    controller->presentViewController(this, true);
}

void ZVAlertViewController::closeBtnClick() {
    dismissViewControllerAnimated(true);
}

void ZVAlertViewController::sureBtnClick() {
    dismissViewControllerAnimated(true);
}

ui::AnimatedTransitioning *ZVAlertViewController::animationControllerForPresented(ui::ViewController *,
                                                                                  ui::ViewController *) {
    // Points into this object: the caller must not delete it or use it after the alert is gone.
    return &m_presentAnimator;
}

ui::AnimatedTransitioning *ZVAlertViewController::animationControllerForDismissed(ui::ViewController *) {
    return &m_dismissAnimator;
}
