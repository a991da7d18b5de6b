#pragma once

#include "interaction/hotbarrage/HotBarrageViewDelegate.h"
#include "interaction/keyboard/ChatKeyBoardDataSource.h"
#include "interaction/keyboard/ChatKeyBoardDelegate.h"
#include "interaction/keyboard/ChatToolBarDelegate.h"
#include "interaction/keyboard/FacePanel.h"
#include "interaction/keyboard/KeyboardFrameChange.h"
#include "interaction/keyboard/MorePanel.h"

#include "platform/ui/views/View.h"

#include <QColor>

#include <memory>

class ChatToolBar;
class HotBarrageView;
struct Notification;

// What the portrait and the landscape chat keyboards share: the bar and the phrase picker they
// are made of, the line being composed (one outgoing message model whose item id, colour and
// anchor flag the picker sets), the hand-over of each line to the owner (and its text given back,
// through that line's own outcome, when the room could not send it), the picker's and the panels' callbacks
// and the face-token delete rule. Each keyboard places itself: on the on-screen keyboard's notifications
// about its own text view (never another input's), on its bar's growth and on the bar's presses.
class ChatKeyBoardBase : public ui::View,
                         public ChatToolBarDelegate,
                         public HotBarrageViewDelegate,
                         public FacePanelDelegate,
                         public MorePannelDelegate {
    Q_OBJECT
public:
    static constexpr qreal kChatToolBarHeight = 49;
    static const QString kChatKeyBoardException; // "ChatKeyBoardException"
    static const QString kDefaultPlaceHolder;    // "请输入内容..."
    static const QString kAtAnchorPlaceHolder;   // "AT主播,2Zorv毛/条"
    // Why a move asked in the wrong style is refused.
    static const QString kCommentReasonUp;
    static const QString kCommentReasonDown;
    static const QString kChatReason;

    ~ChatKeyBoardBase() override;

    ChatToolBar *chatToolBar() const { return m_chatToolBar; }
    HotBarrageView *hotBarrageView() const { return m_hotBarrageView; }
    // The more panel slot; nothing fills it, so what would move it does nothing.
    QWidget *morePanel() const { return nullptr; }

    ChatKeyBoardDelegate *delegate() const { return m_delegate; }
    void setDelegate(ChatKeyBoardDelegate *delegate) { m_delegate = delegate; }
    ChatKeyBoardDataSource *dataSource() const { return m_dataSource; }
    virtual void setDataSource(ChatKeyBoardDataSource *dataSource) { m_dataSource = dataSource; }

    // The line being composed, made on first use as a plain chat line ("199").
    std::shared_ptr<ZVCustomMessageModel> chatBarrageConfigure();

    QRectF keyboardInitialFrame() const { return m_keyboardInitialFrame; }
    int keyBoardStyle() const { return m_keyBoardStyle; }
    // Style 1 (comment) also moves the keyboard 49 points down, out of sight.
    void setKeyBoardStyle(int style);

    QString placeHolder() const { return m_placeHolder; }
    void setPlaceHolder(const QString &placeHolder);
    QColor placeHolderColor() const { return m_placeHolderColor; }
    void setPlaceHolderColor(const QColor &color);
    bool allowFace() const { return m_allowFace; }
    void setAllowFace(bool allow);
    bool allowMore() const { return m_allowMore; }
    void setAllowMore(bool allow);
    bool allowVoice() const { return m_allowVoice; }
    void setAllowVoice(bool allow) { m_allowVoice = allow; }
    bool allowSwitchBar() const { return m_allowSwitchBar; }
    void setAllowSwitchBar(bool allow) { m_allowSwitchBar = allow; }

    // Owner-driven moves. The chat forms are for style 0 and the comment forms for style 1; a call
    // in the wrong style is logged and refused.
    virtual void keyboardUp();
    virtual void keyboardDown() = 0;
    void keyboardUpforComment();
    void keyboardDownForComment();

    // The delete rule of the bar's Backspace, on the text before the caret: a face token at its
    // end ("[...]") goes whole, otherwise its last character (a whole grapheme cluster).
    static QString deleteBackward(const QString &head);

    // Face and more panel callbacks, for a panel an owner places under the bar.
    void facePanelFacePicked(FacePanel *panel, int faceStyle, const QString &faceName,
                             bool isDeleteKey) override;
    void facePanelSendTextAction(FacePanel *panel) override;
    void facePanelAddSubject(FacePanel *panel) override;
    void facePanelSetSubject(FacePanel *panel) override;
    void morePannelDidSelectItemIndex(MorePanel *panel, int index) override;

protected:
    ChatKeyBoardBase(const QRectF &frame, QWidget *parent);
    // Makes the bar (in `barStyle`) and the picker, in the order of the keyboard's subviews.
    void setUpBar(int barStyle);
    void setUpPicker(HotBarrageView *picker);

    // A notification about this keyboard's own text view.
    virtual void keyboardWillChangeFrame(const KeyboardFrameChange &change) = 0;
    virtual void toolBarFrameDidChange(const QRectF &oldFrame, const QRectF &newFrame) = 0;
    // Logs and refuses a call made in the wrong style.
    bool requireStyle(int style, const QString &reason) const;
    bool isTyping() const;
    // The screen's current bounds (they follow the interface orientation).
    static QRectF screenBounds();

    // ChatToolBarDelegate: the parts both keyboards share.
    void chatToolBarTextViewDidBeginEditing(RFTextView *textView) override;
    void chatToolBarSendText(const QString &text) override;
    void chatToolBarTextViewDidChange(RFTextView *textView) override;
    void chatToolBarTextViewDeleteBackward(RFTextView *textView) override;
    void chatToolBarDidStartRecording(ChatToolBar *) override;
    void chatToolBarDidCancelRecording(ChatToolBar *) override;
    void chatToolBarDidFinishRecoding(ChatToolBar *) override;
    void chatToolBarWillCancelRecoding(ChatToolBar *) override;
    void chatToolBarContineRecording(ChatToolBar *) override;

    // HotBarrageViewDelegate
    void didTapedContent(const std::shared_ptr<ZVCustomMessageModel> &model) override;
    void didSeletedATAnchor(const std::shared_ptr<ZVCustomMessageModel> &model) override;
    void didCancleATAnchor(const std::shared_ptr<ZVCustomMessageModel> &model) override;
    void didSlectedTextColor(const std::shared_ptr<ZVCustomMessageModel> &model) override;

    void pressFaceButton();

    QRectF m_keyboardInitialFrame;
    ChatToolBar *m_chatToolBar = nullptr;
    HotBarrageView *m_hotBarrageView = nullptr;

private:
    // The room could not send a line this keyboard handed over: its text comes back into the field.
    void takeBackUnsentLine(const QString &text);
    void setAnchorChoice(const std::shared_ptr<ZVCustomMessageModel> &model, const QString &placeHolder);

    ChatKeyBoardDelegate *m_delegate = nullptr;
    ChatKeyBoardDataSource *m_dataSource = nullptr;
    std::shared_ptr<ZVCustomMessageModel> m_chatBarrageConfigure;
    QString m_unsentText; // the lines that came back, as they lead the field
    int m_keyBoardStyle = ChatKeyBoardStyleChat;
    QString m_placeHolder;
    QColor m_placeHolderColor;
    bool m_allowFace = true;
    bool m_allowMore = true;
    bool m_allowVoice = true;
    bool m_allowSwitchBar = true;
};
