#pragma once

#include <QColor>
#include <QPlainTextEdit>

#include <functional>

class RFTextView;

// What the chat bar hears of its text view beyond Qt's own signals.
class RFTextViewDelegate {
public:
    virtual ~RFTextViewDelegate() = default;
    // Backspace on a text that ends in a face token ("[...]"), with no selection: the owner deletes.
    virtual void textViewDeleteBackward(RFTextView *textView) = 0;
    // Return or Enter: the line is to be sent. No newline is ever typed.
    virtual void textViewShouldReturn(RFTextView *textView) = 0;
    // A tap into the text view while it is not editing: false keeps it from editing.
    virtual bool textViewShouldBeginEditing(RFTextView *textView) = 0;
    virtual void textViewDidBeginEditing(RFTextView *textView) = 0;
};

// The chat bar's growing text input: the system font of size 16, a placeholder drawn while it is
// empty, and its text inset so that one line measures 36 points, as the bar's growth steps
// expect. It never takes the focus on its own: a tap asks the delegate first, so a logged-out
// user gets the login question instead of the keyboard.
class RFTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qreal kFontSize = 16;
    static constexpr qreal kLineHeight = 36; // one line of text with its insets

    explicit RFTextView(QWidget *parent = nullptr);

    RFTextViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(RFTextViewDelegate *delegate) { m_delegate = delegate; }

    QString placeHolder() const { return m_placeHolder; }
    void setPlaceHolder(const QString &text);
    QColor placeHolderTextColor() const { return m_placeHolderColor; }
    void setPlaceHolderTextColor(const QColor &color);
    void setTextColor(const QColor &color);

    // The height the text needs at the view's current width: 36 for one line, one lineHeight()
    // more for each further wrapped line.
    qreal contentHeight() const;
    // A line of Chinese text in the view's font (taller than a Latin line).
    qreal lineHeight() const;
    // The content inset added above and below the text (4 once the text runs past five lines).
    void setContentInset(qreal inset);
    qreal contentInset() const { return m_extraInset; }
    // A form's text box: the text and the placeholder both keep `inset` points from the view's
    // edges, where the chat bar centres one line in 36 points and draws its placeholder 7 in.
    void setFormInset(qreal inset);
    void scrollToBottom();
    void scrollToTop();

    int numberOfLinesOfText() const { return numberOfLinesForMessage(toPlainText()); }
    static int maxCharactersPerLine() { return 33; }
    static int numberOfLinesForMessage(const QString &text);

    bool isFirstResponder() const { return hasFocus(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    qreal textInset() const;
    void applyMargins();

    RFTextViewDelegate *m_delegate = nullptr;
    QString m_placeHolder;
    QColor m_placeHolderColor = QColor(199, 199, 205);
    qreal m_extraInset = 0;
    qreal m_formInset = -1; // none: the chat bar's insets
    mutable QFont m_lineHeightFont;
    mutable qreal m_lineHeight = 0;
};
