#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// A length limit for a text field that counts a CJK ideograph (U+4E01..U+9FFE) as two and any
// other UTF-16 unit as one. After every user edit, characters outside the kept set (emoji and
// the like, see StringUtil::replaceEmojiFor) are removed and the text is cut to the limit.
// Nothing is touched while an input method is composing; the cut happens once it commits.
//
// The limit lives in a small object owned by the field; 0 (also when never set) means none.
// No field of the program sets a limit today: the helper is kept for the text fields of the
// app's set, and its tests hold it to its rules.
class TQMaxLength final : public QObject {
    Q_OBJECT
public:
    static uint maxLength(const QLineEdit *field);
    static void setMaxLength(QLineEdit *field, uint maxLength);

    // Where a text must be cut to stay within the limit (its length when it fits).
    static qsizetype cutIndex(const QString &text, uint maxLength);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TQMaxLength(QLineEdit *field);
    static TQMaxLength *of(const QLineEdit *field);
    void checkTextLength();

    QLineEdit *m_field;
    uint m_maxLength = 0;
    bool m_composing = false;
    QMetaObject::Connection m_check;
};
