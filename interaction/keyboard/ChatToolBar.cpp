/*
 * Turns text edits, Return and button presses into calls on the toolbar delegate, and sizes the
 * bar to its text. An edit arrives at textDidChange, which mirrors the text into m_currentText,
 * tells the delegate and then runs the growth step. Growth works by differences from
 * m_previousTextViewHeight, so that field, the text view's height and the bar's height have to
 * change together. Layout places the views from the bar's bounds but keeps the text view's height
 * as it finds it. Editing, the barrage button and the gift button first pass requireLogin.
 */
#include "interaction/keyboard/ChatToolBar.h"

#include "interaction/keyboard/KeyboardResources.h"

#include "app/session/UserViewModel.h"
#include "app/util/StringUtil.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

const QString ChatToolBar::kLoginAlertTitle = QStringLiteral("您暂未登录,是否立刻登录?");

namespace {
const char *const kTagProperty = "chatToolBarTag";
const QColor kFaceTitleColor(255, 172, 50);
} // namespace

ChatToolBar::ChatToolBar(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    initKeyboardResources();
    setBackgroundColor(Qt::white);
    m_faceBtn = makeButton(ChatToolBarItemKindFace);
    m_faceBtn->setTitle(QStringLiteral("弹"), ui::ControlState::Normal);
    m_faceBtn->setTitle(QStringLiteral("弹"), ui::ControlState::Selected);
    m_faceBtn->setTitleColor(kFaceTitleColor, ui::ControlState::Normal);
    m_faceBtn->setTitleColor(kFaceTitleColor, ui::ControlState::Selected);
    m_faceBtn->setPixelFont(16);
    m_moreBtn = makeButton(ChatToolBarItemKindMore);
    m_giftBtn = makeButton(ChatToolBarItemKindGift);
    m_giftBtn->setImage(ui::imageNamed(QStringLiteral("home_gift")), ui::ControlState::Normal);
    m_giftBtn->setImage(ui::imageNamed(QStringLiteral("home_gift")), ui::ControlState::Selected);

    m_textView = new RFTextView(this);
    // The height has to be set before constructionLayout, which fills in position and width but
    // keeps the height. It equals the starting value of m_previousTextViewHeight, from which the
    // first growth is measured.
    ui::setFrame(m_textView, QRectF(0, 0, 0, kFontWidth));
    m_textView->setDelegate(this);
    m_textView->setPlaceHolder(QStringLiteral("请输入内容..."));
    connect(m_textView, &QPlainTextEdit::textChanged, this, &ChatToolBar::textDidChange);
    m_textView->show();
    constructionLayout();
    // Comes last because it works on the text view. The style is already the room style, but this
    // call is what creates the background picture behind the text.
    setUiStyle(ChatToolBarStyleRoom);
}

ui::Button *ChatToolBar::makeButton(ChatToolBarItemKind kind) {
    auto *button = new ui::Button(this);
    // The kind is stored plus one, and the cases in toolbarBtnClick add the same one; the two have
    // to stay in step.
    button->setProperty(kTagProperty, int(kind) + 1);
    ui::setAutoresizingMask(button, ui::FlexibleTopMargin);
    QPointer<ui::Button> guard(button);
    connect(button, &ui::Button::touchUpInside, this, [this, guard] {
        if (guard)
            toolbarBtnClick(guard);
    });
    button->show();
    return button;
}

// Gives null for a kind the bar has no button for, such as voice or switch bar; callers have to
// check.
ui::Button *ChatToolBar::buttonForKind(int kind) const {
    switch (kind) {
    case ChatToolBarItemKindGift:
        return m_giftBtn;
    case ChatToolBarItemKindMore:
        return m_moreBtn;
    case ChatToolBarItemKindFace:
        return m_faceBtn;
    default:
        return nullptr;
    }
}

void ChatToolBar::setAllowFace(bool allow) {
    m_allowFace = allow;
    m_faceBtn->setHidden(!allow);
    constructionLayout();
}

void ChatToolBar::setAllowMoreFunc(bool allow) {
    m_allowMoreFunc = allow;
    m_moreBtn->setHidden(!allow);
    constructionLayout();
}

