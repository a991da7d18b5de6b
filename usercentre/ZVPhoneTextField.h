#pragma once

#include <QLineEdit>

// The mobile-number field: only a "1" and at most ten more digits, shown in groups of 3, 4 and 4
// joined by "-", the caret kept where the user expects it. phoneNumString() is the bare digits.
// It reformats on the user's edits only; while an input method composes, its pre-edit text is not
// part of the field's text yet.
class ZVPhoneTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit ZVPhoneTextField(QWidget *parent = nullptr);

    QString phoneNumString() const;
    // Shows the given text grouped (no digit filtering first); a text that does not start with
    // "1" leaves the field as it was.
    void setPhoneNumString(const QString &text);

    // An input method is composing (the phone's marked text).
    bool isComposing() const { return m_composing; }

    // The steps of a reformat, each adjusting the caret offset.
    static QString removeNonDigits(const QString &text, int *caret);
    static QString insertSpacesEveryFourDigitsIntoString(const QString &digits, int *caret);
    // The whole reformat of an edited text: the new text and the caret.
    static QString reformat(const QString &text, int *caret);

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void textFieldEditChanged();

    bool m_composing = false;
};
