/*
 * Switches the chat input between its resting place and its raised one. The frame given to
 * resetFrame is the resting place, from which the opening and closing positions are worked out.
 * Toolbar presses and on-screen keyboard changes start the moves, which animate this view's frame,
 * while showPanel and hiddenPanel set the bar, the strip and the borrowed buttons at once.
 * m_isShowPanel records the state, and initUI chooses the arrangement by it on each layout pass,
 * so it has to be current before the next pass.
 */
#include "interaction/keyboard/LandscapeChatKeyBoard.h"

#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/keyboard/ChatToolBar.h"

#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"

LandscapeChatKeyBoard::LandscapeChatKeyBoard(const QRectF &frame, QWidget *parent)
    : ChatKeyBoardBase(frame, parent) {
    // Made before its siblings, because Qt stacks later children above earlier ones and the strip
    // belongs behind the bar and the buttons.
    m_chatToolBarBackView = new ui::View(QRectF(0, 0, frame.width(), kChatToolBarHeight), this);
    m_chatToolBarBackView->show();
    setUpBar(ChatToolBarStyleFullScreen);
    auto *picker = new HotBarrageView(3, this);
    picker->setDefalutLines(3);
    setUpPicker(picker);
    // Hidden below the bar until the panel opens.
    ui::setFrame(picker, QRectF(0, frame.height(), frame.width(), kPanelHeight));
    // Needs the bar and the strip to exist, as it reads the bar's height and moves both.
    hiddenPanel();
}

LandscapeChatKeyBoard::~LandscapeChatKeyBoard() {
    // The borrowed buttons go back to whoever holds this keyboard (the overlay) or to nobody, so
    // that they outlive the keyboard as their owner expects.
    for (const QPointer<QWidget> &button : {m_btnLeft, m_btnRight}) {
        // This must happen before the QWidget destructor, which deletes the remaining children. A
        // button already deleted reads as null here, and one that has since moved to another
        // parent is left alone.
        if (button && button->parentWidget() == this) {
            button->hide();
            button->setParent(parentWidget());
        }
    }
}

void LandscapeChatKeyBoard::adoptButton(QWidget *button) {
    if (button && button->parentWidget() != this)
        ui::addSubview(this, button);
    // Asked for even when the button was null or already a child, since the bar's left edge and
    // width depend on which buttons are set.
    setNeedsLayout();
}

void LandscapeChatKeyBoard::setBtnLeft(QWidget *button) {
    m_btnLeft = button;
    adoptButton(button);
}

void LandscapeChatKeyBoard::setBtnRight(QWidget *button) {
    m_btnRight = button;
    adoptButton(button);
}

void LandscapeChatKeyBoard::setDataSource(ChatKeyBoardDataSource *dataSource) {
    ChatKeyBoardBase::setDataSource(dataSource);
    // The items are fetched during this call, so a source must be able to answer as soon as it is
    // set. A null source skips the load.
    if (dataSource)
        m_chatToolBar->loadBarItems(dataSource->chatKeyBoardToolbarItems());
}

void LandscapeChatKeyBoard::resetFrame(const QRectF &frame) {
    if (m_isShowPanel)
        return;
    // openPanel, keyboardWillChangeFrame and keyboardDown take their positions from this frame, so
    // it must describe the keyboard at rest.
    m_keyboardInitialFrame = frame;
    setFrame(frame);
    ui::setFrame(m_chatToolBarBackView, QRectF(0, 0, frame.width(), kChatToolBarHeight));
    QRectF bar = ui::frame(m_chatToolBar);
    // The full width is provisional: the layout pass requested below narrows the bar to fit
    // between the buttons.
    ui::setFrame(m_chatToolBar, QRectF(0, 0, frame.width(), bar.height()));
    setNeedsLayout();
}

void LandscapeChatKeyBoard::hiddenPanel() {
    const qreal w = bounds().width();
    const qreal h = ui::frame(m_chatToolBar).height();
    QRectF left, right;
    if (m_btnLeft) {
        // Measured from the bar's bottom, so the button stays on the lowest line as the bar grows:
        // a 69-point bar puts it at y = 20.
        left = QRectF(10, h - kChatToolBarHeight, kBorrowedButtonWidth, kChatToolBarHeight);
        ui::setFrame(m_btnLeft, left);
    }
    if (m_btnRight) {
        right =
            QRectF(w - kChatToolBarHeight, h - kChatToolBarHeight, kBorrowedButtonWidth, kChatToolBarHeight);
        ui::setFrame(m_btnRight, right);
    }
    // The bar keeps the height it grew to; only its place and width follow the layout.
    const qreal x = left.isNull() ? 0 : left.right();
    // With w = 667 and both buttons, x is 54 and the width 667 - 54 - 44 - 5 = 564, so the bar
    // ends at 618, where the right button starts. A missing button counts as zero width.
    ui::setFrame(m_chatToolBar, QRectF(x, 0, w - x - right.width() - 5, h));
    ui::setFrame(m_chatToolBarBackView, QRectF(0, 0, w, kChatToolBarHeight));
    m_chatToolBarBackView->setBackgroundColor(Qt::transparent);
}