// Places the views at construction and whenever a button is allowed or disallowed. The closing
// setNeedsLayout asks for layoutSubviews, whose frames for the current style then replace those of
// the face button, gift button and text view.
void ChatToolBar::constructionLayout() {
    const qreal w = bounds().width(), h = bounds().height();
    ui::setFrame(m_faceBtn,
                 m_allowFace ? QRectF(0, h - kToolBarHeight, kButtonWidth, kToolBarHeight) : QRectF());
    // The more button never shows: it has no size whatever allowMoreFunc says.
    ui::setFrame(m_moreBtn, QRectF());
    ui::setFrame(m_giftBtn, QRectF(w - kButtonWidth, h - kToolBarHeight, kButtonWidth, kButtonWidth));
    const qreal faceW = ui::frame(m_faceBtn).width();
    const qreal giftW = ui::frame(m_giftBtn).width();
    const qreal moreW = ui::frame(m_moreBtn).width();
    qreal width = w - giftW - faceW - moreW;
    // Without a face button the text view starts at 8 instead, and its width gives up the same 8:
    // on a 375-point bar 375 - 44 - 8 = 323, ending at 331 where the gift button begins.
    if (faceW == 0)
        width -= 8;
    if (faceW + giftW == 0)
        width -= 8;
    ui::setFrame(m_textView, QRectF(faceW == 0 ? 8 : faceW, 6.5, width, ui::frame(m_textView).height()));
    setNeedsLayout();
}

// Buttons are placed from the bottom edge, so they stay on the last line as the bar grows: in a
// bar 85 high they sit at y = 36. On a 375-point full-screen bar the text view runs from 44 to
// 331, right up to the gift button.
void ChatToolBar::layoutSubviews() {
    const qreal w = bounds().width(), h = bounds().height();
    const qreal tvH = ui::frame(m_textView).height();
    if (m_uiStyle == ChatToolBarStyleFullScreen) {
        ui::setFrame(m_faceBtn,
                     m_allowFace ? QRectF(0, h - kToolBarHeight, kButtonWidth, kToolBarHeight) : QRectF());
        ui::setFrame(m_giftBtn, QRectF(w - kButtonWidth, h - kToolBarHeight, kButtonWidth, kButtonWidth));
        const qreal faceW = ui::frame(m_faceBtn).width();
        ui::setFrame(m_textView, QRectF(faceW, 6.5, w - kButtonWidth - faceW, tvH));
        return;
    }
    ui::setFrame(m_faceBtn,
                 m_allowFace ? QRectF(12, h - kToolBarHeight, kButtonWidth, kToolBarHeight) : QRectF());
    ui::setFrame(m_giftBtn, QRectF(w - kButtonWidth, h - kToolBarHeight, kButtonWidth, kButtonWidth));
    const QRectF face = ui::frame(m_faceBtn);
    // The text view starts at the face button's width, not its right edge: it overlaps the
    // button's right 12 points, as the bar always has.
    ui::setFrame(m_textView, QRectF(face.width(), 6.5, w - face.right() - kButtonWidth - 12, tvH));
    // The picture is wider than the text it backs: on a 375-point bar it spans 12 to 331, while
    // the text view spans 44 to 307. Sharing tvH keeps both the same height.
    if (m_textBackImaeView)
        ui::setFrame(m_textBackImaeView, QRectF(12, 6.5, w - 12 - kButtonWidth, tvH));
}

void ChatToolBar::paintEvent(QPaintEvent *e) {
    ui::View::paintEvent(e);
    // The picture goes over the background the base class has just painted. The room style leaves
    // m_barImage null and uses the image view instead.
    if (m_uiStyle == ChatToolBarStyleFullScreen && !m_barImage.isNull()) {
        QPainter p(this);
        ui::drawStretchableImage(p, bounds(), m_barImage, QMargins(35, 20, 35, 20));
    }
}

void ChatToolBar::setUiStyle(int style) {
    m_uiStyle = style;
    if (style == ChatToolBarStyleFullScreen) {
        m_barImage = ui::imageNamed(QStringLiteral("room_fullscreen_input"));
        setBackgroundColor(Qt::transparent);
        m_textView->setTextColor(Qt::white);
        if (m_textBackImaeView)
            m_textBackImaeView->hide();
    } else {
        m_barImage = QPixmap();
        if (!m_textBackImaeView) {
            m_textBackImaeView = new ui::ImageView(this);
            // A new child is stacked on top, so it is sent to the back once, or it would cover the
            // text view and the buttons.
            m_textBackImaeView->lower();
        }
        m_textBackImaeView->setImage(ui::imageNamed(QStringLiteral("room_input")));
        m_textBackImaeView->setCapInsets(QMargins(28, 15, 28, 15));
        m_textBackImaeView->show();
        m_textView->setPlaceHolderTextColor(QColor(153, 153, 153));
    }
    update();
    setNeedsLayout();
}

