// The emulated keyboard types every field: letters, the digits and symbols pages, the number pad,
// and a return key that says and does what its input's return does.
#include "Finger.h"
#include "UiFixture.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/system/SystemKeyboard.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class KeyboardPages : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = new LoggingController("root", &log);
        show(root);
        QApplication::setActiveWindow(&ui::Screen::mainScreen());
    }
    void TearDown() override {
        ui::endEditing(root->view());
        clock.advance(0.3);
        UiTest::TearDown();
    }
    template <class T> T *input() {
        auto *w = new T(root->view());
        w->show();
        return w;
    }
    // Presses the key once the keyboard shows the focused input's keys, as a user waits to see them.
    void press(const QString &caption) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            clock.advance(0.05);
            return keyboard().areKeysInSight();
        }));
        const QRectF key = keyboard().keyFrame(caption);
        ASSERT_FALSE(key.isEmpty()) << qPrintable(caption) << " on " << qPrintable(keys());
        QTest::mouseClick(keyboard().panel(), Qt::LeftButton, {}, key.center().toPoint(),
                          mouseDelayKeepingUp());
    }
    static ui::SystemKeyboard &keyboard() { return ui::SystemKeyboard::shared(); }
    static QString keys() { return keyboard().keyCaptions().join(' '); }

    ManualClock clock;
    LoggingController *root = nullptr;
};

TEST_F(KeyboardPages, ThePasswordOfTheSampleUserIsTypedOnTheKeys) {
    auto *pass = input<QLineEdit>();
    pass->setEchoMode(QLineEdit::Password);
    pass->setFocus();
    clock.advance(0.3);
    ASSERT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Letters);
    for (const char *caption : {"z", "o", "r", "v", "123", "1", "2", "3", "4"})
        press(caption);
    EXPECT_EQ(pass->text(), "zorv1234");
    EXPECT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Digits);

    // The symbols behind "#+=", then back to the letters.
    for (const char *caption : {"@", "#+=", "#", "%", "123", "-", "ABC", "a"})
        press(caption);
    EXPECT_EQ(pass->text(), "zorv1234@#%-a");
    EXPECT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Letters);

    // Another input starts on its own first page.
    press("123");
    auto *other = input<QLineEdit>();
    other->setFocus();
    EXPECT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Letters);
}

TEST_F(KeyboardPages, CodeAndPhoneFieldsGetTheNumberPadWithAReturnKey) {
    auto *code = input<QLineEdit>();
    code->setInputMethodHints(Qt::ImhDigitsOnly);
    code->setMaxLength(4);
    auto *next = input<QLineEdit>();
    ui::setReturnKeyType(code, ui::ReturnKeyType::Next);
    QObject::connect(code, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    code->setFocus();
    clock.advance(0.3);
    EXPECT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::NumberPad);
    EXPECT_FALSE(keyboard().keyCaptions().contains("q"));
    for (const char *caption : {"2", "4", "6", "8", "1", "0"})
        press(caption);
    EXPECT_EQ(code->text(), "2468");
    press(QStringLiteral("下一项"));
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Letters);
}

// When the focus moves on with the keyboard up, the new keys lie where the old ones were under the
// finger: a press made on the old keys, or caught by the change half-way, types nothing anywhere.
TEST_F(KeyboardPages, AKeyActsOnceOnTheKeyboardItWasPressedOn) {
    auto *number = input<QLineEdit>();
    number->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *password = input<QLineEdit>();
    password->setEchoMode(QLineEdit::Password);
    ui::setReturnKeyType(number, ui::ReturnKeyType::Next);
    QObject::connect(number, &QLineEdit::returnPressed, password, [password] { password->setFocus(); });
    number->setFocus();
    press("1");
    const QPoint next = keyboard().keyFrame(QStringLiteral("下一项")).center().toPoint();
    const QPoint five = keyboard().keyFrame("5").center().toPoint();
    ASSERT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::NumberPad);

    // The number hands the caret on (as a full one does) and the finger, already on its way to
    // "下一项", lands where the letters put ",".
    password->setFocus();
    ASSERT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Letters);
    QTest::mouseClick(keyboard().panel(), Qt::LeftButton, {}, next, mouseDelayKeepingUp());
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(password->hasFocus());

    // A finger down on "5" when the letters take the pad's place types nothing as it lifts.
    number->setFocus();
    press("2");
    QTest::mousePress(keyboard().panel(), Qt::LeftButton, {}, five, mouseDelayKeepingUp());
    password->setFocus();
    QTest::mouseRelease(keyboard().panel(), Qt::LeftButton, {}, five, mouseDelayKeepingUp());
    EXPECT_EQ(number->text(), "12");
    EXPECT_EQ(password->text(), "");

    // Lifted and pressed again once the letters are in sight, it types.
    press(",");
    press("z");
    EXPECT_EQ(password->text(), ",z");
    EXPECT_EQ(number->text(), "12");
}

