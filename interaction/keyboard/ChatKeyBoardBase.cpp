/*
 * Holds what the chat keyboards share: it links the bar, the phrase picker and the on-screen
 * keyboard's notifications to the delegate, and keeps the model of the next line. A colour or
 * anchor choice replaces that model, while sending fills in its text, hands the delegate a copy
 * and clears the field. A callback given along with the copy puts the text of an unsent line back.
 * Subclasses do most of the positioning and must call setUpBar() early, since many methods here
 * use the bar without a null check.
 */
#include "interaction/keyboard/ChatKeyBoardBase.h"

#include "app/util/ZVLogging.h"
#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/keyboard/KeyboardResources.h"

#include "app/im/ZVCustomMessageModel.h"
#include "app/util/StringUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"

#include <QPointer>
#include <QTextBoundaryFinder>

const QString ChatKeyBoardBase::kChatKeyBoardException = QStringLiteral("ChatKeyBoardException");
const QString ChatKeyBoardBase::kDefaultPlaceHolder = QStringLiteral("请输入内容...");
const QString ChatKeyBoardBase::kAtAnchorPlaceHolder = QStringLiteral("AT主播,2Zorv毛/条");

const QString ChatKeyBoardBase::kCommentReasonUp =
    QStringLiteral("键盘开启了评论风格请使用- (void)keyboardUpforComment");
const QString ChatKeyBoardBase::kCommentReasonDown =
    QStringLiteral("键盘开启了评论风格请使用- (void)keyboardDownForComment");
const QString ChatKeyBoardBase::kChatReason = QStringLiteral("键盘未开启评论风格");

ChatKeyBoardBase::ChatKeyBoardBase(const QRectF &frame, QWidget *parent)
    : ui::View(frame, parent), m_keyboardInitialFrame(frame) {
    initKeyboardResources();
    // Registered before the subclass has made its bar, which is why a null bar has to be tolerated
    // here.
    NotificationCenter::defaultCenter().addObserver(
        this, ui::kKeyboardWillChangeFrameNotification, [this](const Notification &n) {
            const KeyboardFrameChange change = KeyboardFrameChange::fromUserInfo(n.userInfo);
            // Another input's keyboard (the other chat keyboard, the login sheet) is not ours.
            if (!m_chatToolBar || !change.input || change.input != m_chatToolBar->textView())
                return;
            keyboardWillChangeFrame(change);
        });
}

// The child views are destroyed after this body, by the QWidget base destructor, when the subclass
// part is already gone. Both links therefore have to be cut here.
ChatKeyBoardBase::~ChatKeyBoardBase() {
    // Its text view may still type: losing the focus as it goes posts a notification that this
    // keyboard, half gone, must not hear.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The bar's frame changes as its children go; nothing of this keyboard may hear it now.
    if (m_chatToolBar)
        m_chatToolBar->disconnect(this);
}

void ChatKeyBoardBase::setUpBar(int barStyle) {
    m_chatToolBar = new ChatToolBar(QRectF(0, 0, m_keyboardInitialFrame.width(), kChatToolBarHeight), this);
    m_chatToolBar->setDelegate(this);
    m_chatToolBar->show();
    m_chatToolBar->setUiStyle(barStyle);
    // Connected after setUiStyle(), so a frame change made while the bar is being styled does not
    // move the keyboard.
    connect(m_chatToolBar, &ui::View::frameChanged, this, &ChatKeyBoardBase::toolBarFrameDidChange);
}

void ChatKeyBoardBase::setUpPicker(HotBarrageView *picker) {
    m_hotBarrageView = picker;
    // From here on phrase taps arrive in didTapedContent() and colour taps in
    // didSlectedTextColor().
    picker->setDelegate(this);
    picker->setBackgroundColor(Qt::white);
    picker->show();
}

// Made on first use with "199", the id that the picker also gives colour style 0. The returned
// pointer is the shared model itself, so a change made through it affects the next line.
std::shared_ptr<ZVCustomMessageModel> ChatKeyBoardBase::chatBarrageConfigure() {
    if (!m_chatBarrageConfigure) {
        m_chatBarrageConfigure = std::make_shared<ZVCustomMessageModel>();
        m_chatBarrageConfigure->setItemID(QStringLiteral("199"));
    }
    return m_chatBarrageConfigure;
}

