#include "app/util/TQMaxLength.h"

#include "app/util/StringUtil.h"

#include <QInputMethodEvent>
#include <QLineEdit>

#include <algorithm>

TQMaxLength::TQMaxLength(QLineEdit *field) : QObject(field), m_field(field) {
    // The field's own text does not show an input method's pending (pre-edit) text, so the
    // only way to know a composition is under way is to watch the input method's events.
    field->installEventFilter(this);
}

TQMaxLength *TQMaxLength::of(const QLineEdit *field) {
    return field->findChild<TQMaxLength *>(QString(), Qt::FindDirectChildrenOnly);
}

uint TQMaxLength::maxLength(const QLineEdit *field) {
    const TQMaxLength *limit = of(field);
    return limit ? limit->m_maxLength : 0;
}

void TQMaxLength::setMaxLength(QLineEdit *field, uint maxLength) {
    TQMaxLength *limit = of(field);
    if (!limit) {
        if (maxLength == 0)
            return;
        limit = new TQMaxLength(field);
    }
    limit->m_maxLength = maxLength;
    // One connection at most, so the check runs once per edit however often this is called.
    disconnect(limit->m_check);
    if (maxLength != 0)
        limit->m_check = connect(field, &QLineEdit::textEdited, limit, &TQMaxLength::checkTextLength);
}

qsizetype TQMaxLength::cutIndex(const QString &text, uint maxLength) {
    quint64 counted = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        counted += unit >= 0x4E01 && unit <= 0x9FFE ? 2 : 1;
        if (counted > maxLength)
            return i;
    }
    return text.size();
}

bool TQMaxLength::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_field && event->type() == QEvent::InputMethod)
        m_composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
    return false;
}

void TQMaxLength::checkTextLength() {
    if (m_composing)
        return;
    const QString text = m_field->text();
    const QString cleaned = StringUtil::replaceEmojiFor(text);
    const qsizetype cut = cutIndex(cleaned, m_maxLength);
    if (cut == text.size() && cleaned.size() == text.size())
        return; // setting the same text would only throw the caret to the end
    // The caret stays after what the user typed, minus what was removed before it.
    const qsizetype caret =
        std::min(StringUtil::replaceEmojiFor(text.left(m_field->cursorPosition())).size(), cut);
    m_field->setText(cleaned.left(cut));
    m_field->setCursorPosition(int(caret));
}