void ChatToolBar::loadBarItems(const ChatToolBarItems &items) {
    for (const auto &item : items) {
        if (!item)
            continue;
        ui::Button *button = buttonForKind(item->itemKind());
        if (!button)
            continue;
        // An empty name clears that state's image (imageNamed gives none).
        button->setImage(ui::imageNamed(item->normalStr()), ui::ControlState::Normal);
        button->setImage(ui::imageNamed(item->selectStr()), ui::ControlState::Selected);
        button->setImage(ui::imageNamed(item->highLStr()), ui::ControlState::Highlighted);
    }
}

void ChatToolBar::setTextViewContent(const QString &text) {
    m_currentText = text;
    // Replacing the text fires textDidChange, and with it the delegate call and the growth step;
    // equal text skips all that. The caret still moves to the end, since setPlainText leaves it at
    // the start.
    if (m_textView->toPlainText() != text)
        m_textView->setPlainText(text);
    m_textView->moveCursor(QTextCursor::End);
}

void ChatToolBar::clearTextViewContent() {
    m_currentText.clear();
    m_textView->clear();
}

void ChatToolBar::setTextViewPlaceHolder(const QString &placeHolder) {
    // The test is for null, not for empty: an empty but non-null string is passed on as the new
    // placeholder.
    if (!placeHolder.isNull())
        m_textView->setPlaceHolder(placeHolder);
}

void ChatToolBar::setTextViewPlaceHolderColor(const QColor &color) {
    if (color.isValid())
        m_textView->setPlaceHolderTextColor(color);
}

void ChatToolBar::setTextViewContentColor(const QColor &color) {
    m_textView->setTextColor(color);
}

void ChatToolBar::setTextViewContentDefaultColor() {
    m_textView->setTextColor(m_uiStyle == ChatToolBarStyleFullScreen ? Qt::white : Qt::black);
}

void ChatToolBar::unselectFaceAndMore() {
    m_faceBtn->setSelected(false);
    m_moreBtn->setSelected(false);
    m_faceSelected = false;
    m_moreFuncSelected = false;
}

void ChatToolBar::prepareForBeginComment() {
    unselectFaceAndMore();
    showTextView(true);
}

void ChatToolBar::prepareForEndComment() {
    prepareForBeginComment();
    if (m_textView->isFirstResponder())
        ui::resignFirstResponder(m_textView);
}

void ChatToolBar::showTextView(bool shown) {
    // Only the opacity changes; the text view keeps its frame and its text while faded out.
    ui::Animator::animate(0.2, {ui::Change::alphaTo(m_textView, shown ? 1.0 : 0.0)});
}

void ChatToolBar::restoreTextFromCurrent() {
    if (m_textView->toPlainText() != m_currentText)
        setTextViewContent(m_currentText);
}

// Returns true when the caller must stop because nobody is logged in. The refused action is not
// resumed after the question; the user has to press again.
bool ChatToolBar::requireLogin() {
    if (UserViewModel::sharedInstance().isLogin())
        return false;
    auto *alert =
        new ui::AlertView(kLoginAlertTitle, QString(), QStringLiteral("取消"), {QStringLiteral("登录")});
    // The question may outlive the bar, so the bar is held weakly and the delegate is looked up at
    // the moment of the click. Index 1 is the login button; any other index does nothing.
    alert->setClickedHandler([self = QPointer<ChatToolBar>(this)](int index) {
        if (index == 1 && self && self->m_delegate)
            self->m_delegate->chatKeyBoardWillShowLogin(self);
    });
    alert->show();
    return true;
}