QRectF ChatKeyBoardBase::screenBounds() {
    return ui::Screen::mainScreen().bounds();
}

bool ChatKeyBoardBase::isTyping() const {
    return m_chatToolBar && m_chatToolBar->textView()->isFirstResponder();
}

// Only logs a warning and returns false; the caller has to stop by itself.
bool ChatKeyBoardBase::requireStyle(int style, const QString &reason) const {
    if (m_keyBoardStyle == style)
        return true;
    // A contract check on the owner's code; an exception cannot cross Qt's event loop.
    qCWarning(lcInteraction, "%s: %s", qPrintable(kChatKeyBoardException), qPrintable(reason));
    return false;
}

void ChatKeyBoardBase::setKeyBoardStyle(int style) {
    m_keyBoardStyle = style;
    if (style == ChatKeyBoardStyleComment) {
        const QRectF f = frame();
        // From rest this gives y0 + 49, the same place that keyboardDownForComment() goes to. The
        // shift is relative to the current frame, so it lands there only from rest.
        setFrame(f.translated(0, kChatToolBarHeight));
    }
}

void ChatKeyBoardBase::setPlaceHolder(const QString &placeHolder) {
    m_placeHolder = placeHolder;
    m_chatToolBar->setTextViewPlaceHolder(placeHolder);
}

void ChatKeyBoardBase::setPlaceHolderColor(const QColor &color) {
    m_placeHolderColor = color;
    m_chatToolBar->setTextViewPlaceHolderColor(color);
}

void ChatKeyBoardBase::setAllowFace(bool allow) {
    m_allowFace = allow;
    m_chatToolBar->setAllowFace(allow);
}

void ChatKeyBoardBase::setAllowMore(bool allow) {
    m_allowMore = allow;
    m_chatToolBar->setAllowMoreFunc(allow);
}

void ChatKeyBoardBase::keyboardUp() {
    if (!requireStyle(ChatKeyBoardStyleChat, kCommentReasonUp))
        return;
    m_chatToolBar->prepareForBeginComment();
    // Only the focus is taken here; the move follows when the on-screen keyboard's frame
    // notification arrives.
    ui::becomeFirstResponder(m_chatToolBar->textView());
}

void ChatKeyBoardBase::keyboardUpforComment() {
    if (!requireStyle(ChatKeyBoardStyleComment, kChatReason))
        return;
    m_chatToolBar->prepareForBeginComment();
    ui::becomeFirstResponder(m_chatToolBar->textView());
}

void ChatKeyBoardBase::keyboardDownForComment() {
    if (!requireStyle(ChatKeyBoardStyleComment, kChatReason))
        return;
    m_chatToolBar->prepareForEndComment();
    QRectF f = frame();
    // An absolute target, so repeated calls end in the same place.
    f.moveTop(m_keyboardInitialFrame.y() + kChatToolBarHeight);
    ui::AnimationOptions options;
    options.curve = ui::Curve::Linear;
    ui::Animator::animate(0.25, {ui::Change::frameTo(this, f)}, {}, options);
}

// Expects the text up to the caret and returns it without its last unit. A closing bracket takes
// everything back to the last opening one with it: "hi[smile]" becomes "hi".
QString ChatKeyBoardBase::deleteBackward(const QString &head) {
    if (head.isEmpty())
        return head;
    if (head.contains(QLatin1Char('[')) && head.contains(QLatin1Char(']')) && head.endsWith(QLatin1Char(']')))
        return head.left(head.lastIndexOf(QLatin1Char('[')));
    // One whole grapheme cluster: a surrogate pair, a flag or a joined emoji never splits.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.toEnd();
    const qsizetype previous = finder.toPreviousBoundary();
    // For "a" followed by a two-unit emoji the text has 3 code units and the previous boundary is
    // 1, which leaves "a". If no boundary is found, one code unit is dropped.
    return head.left(previous < 0 ? head.size() - 1 : previous);
}