void LandscapeChatKeyBoard::showPanel() {
    const qreal w = bounds().width();
    const qreal h = ui::frame(m_chatToolBar).height();
    // The left button's right edge lands on 0 and the right button starts 44 points past the far
    // edge, so neither overlaps the widened bar.
    if (m_btnLeft)
        ui::setFrame(m_btnLeft, QRectF(-kBorrowedButtonWidth, h - kChatToolBarHeight, kBorrowedButtonWidth,
                                       kChatToolBarHeight));
    if (m_btnRight)
        ui::setFrame(m_btnRight, QRectF(w + kBorrowedButtonWidth, h - kChatToolBarHeight,
                                        kBorrowedButtonWidth, kChatToolBarHeight));
    ui::setFrame(m_chatToolBar, QRectF(0, 0, w, h));
    ui::setFrame(m_chatToolBarBackView, QRectF(0, 0, w, kChatToolBarHeight));
    m_chatToolBarBackView->setBackgroundColor(Qt::black);
}

void LandscapeChatKeyBoard::initUI() {
    if (m_isShowPanel)
        showPanel();
    else
        hiddenPanel();
}

void LandscapeChatKeyBoard::layoutSubviews() {
    initUI();
}

void LandscapeChatKeyBoard::updateChatToolBarWidth() {
    QRectF bar = ui::frame(m_chatToolBar);
    bar.setWidth(bounds().width());
    ui::setFrame(m_chatToolBar, bar);
}

// Leaves m_isShowPanel to the caller. The picker is only hidden when not wanted, and its space
// under the bar remains.
void LandscapeChatKeyBoard::openPanel(double seconds, double delay, bool fullWidth, bool showPicker) {
    const QRectF f = frame();
    const qreal h = f.height();
    const qreal w = fullWidth ? screenBounds().width() : f.width();
    m_hotBarrageView->setVisible(showPicker);
    ui::AnimationOptions options;
    options.delay = delay;
    if (delay > 0)
        options.curve = ui::Curve::Linear;
    // The keyboard's bottom comes to where the resting bar ended: with y0 = 326 and h = 234 the
    // top goes to 326 + 49 - 234 = 141 and the bottom to 375.
    const QRectF target(0, m_keyboardInitialFrame.y() + kChatToolBarHeight - h, w, h);
    ui::Animator::animate(
        seconds,
        {ui::Change::frameTo(this, target),
         ui::Change::frameTo(m_hotBarrageView, QRectF(0, h - kPanelHeight, w, kPanelHeight))},
        {}, options);
    showPanel();
}

void LandscapeChatKeyBoard::keyboardWillChangeFrame(const KeyboardFrameChange &change) {
    const QRectF f = frame();
    const QRectF screen = screenBounds();
    const qreal y0 = m_keyboardInitialFrame.y();
    const qreal h = f.height();
    // True while the centre is less than h above the resting bar's bottom. At rest with y0 = 326
    // and h = 234 that is 375 - 443 = -68, which passes.
    const bool panelFits = (y0 + kChatToolBarHeight) - f.center().y() < h;
    // When keyBoardState is true the press handlers open nothing themselves; the panel opens here
    // instead, on the on-screen keyboard's frame change. This has to come before the switch, which
    // would otherwise send the keyboard back to rest on Leaving.
    if (m_chatToolBar->faceSelected() && panelFits) {
        openPanel(0.2, 0.03, false, true);
        return;
    }
    if (m_chatToolBar->moreFuncSelected() && panelFits) {
        openPanel(0.25, 0.03, false, false);
        return;
    }
    const qreal bottomOffset = screen.height() - (y0 + kChatToolBarHeight);
    // h - kPanelHeight is the bar's share of the height, so the bar's bottom meets the on-screen
    // keyboard's top. On a 375-point screen with y0 = 326 and h = 234, an end top of 175 gives 175
    // - 49 - 0 = 126.
    const qreal yNew = change.end.y() - (h - kPanelHeight) - bottomOffset;
    const qreal ws = screen.width(), w0 = m_keyboardInitialFrame.width();
    switch (change.move(screen.height())) {
    // Both cases follow the new top edge, and the picker is parked below this view's own bottom.
    case KeyboardFrameChange::Move::Rising:
    case KeyboardFrameChange::Move::DroppingAtOnce:
        ui::Animator::animate(0.25,
                              {ui::Change::frameTo(this, QRectF(0, yNew, ws, h)),
                               ui::Change::frameTo(m_hotBarrageView, QRectF(0, h, f.width(), kPanelHeight))});
        // From here on resetFrame is ignored, so the overlay's layout cannot pull the raised
        // keyboard down.
        m_isShowPanel = true;
        showPanel();
        break;
    case KeyboardFrameChange::Move::Leaving:
        // Back to the resting width, centred: a 724-point keyboard on an 812-point screen starts
        // at x = 44.
        ui::Animator::animate(0.25, {ui::Change::frameTo(this, QRectF((ws - w0) / 2, yNew, w0, h))});
        m_isShowPanel = false;
        hiddenPanel();
        break;
    case KeyboardFrameChange::Move::None:
        break;
    }
}