// Handles a press according to the button's tag. In the branches that close the on-screen
// keyboard, the first-responder state is read before resigning, because afterwards it would no
// longer tell the delegate whether the user had been typing.
void ChatToolBar::toolbarBtnClick(ui::Button *sender) {
    if (!sender)
        return;
    const int tag = sender->property(kTagProperty).toInt();
    switch (tag) {
    case ChatToolBarItemKindVoice + 1: {
        unselectFaceAndMore();
        bool state = true;
        if (sender->isSelected()) {
            state = m_textView->isFirstResponder();
            m_currentText = m_textView->toPlainText();
            m_textView->clear();
            m_currentText = m_textView->toPlainText().isEmpty() ? m_currentText : m_currentText;
            ui::resignFirstResponder(m_textView);
        } else {
            restoreTextFromCurrent();
            ui::becomeFirstResponder(m_textView);
        }
        showTextView(!sender->isSelected());
        if (m_delegate)
            m_delegate->chatToolBarVoiceBtnPressed(this, sender->isSelected(), state);
        break;
    }
    case ChatToolBarItemKindFace + 1: {
        if (requireLogin())
            return;
        // Selects rather than toggles, so a second press reports selected again. The selection is
        // dropped when editing begins, or by a press that calls unselectFaceAndMore.
        m_faceBtn->setSelected(true);
        m_faceSelected = true;
        const bool state = m_textView->isFirstResponder();
        ui::resignFirstResponder(m_textView);
        restoreTextFromCurrent();
        showTextView(true);
        if (m_delegate)
            m_delegate->chatToolBarFaceBtnPressed(this, true, state);
        break;
    }
    case ChatToolBarItemKindMore + 1: {
        // This one does toggle: selecting closes the on-screen keyboard, unselecting asks for it
        // back and reports a state of true.
        m_moreBtn->setSelected(!m_moreBtn->isSelected());
        m_moreFuncSelected = m_moreBtn->isSelected();
        m_faceBtn->setSelected(false);
        m_faceSelected = false;
        bool state = true;
        if (m_moreBtn->isSelected()) {
            state = m_textView->isFirstResponder();
            ui::resignFirstResponder(m_textView);
        } else {
            ui::becomeFirstResponder(m_textView);
        }
        restoreTextFromCurrent();
        showTextView(true);
        if (m_delegate)
            m_delegate->chatToolBarMoreBtnPressed(this, m_moreBtn->isSelected(), state);
        break;
    }
    case ChatToolBarItemKindSwitchBar + 1: {
        unselectFaceAndMore();
        const bool state = m_textView->isFirstResponder();
        ui::resignFirstResponder(m_textView);
        if (m_delegate)
            m_delegate->chatToolBarSwitchToolBarBtnPressed(this, state);
        break;
    }
    case ChatToolBarItemKindGift + 1:
        if (requireLogin())
            return;
        // A press while typing only closes the keyboard.
        if (m_textView->isFirstResponder()) {
            ui::resignFirstResponder(m_textView);
            return;
        }
        // The last argument is false because a press while typing has already returned above.
        if (m_delegate)
            m_delegate->chatToolBarGiftBtnPressed(this, m_giftBtn->isSelected(), false);
        break;
    default:
        break;
    }
}

void ChatToolBar::handelSenderBarClick(ui::Button *sender) {
    const QString text = m_textView->toPlainText();
    if (StringUtil::isWhiteString(text))
        return;
    // Cleared before the hand-over, so that text the delegate puts back through setTextViewContent
    // is not wiped afterwards. The bar leaves emptying the field to the delegate.
    m_currentText.clear();
    if (m_delegate)
        m_delegate->chatToolBarSendText(text);
    // While typing, a send ends by closing the on-screen keyboard, and chatToolBarSendBtnPressed
    // is not sent. It is sent only when the text view was not being edited.
    if (m_textView->isFirstResponder()) {
        ui::resignFirstResponder(m_textView);
        return;
    }
    if (m_delegate)
        m_delegate->chatToolBarSendBtnPressed(this, sender ? sender->isSelected() : false, false);
}

void ChatToolBar::textViewShouldReturn(RFTextView *) {
    const QString text = m_textView->toPlainText();
    // The phone greys its Send key while the text is empty; a line of spaces still goes.
    if (text.isEmpty())
        return;
    m_currentText.clear();
    if (m_delegate)
        m_delegate->chatToolBarSendText(text);
    ui::resignFirstResponder(m_textView);
}

// Asked before editing starts. Refusing here keeps a user who is not logged in from typing;
// otherwise the panel buttons are unselected as the text view takes over.
bool ChatToolBar::textViewShouldBeginEditing(RFTextView *) {
    if (requireLogin())
        return false;
    unselectFaceAndMore();
    return true;
}