void ChatKeyBoardBase::chatToolBarTextViewDeleteBackward(RFTextView *textView) {
    const QString text = textView->toPlainText();
    const int caret = textView->textCursor().position();
    const QString head = text.left(caret);
    if (head.isEmpty())
        return;
    // With "ab[x]cd" and the caret at 5, the head "ab[x]" is cut to "ab", the field becomes "abcd"
    // and the caret goes to 2. The caret is set last because replacing the text can move it.
    const QString cut = deleteBackward(head);
    m_chatToolBar->setTextViewContent(cut + text.mid(caret));
    QTextCursor cursor = textView->textCursor();
    cursor.setPosition(int(cut.size()));
    textView->setTextCursor(cursor);
}

void ChatKeyBoardBase::chatToolBarTextViewDidBeginEditing(RFTextView *textView) {
    if (m_delegate)
        m_delegate->chatKeyBoardTextViewDidBeginEditing(textView);
}

void ChatKeyBoardBase::chatToolBarTextViewDidChange(RFTextView *textView) {
    if (m_delegate)
        m_delegate->chatKeyBoardTextViewDidChange(textView);
}

void ChatKeyBoardBase::chatToolBarSendText(const QString &text) {
    const auto message = chatBarrageConfigure();
    message->setCotnent(text);
    // The owner gets a copy of its own: later choices change the next lines, never this one.
    const ZVCustomMessageModel line = *message;
    if (m_delegate) {
        QPointer<ChatKeyBoardBase> self(this);
        // The text is captured by value, as the field is cleared below and the shared model may
        // change before a failure is reported. The QPointer covers a keyboard deleted in the
        // meantime. Text put back before the delegate returns would be wiped by that clearing, so
        // only a later call restores it.
        m_delegate->chatKeyBoardSendCustonMessage(line, {}, [self, text] {
            if (self)
                self->takeBackUnsentLine(text);
        });
    }
    // Cleared even when the room refuses the line for coming too soon.
    m_chatToolBar->clearTextViewContent();
    // Lines that came back earlier have just left the field too, so they must not be matched
    // against what is typed next.
    m_unsentText.clear();
}

// If "one" and then "two" come back while "three" is being typed, the first call gives "one three"
// and remembers "one". The second splits off "three", remembers "one two" and shows "one two
// three".
void ChatKeyBoardBase::takeBackUnsentLine(const QString &text) {
    if (text.isEmpty() || !m_chatToolBar)
        return;
    // Nothing the user wrote is lost: the lines that came back lead the field in the order they
    // were sent (they fail in that order), and what was typed since follows them.
    const auto joined = [](const QString &first, const QString &then) {
        // A space is added only between two non-empty parts, so an empty field gets no stray one.
        return first.isEmpty() ? then : then.isEmpty() ? first : first + u' ' + then;
    };
    const QString held = m_chatToolBar->textView()->toPlainText();
    // What came back before, unless the user has changed it since (then all of it is theirs).
    const QString unsent =
        !m_unsentText.isEmpty() && held.startsWith(m_unsentText) ? m_unsentText : QString();
    // If the user changed the returned "one" to "ONE", the prefix no longer matches and the whole
    // field counts as typed; a returning "two" then gives "two ONE three".
    QString typed = held.mid(unsent.size());
    // Removes just the one joining space; further spaces are the user's own.
    if (!unsent.isEmpty() && typed.startsWith(u' '))
        typed.remove(0, 1);
    m_unsentText = joined(unsent, text);
    m_chatToolBar->setTextViewContent(joined(m_unsentText, typed));
}

// The recording callbacks change nothing here: they pass this keyboard on so that the owner knows
// which one is meant, and do nothing without a delegate.
void ChatKeyBoardBase::chatToolBarDidStartRecording(ChatToolBar *) {
    if (m_delegate)
        m_delegate->chatKeyBoardDidStartRecording(this);
}
void ChatKeyBoardBase::chatToolBarDidCancelRecording(ChatToolBar *) {
    if (m_delegate)
        m_delegate->chatKeyBoardDidCancelRecording(this);
}
void ChatKeyBoardBase::chatToolBarDidFinishRecoding(ChatToolBar *) {
    if (m_delegate)
        m_delegate->chatKeyBoardDidFinishRecoding(this);
}
void ChatKeyBoardBase::chatToolBarWillCancelRecoding(ChatToolBar *) {
    if (m_delegate)
        m_delegate->chatKeyBoardWillCancelRecoding(this);
}
void ChatKeyBoardBase::chatToolBarContineRecording(ChatToolBar *) {
    if (m_delegate)
        m_delegate->chatKeyBoardContineRecording(this);
}