void LandscapeChatKeyBoard::toolBarFrameDidChange(const QRectF &oldFrame, const QRectF &newFrame) {
    // Growth goes upwards. From 49 to 69 points d is 20, so a top at 326 moves to 306 and the
    // height from 234 to 254, leaving the bottom at 560 and the picker at y = 69, right under the
    // bar. A change of width or place alone gives 0 and stops here.
    const qreal d = newFrame.height() - oldFrame.height();
    if (d == 0)
        return;
    const qreal ws = screenBounds().width();
    const qreal width = m_isShowPanel ? ws : m_keyboardInitialFrame.width();
    const QRectF f = frame();
    setFrame(QRectF((ws - width) / 2, f.y() - d, width, f.height() + d));
    ui::setFrame(m_hotBarrageView, QRectF(0, f.height() + d - kPanelHeight, width, kPanelHeight));
    initUI();
}

void LandscapeChatKeyBoard::didSlectedTextColor(const std::shared_ptr<ZVCustomMessageModel> &model) {
    ChatKeyBoardBase::didSlectedTextColor(model);
    // The panel stays open, and the overlay hears of the press (it restarts its auto-hide).
    pressFaceButton();
}

void LandscapeChatKeyBoard::chatToolBarFaceBtnPressed(ChatToolBar *, bool selected, bool keyBoardState) {
    if (selected && !keyBoardState) {
        m_isShowPanel = true;
        openPanel(0.25, 0, true, true);
    }
    if (delegate())
        delegate()->chatKeyBoardFaceBtnPressed(this, selected);
}

void LandscapeChatKeyBoard::chatToolBarMoreBtnPressed(ChatToolBar *, bool selected, bool keyBoardState) {
    if (selected && !keyBoardState)
        openPanel(0.25, 0, false, false);
}

void LandscapeChatKeyBoard::chatToolBarSendBtnPressed(ChatToolBar *, bool, bool) {
    m_isShowPanel = false;
    keyboardDown();
}

void LandscapeChatKeyBoard::chatToolBarGiftBtnPressed(ChatToolBar *, bool, bool) {
    // The overlay has a gift button of its own; this one (drawn as "switchDown") closes the keyboard.
    keyboardDown();
}

void LandscapeChatKeyBoard::chatKeyBoardWillShowLogin(ChatToolBar *) {
    if (delegate())
        delegate()->chatKeyBoardWillShowLogin(this);
}

void LandscapeChatKeyBoard::keyboardUp() {
    ChatKeyBoardBase::keyboardUp();
    if (keyBoardStyle() == ChatKeyBoardStyleChat)
        showPanel();
}

void LandscapeChatKeyBoard::keyboardDown() {
    // Cleared before the style check, so resetFrame is accepted again even if the check refuses.
    m_isShowPanel = false;
    if (!requireStyle(ChatKeyBoardStyleChat, kCommentReasonDown))
        return;
    // While typing, only the focus is given up; the frame is left to keyboardWillChangeFrame,
    // whose Leaving case brings it down.
    if (isTyping()) {
        ui::resignFirstResponder(m_chatToolBar->textView());
        hiddenPanel();
        return;
    }
    const qreal ws = screenBounds().width(), w0 = m_keyboardInitialFrame.width();
    // A grown bar rests higher so that its bottom stays in place: with y0 = 326 and a 69-point bar
    // the top is 306 and the bar still ends at 375.
    const QRectF target((ws - w0) / 2,
                        m_keyboardInitialFrame.y() + kChatToolBarHeight - ui::frame(m_chatToolBar).height(),
                        w0, frame().height());
    ui::Animator::animate(0.25, {ui::Change::frameTo(this, target)});
    hiddenPanel();
}