TEST_F(KeyboardPages, TheReturnKeySaysWhatItsInputDoes) {
    const struct {
        const char *name;
        bool multiLine;
        std::optional<ui::ReturnKeyType> type;
        QString caption;
    } cases[] = {
        {"multi-line text", true, std::nullopt, QStringLiteral("换行")},
        {"a plain line", false, std::nullopt, QStringLiteral("完成")},
        {"search", false, ui::ReturnKeyType::Search, QStringLiteral("搜索")},
        {"a form field with another after it", false, ui::ReturnKeyType::Next, QStringLiteral("下一项")},
        {"the form's last field", false, ui::ReturnKeyType::Done, QStringLiteral("完成")},
        {"chat", true, ui::ReturnKeyType::Send, QStringLiteral("发送")},
        {"go", false, ui::ReturnKeyType::Go, QStringLiteral("前往")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *w = c.multiLine ? static_cast<QWidget *>(input<QPlainTextEdit>())
                                 : static_cast<QWidget *>(input<QLineEdit>());
        if (c.type)
            ui::setReturnKeyType(w, *c.type);
        w->setFocus();
        EXPECT_EQ(keyboard().returnKeyCaption(), c.caption);
        EXPECT_TRUE(keyboard().keyCaptions().contains(c.caption)) << qPrintable(keys());
        for (const char *page : {"123", "#+="}) {
            press(page);
            EXPECT_TRUE(keyboard().keyCaptions().contains(c.caption)) << page;
        }
    }

    // A search field searches on its key; a text view takes a new line on "换行".
    auto *search = input<QLineEdit>();
    ui::setReturnKeyType(search, ui::ReturnKeyType::Search);
    int searches = 0;
    QObject::connect(search, &QLineEdit::returnPressed, [&] { ++searches; });
    search->setFocus();
    press("a");
    press(QStringLiteral("搜索"));
    EXPECT_EQ(searches, 1);
    auto *text = input<QPlainTextEdit>();
    text->setFocus();
    press("a");
    press(QStringLiteral("换行"));
    press("b");
    EXPECT_EQ(text->toPlainText(), "a\nb");

    // A send key takes no press while there is nothing to send.
    auto *chat = input<QPlainTextEdit>();
    ui::setReturnKeyType(chat, ui::ReturnKeyType::Send);
    ui::setEnablesReturnKeyAutomatically(chat, true);
    chat->setFocus();
    EXPECT_FALSE(keyboard().isReturnKeyEnabled());
    press(QStringLiteral("发送"));
    EXPECT_EQ(chat->toPlainText(), "");
    press("h");
    EXPECT_TRUE(keyboard().isReturnKeyEnabled());
}

TEST_F(KeyboardPages, TheComputersInputMethodTypesChineseWhileTheKeyboardShows) {
    auto *line = input<QLineEdit>();
    auto *text = input<QPlainTextEdit>();
    for (QWidget *w : {static_cast<QWidget *>(line), static_cast<QWidget *>(text)}) {
        w->setFocus();
        clock.advance(0.3);
        ASSERT_TRUE(keyboard().isVisible());
        // What the desktop's input method does: it asks the focused input and sends it its events.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, w);
        EXPECT_TRUE(w->inputMethodQuery(Qt::ImEnabled).toBool());
        QInputMethodEvent composing(QStringLiteral("zhong"), {});
        QApplication::sendEvent(focus, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中文"));
        QApplication::sendEvent(focus, &commit);
        press("a");
    }
    EXPECT_EQ(line->text(), QStringLiteral("中文a"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("中文a"));
}

} // namespace