void ChatKeyBoardBase::didTapedContent(const std::shared_ptr<ZVCustomMessageModel> &model) {
    if (!model || StringUtil::isWhiteString(model->cotnent()))
        return;
    // Only the text is taken from the tapped phrase; the item id and colour chosen before stay in
    // force.
    chatBarrageConfigure()->setCotnent(model->cotnent());
    m_chatToolBar->setTextViewContent(model->cotnent());
    // The send handler is given no text, so the phrase has to be in the field first.
    m_chatToolBar->handelSenderBarClick(nullptr);
}

void ChatKeyBoardBase::pressFaceButton() {
    if (m_chatToolBar->allowFace())
        m_chatToolBar->toolbarBtnClick(m_chatToolBar->faceBtn());
}

void ChatKeyBoardBase::setAnchorChoice(const std::shared_ptr<ZVCustomMessageModel> &model,
                                       const QString &placeHolder) {
    if (!model)
        return;
    m_chatToolBar->setTextViewPlaceHolder(placeHolder);
    m_chatToolBar->setTextViewContentDefaultColor();
    // The whole model is replaced, which drops an earlier colour choice; the field's text colour
    // was reset above to match.
    m_chatBarrageConfigure = model;
    pressFaceButton();
}

void ChatKeyBoardBase::didSeletedATAnchor(const std::shared_ptr<ZVCustomMessageModel> &model) {
    setAnchorChoice(model, kAtAnchorPlaceHolder);
}

void ChatKeyBoardBase::didCancleATAnchor(const std::shared_ptr<ZVCustomMessageModel> &model) {
    setAnchorChoice(model, kDefaultPlaceHolder);
}

void ChatKeyBoardBase::didSlectedTextColor(const std::shared_ptr<ZVCustomMessageModel> &model) {
    if (!model)
        return;
    // The picker's model object is adopted, not copied, and the next send writes its text into it.
    // Lines already handed over are copies and keep their old colour.
    m_chatBarrageConfigure = model;
    if (model->messageColor().isValid())
        m_chatToolBar->setTextViewContentColor(model->messageColor());
    else
        m_chatToolBar->setTextViewContentDefaultColor();
}

void ChatKeyBoardBase::facePanelFacePicked(FacePanel *, int faceStyle, const QString &faceName,
                                           bool isDeleteKey) {
    // Works at the end of the text, not at the caret: picking "[x]" after "ok" gives "ok[x]", and
    // the delete key then removes "[x]" whole. The delegate hears of it after the field has
    // changed.
    const QString text = m_chatToolBar->textView()->toPlainText();
    if (!isDeleteKey)
        m_chatToolBar->setTextViewContent(text + faceName);
    else
        m_chatToolBar->setTextViewContent(text.isEmpty() ? QString() : deleteBackward(text));
    if (m_delegate)
        m_delegate->chatKeyBoardFacePicked(this, faceStyle, faceName, isDeleteKey);
}

void ChatKeyBoardBase::facePanelSendTextAction(FacePanel *) {
    m_chatToolBar->clearTextViewContent();
}

// This and the panel callbacks below leave the keyboard's state alone and only inform the
// delegate, if there is one.
void ChatKeyBoardBase::facePanelAddSubject(FacePanel *) {
    if (m_delegate)
        m_delegate->chatKeyBoardAddFaceSubject(this);
}

void ChatKeyBoardBase::facePanelSetSubject(FacePanel *) {
    if (m_delegate)
        m_delegate->chatKeyBoardSetFaceSubject(this);
}

void ChatKeyBoardBase::morePannelDidSelectItemIndex(MorePanel *, int index) {
    if (m_delegate)
        m_delegate->chatKeyBoardDidSelectMorePanelItemIndex(this, index);
}
