/*
 * Checks a length limit on line edits that counts by weight and strips characters it does not
 * keep. Each test attaches the limit with setMaxLength, sends edits as key presses or input method
 * events, and reads the field back. The limit acts after an edit has reached the field, and waits
 * while the input method still holds pending text.
 */
#include "app/util/TQMaxLength.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What an input method sends: committed text, and optionally a new pending (pre-edit) text.
void inputMethod(QLineEdit &field, const QString &commit, const QString &preedit = QString()) {
    QInputMethodEvent event(preedit, {});
    // Only the commit string becomes part of text(); the pending text is shown in the field but
    // stays out of it.
    event.setCommitString(commit);
    QApplication::sendEvent(&field, &event);
}

} // namespace

// ASCII characters weigh one and Chinese ones two, except U+4E00. With a limit of 4, "a中文" weighs
// 5 and is cut to "a中", weight 3, since a character is never split to fill the last place.
TEST(TQMaxLength, CutsByWeightAndDropsUnkeptCharacters) {
    const struct {
        uint maxLength;
        QString typed;
        QString text;
    } cases[] = {
        {4, QStringLiteral("abcd"), QStringLiteral("abcd")},
        {4, QStringLiteral("中文字"), QStringLiteral("中文")},
        {4, QStringLiteral("a中文"), QStringLiteral("a中")},
        {4, QStringLiteral("一二三"), QStringLiteral("一二")}, // U+4E00 itself counts one
        {3, QStringLiteral("ab中"), QStringLiteral("ab")},
        {10, QStringLiteral("ab😀"), QStringLiteral("ab")}, // removed below the limit too
        {10, QStringLiteral("ab"), QStringLiteral("ab")},
    };
    for (const auto &c : cases) {
        QLineEdit field;
        TQMaxLength::setMaxLength(&field, c.maxLength);
        inputMethod(field, c.typed);
        EXPECT_EQ(field.text(), c.text) << c.typed.toStdString() << " / " << c.maxLength;
    }
}

TEST(TQMaxLength, TypingIsCutAtTheLimitAndKeepsTheCaret) {
    QLineEdit field;
    EXPECT_EQ(TQMaxLength::maxLength(&field), 0u);
    TQMaxLength::setMaxLength(&field, 4);
    // Setting the same limit again must leave the field working as after the first call.
    TQMaxLength::setMaxLength(&field, 4);
    EXPECT_EQ(TQMaxLength::maxLength(&field), 4u);
    QTest::keyClicks(&field, "abcde");
    EXPECT_EQ(field.text(), QStringLiteral("abcd"));

    // Typing inside the text does not throw the caret to the end.
    TQMaxLength::setMaxLength(&field, 10);
    field.setCursorPosition(1);
    // The caret stands after "a". The commit first gives "ax😀bcd"; once the emoji is removed, the
    // caret belongs right behind the x, at 2.
    inputMethod(field, QStringLiteral("x😀"));
    EXPECT_EQ(field.text(), QStringLiteral("axbcd"));
    EXPECT_EQ(field.cursorPosition(), 2);

    // Programmatic text is the caller's business; only edits are checked.
    field.setText(QStringLiteral("0123456789abc"));
    EXPECT_EQ(field.text(), QStringLiteral("0123456789abc"));
}

TEST(TQMaxLength, WaitsForTheInputMethodToCommit) {
    QLineEdit field;
    TQMaxLength::setMaxLength(&field, 4);
    QTest::keyClicks(&field, "abc");
    inputMethod(field, QString(), QStringLiteral("zh"));
    inputMethod(field, QStringLiteral("中"), QStringLiteral("w")); // committed, still composing
    // The text now weighs 3 + 2 = 5, over the limit of 4, but stays because "w" is still pending.
    EXPECT_EQ(field.text(), QStringLiteral("abc中"));
    inputMethod(field, QStringLiteral("文"));
    // This commit leaves nothing pending, so "abc中文" is checked at last. Even "abc中" weighs 5, so
    // both characters go.
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

TEST(TQMaxLength, ZeroRemovesTheCheck) {
    QLineEdit field;
    TQMaxLength::setMaxLength(&field, 2);
    TQMaxLength::setMaxLength(&field, 0);
    EXPECT_EQ(TQMaxLength::maxLength(&field), 0u);
    QSignalSpy changes(&field, &QLineEdit::textChanged);
    inputMethod(field, QStringLiteral("abc😀"));
    EXPECT_EQ(field.text(), QStringLiteral("abc😀"));
    // A single change means that the text was inserted and not written again by a check.
    EXPECT_EQ(changes.count(), 1);
}
