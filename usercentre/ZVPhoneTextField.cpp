#include "usercentre/ZVPhoneTextField.h"

#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QValidator>

namespace {

// Every text is acceptable input: the field keeps the digits of each edit itself, so a number
// pasted with blanks or a stray letter is regrouped rather than refused, and the grouped text counts
// as acceptable (the return key of a field with unacceptable input does nothing). A validator of the
// field's own also keeps the keyboard's digits-only check away from it.
class RegroupedInput : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &, int &) const override { return Acceptable; }
};

QString keptPrefix(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^1[0-9]{0,10}"));
    return pattern.match(text).captured(0);
}

} // namespace

ZVPhoneTextField::ZVPhoneTextField(QWidget *parent) : QLineEdit(parent) {
    setInputMethodHints(Qt::ImhDigitsOnly);
    setValidator(new RegroupedInput(this));
    connect(this, &QLineEdit::textEdited, this, &ZVPhoneTextField::textFieldEditChanged);
}

QString ZVPhoneTextField::phoneNumString() const {
    QString digits;
    for (const QChar c : text())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

void ZVPhoneTextField::setPhoneNumString(const QString &text) {
    const QString kept = keptPrefix(text);
    if (kept.isEmpty())
        return;
    int caret = 0;
    setText(insertSpacesEveryFourDigitsIntoString(kept, &caret));
}

QString ZVPhoneTextField::removeNonDigits(const QString &text, int *caret) {
    const int original = *caret;
    QString digits;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (i < original)
            --*caret;
    }
    return digits;
}

QString ZVPhoneTextField::insertSpacesEveryFourDigitsIntoString(const QString &digits, int *caret) {
    const int original = *caret;
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i == 3 || i == 7) {
            out += QLatin1Char('-');
            if (i < original)
                ++*caret;
        }
        out += digits.at(i);
    }
    return out;
}

QString ZVPhoneTextField::reformat(const QString &text, int *caret) {
    const QString digits = removeNonDigits(text, caret);
    const QString formatted = insertSpacesEveryFourDigitsIntoString(keptPrefix(digits), caret);
    *caret = qMin(*caret, int(formatted.size()));
    return formatted;
}

void ZVPhoneTextField::inputMethodEvent(QInputMethodEvent *event) {
    m_composing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void ZVPhoneTextField::textFieldEditChanged() {
    int caret = cursorPosition();
    const QString formatted = reformat(text(), &caret);
    if (formatted != text())
        setText(formatted);
    setCursorPosition(caret);
}