void ChatToolBar::textViewDidBeginEditing(RFTextView *textView) {
    if (m_delegate)
        m_delegate->chatToolBarTextViewDidBeginEditing(textView);
}

void ChatToolBar::textViewDeleteBackward(RFTextView *textView) {
    if (m_delegate)
        m_delegate->chatToolBarTextViewDeleteBackward(textView);
}

void ChatToolBar::textDidChange() {
    m_currentText = m_textView->toPlainText();
    if (m_delegate)
        m_delegate->chatToolBarTextViewDidChange(m_textView);
    // Runs after the delegate call and reads the text view anew, so a change the delegate made to
    // the text is measured too.
    textViewContentSizeDidChange();
}

// Heights are matched exactly, and any other height gets 5 lines. A height of 667 allows 4 × 36 =
// 144 points of text; 375 falls through to 5 × 36 = 180.
qreal ChatToolBar::maxLines(qreal screenHeight) {
    if (screenHeight == 480)
        return 3;
    if (screenHeight == 568)
        return 3.5;
    if (screenHeight == 667)
        return 4;
    if (screenHeight == 736)
        return 4.5;
    return 5;
}

void ChatToolBar::textViewContentSizeDidChange() {
    const qreal maxH = kFontWidth * maxLines(ui::Screen::mainScreen().bounds().height());
    const qreal contentH = m_textView->contentHeight();
    const qreal prev = m_previousTextViewHeight;
    // Shrinking is allowed at any time, growing only below the limit and with text present. With a
    // limit of 144, going from 36 to a content height of 58 gives min(22, 108) = 22, so a 49-point
    // bar becomes 71. Content of 200 then adds min(142, 86) = 86 and stops at 144; after that,
    // longer text changes no frame.
    if (contentH < prev || (prev != maxH && !m_textView->toPlainText().isEmpty())) {
        const qreal delta = std::min(contentH - prev, maxH - prev);
        if (delta != 0) {
            const QRectF bar = ui::frame(this);
            const QRectF grown(0, 0, bar.width(), bar.height() + delta);
            // The bar and its text view move together over kGrowthSeconds; the frames take
            // their new values at once, so the keyboards that follow the bar's frame move with it.
            const auto growBar = [this, grown] {
                ui::Animator::animate(kGrowthSeconds, {ui::Change::frameTo(this, grown)});
            };
            // The text view has to fit inside the bar at each step, so it shrinks before the bar
            // and grows after it.
            if (contentH < prev) {
                adjustTextViewHeightBy(delta);
                growBar();
            } else {
                growBar();
                adjustTextViewHeightBy(delta);
            }
        }
        // Capped at the limit, so the equality test below holds exactly once the limit is reached,
        // and later shrinking is measured from the height really shown.
        m_previousTextViewHeight = std::min(contentH, maxH);
    }
    if (m_previousTextViewHeight == maxH) {
        DelayedCalls::after(
            this, 0.01, [this] { m_textView->scrollToBottom(); }, QStringLiteral("scrollToBottom"));
    }
}

// Applies a signed height change to the text view and gives the background picture the same new
// height in the same animation, so the two do not drift apart.
void ChatToolBar::adjustTextViewHeightBy(qreal delta) {
    QRectF f = ui::frame(m_textView);
    f.setHeight(f.height() + delta);
    std::vector<ui::Change> changes{ui::Change::frameTo(m_textView, f)};
    if (m_textBackImaeView) {
        QRectF back = ui::frame(m_textBackImaeView);
        back.setHeight(f.height());
        changes.push_back(ui::Change::frameTo(m_textBackImaeView, back));
    }
    ui::Animator::animate(kGrowthSeconds, std::move(changes));
    // Typed into a shorter view, the text scrolled; once it fits it shows from its first line.
    if (m_textView->contentHeight() <= f.height())
        m_textView->scrollToTop();
    const QString text = m_textView->toPlainText();
    // The larger of two counts is used: the text view's own, and the newline-separated pieces plus
    // one. Five short typed lines therefore count as at least 6, which is enough for the inset of
    // 4 and the scroll to the bottom; that scroll comes last and overrides the one to the top.
    const int lines =
        std::max<int>(m_textView->numberOfLinesOfText(), int(text.split(QLatin1Char('\n')).size()) + 1);
    m_textView->setContentInset(lines > 5 ? 4 : 0);
    if (lines >= 6)
        m_textView->scrollToBottom();
}
