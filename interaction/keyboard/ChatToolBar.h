#pragma once

#include "app/ui/RFTextView.h"
#include "interaction/keyboard/ChatToolBarDelegate.h"
#include "interaction/keyboard/ChatToolBarItem.h"

#include "platform/ui/views/View.h"

#include <QPixmap>

namespace ui {
class Button;
class ImageView;
} // namespace ui

// The 49-point input bar at the top of both chat keyboards: a growing text view, the barrage
// button "弹" (the face button of the family), a gift button and a more button that is never
// shown. Nobody types, opens the barrage panel or presses the gift button without being logged
// in: they get the login question instead. The bar sends on Return, grows line by line up to a
// limit set by the screen height, and reports each press to the keyboard that owns it with
// whether the text view was the first responder at that moment. Its frame change (it only ever
// changes its height, keeping its origin at 0, 0) is what lifts the keyboards.
class ChatToolBar : public ui::View, public RFTextViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kToolBarHeight = 49;
    static constexpr qreal kFontWidth = 36;        // one line of the text view
    static constexpr double kGrowthSeconds = 0.25; // the bar's growth and shrinking by lines
    static constexpr qreal kButtonWidth = 44;
    static const QString kLoginAlertTitle; // "您暂未登录,是否立刻登录?"

    explicit ChatToolBar(const QRectF &frame, QWidget *parent = nullptr);

    ChatToolBarDelegate *delegate() const { return m_delegate; }
    void setDelegate(ChatToolBarDelegate *delegate) { m_delegate = delegate; }

    ui::Button *faceBtn() const { return m_faceBtn; }
    ui::Button *moreBtn() const { return m_moreBtn; }
    ui::Button *giftBtn() const { return m_giftBtn; }
    RFTextView *textView() const { return m_textView; }

    bool allowFace() const { return m_allowFace; }
    void setAllowFace(bool allow);
    bool allowMoreFunc() const { return m_allowMoreFunc; }
    void setAllowMoreFunc(bool allow);
    int uiStyle() const { return m_uiStyle; }
    void setUiStyle(int style);

    bool faceSelected() const { return m_faceSelected; }
    bool moreFuncSelected() const { return m_moreFuncSelected; }
    bool voiceSelected() const { return m_voiceSelected; }
    bool switchBarSelected() const { return m_switchBarSelected; }
    qreal previousTextViewHeight() const { return m_previousTextViewHeight; }
    QString currentText() const { return m_currentText; }

    void loadBarItems(const ChatToolBarItems &items);

    void setTextViewContent(const QString &text);
    void clearTextViewContent();
    void setTextViewPlaceHolder(const QString &placeHolder); // a null text is ignored
    void setTextViewPlaceHolderColor(const QColor &color);   // an invalid colour is ignored
    void setTextViewContentColor(const QColor &color);
    void setTextViewContentDefaultColor(); // white on the full-screen bar, black otherwise

    // Unselects "弹" and more and shows the text view; the end form also leaves editing.
    void prepareForBeginComment();
    void prepareForEndComment();

    // The press handler of every button; the keyboards press "弹" through it too.
    void toolbarBtnClick(ui::Button *sender);
    // Sends the text view's text as a send button would (none for a picked phrase). Blank text
    // is ignored.
    void handelSenderBarClick(ui::Button *sender = nullptr);

    // Lines the text view may grow to on a screen of this height.
    static qreal maxLines(qreal screenHeight);
    // The growth step, run whenever the text's height may have changed.
    void textViewContentSizeDidChange();

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *e) override;

    // RFTextViewDelegate
    void textViewDeleteBackward(RFTextView *textView) override;
    void textViewShouldReturn(RFTextView *textView) override;
    bool textViewShouldBeginEditing(RFTextView *textView) override;
    void textViewDidBeginEditing(RFTextView *textView) override;

private:
    ui::Button *makeButton(ChatToolBarItemKind kind);
    ui::Button *buttonForKind(int kind) const;
    void constructionLayout();
    void textDidChange();
    void adjustTextViewHeightBy(qreal delta);
    void showTextView(bool shown);
    void restoreTextFromCurrent();
    bool requireLogin();
    void unselectFaceAndMore();

    ChatToolBarDelegate *m_delegate = nullptr;
    ui::ImageView *m_textBackImaeView = nullptr; // style 0 only, made on first use
    ui::Button *m_faceBtn;
    ui::Button *m_moreBtn;
    ui::Button *m_giftBtn;
    RFTextView *m_textView;
    QPixmap m_barImage; // the full-screen bar's stretched picture
    bool m_allowFace = true;
    bool m_allowMoreFunc = true;
    int m_uiStyle = ChatToolBarStyleRoom;
    bool m_faceSelected = false;
    bool m_moreFuncSelected = false;
    bool m_voiceSelected = false;
    bool m_switchBarSelected = false;
    qreal m_previousTextViewHeight = kFontWidth;
    QString m_currentText;
};
