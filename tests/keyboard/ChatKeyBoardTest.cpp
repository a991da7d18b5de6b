// The two chat keyboards: where they stand for each keyboard notification and press, the line
// they hand over, the delete rule, and that each follows only its own text view.
#include "KeyboardFixture.h"

#include "interaction/hotbarrage/HotBarrageCell.h"
#include "interaction/hotbarrage/HotBarrageFooterView.h"
#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "interaction/keyboard/ChatKeyBoard.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/keyboard/LandscapeChatKeyBoard.h"

#include "platform/ui/system/Device.h"
#include "platform/ui/views/Button.h"
#include "player/RoomScreenState.h"

#include <QLineEdit>
#include <QTest>

using namespace keyboardtest;

namespace {
void clickButton(ui::Button *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}
// The click goes to the viewport because a Qt text edit receives its mouse events there, not on
// the outer widget. The point is in viewport coordinates, so it holds wherever the keyboard
// stands.
void tapText(ChatKeyBoardBase *keyboard) {
    QTest::mouseClick(keyboard->chatToolBar()->textView()->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
}
// `style` indexes the footer's colour buttons. In the tests below 0 yields a line without colour,
// 1 yields "ff0000" and 2 yields "0000ff".
void pickColour(ChatKeyBoardBase *keyboard, int style) {
    clickButton(keyboard->hotBarrageView()->hotBarrageFooterView()->colorBtnLists().at(style));
}
// `item` indexes the cells, so loadHotwords() must have run with more than `item` phrases. The
// press lands on the cell's first descendant button, which has to exist because clickButton()
// dereferences it.
void pickPhrase(ChatKeyBoardBase *keyboard, int item) {
    HotBarrageCell *cell = keyboard->hotBarrageView()->cells().at(item);
    clickButton(cell->findChild<ui::Button *>());
}
// Keeps the order of `texts`, so a phrase's index here is the index to give pickPhrase().
HotBarrageView::Hotwords words(const QStringList &texts) {
    HotBarrageView::Hotwords list;
    for (const QString &text : texts) {
        auto word = std::make_shared<ZVHotword>();
        word->setWord(text);
        list << word;
    }
    return list;
}
} // namespace

// deleteBackward() takes the text before the caret and returns what is left of it after one press.
// A closing "]" cuts back to the last "["; otherwise one visible character goes, however many
// UTF-16 units it has. U+1F600 takes two units and the flag four, so removing a single unit would
// leave a broken half behind. Empty text stays empty.
TEST(ChatKeyBoardRules, DeleteBackwardTakesTokensAndWholeCharacters) {
    struct Row {
        QString head, expected;
    };
    const QList<Row> rows = {
        {QStringLiteral("ab[微笑]"), QStringLiteral("ab")},
        {QStringLiteral("[微笑]x]"), QStringLiteral("")}, // from the last "[" on
        {QStringLiteral("ab"), QStringLiteral("a")},
        {QStringLiteral("a]"), QStringLiteral("a")}, // "]" without "[": one character
        {QStringLiteral("a") + QString::fromUcs4(U"\U0001F600"), QStringLiteral("a")},
        {QStringLiteral("a") + QString::fromUcs4(U"\U00020000"), QStringLiteral("a")}, // outside isEmoji
        {QStringLiteral("a") + QString::fromUcs4(U"\U0001F1E8\U0001F1F3"), QStringLiteral("a")}, // a flag
        {QString(), QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ChatKeyBoardBase::deleteBackward(row.head), row.expected) << row.head.toStdString();
}

TEST_F(KeyboardTest, BackspaceRoutesTokensToTheKeyboardAndDeletesSelections) {
    ChatKeyBoard *keyboard = ChatKeyBoard::keyBoard(root->view());
    keyboard->show();
    RFTextView *text = keyboard->chatToolBar()->textView();
    ASSERT_TRUE(ui::becomeFirstResponder(text));
    struct Row {
        QString text;
        // Positions count UTF-16 units: "ab[微笑]" is 6 long, so 6 is its end. Equal caret and
        // anchor mean no selection; 1 and 5 in "abc[微笑]" select "bc[微", which leaves "a笑]" because
        // a selection is removed without the token rule.
        int caret, anchor;
        QString after;
        int caretAfter;
    };
    const QList<Row> rows = {
        {QStringLiteral("ab[微笑]"), 6, 6, QStringLiteral("ab"), 2},
        {QStringLiteral("ab[微笑]"), 2, 2, QStringLiteral("a[微笑]"), 1}, // caret before the token
        {QStringLiteral("abc[微笑]"), 1, 5, QStringLiteral("a笑]"), 1},   // a selection goes whole
        {QStringLiteral("x]"), 2, 2, QStringLiteral("x"), 1},
    };
    for (const Row &row : rows) {
        keyboard->chatToolBar()->setTextViewContent(row.text);
        QTextCursor cursor = text->textCursor();
        // The plain setPosition() moves anchor and caret together, then KeepAnchor moves the caret
        // alone. The anchor therefore has to be set first; swapping the calls would swap the two
        // ends of the selection.
        cursor.setPosition(row.anchor);
        cursor.setPosition(row.caret, QTextCursor::KeepAnchor);
        // textCursor() returns a copy, so the selection takes effect only once it is set back on
        // the view.
        text->setTextCursor(cursor);
        QTest::keyClick(text, Qt::Key_Backspace);
        EXPECT_EQ(text->toPlainText(), row.after) << row.text.toStdString();
        EXPECT_EQ(text->textCursor().position(), row.caretAfter) << row.text.toStdString();
    }
}

TEST_F(KeyboardTest, PortraitKeyboardFollowsItsPositionTable) {
    KeyboardLog keyboardLog;
    ChatKeyBoard *keyboard = ChatKeyBoard::keyBoard(root->view());
    keyboard->setDelegate(&keyboardLog);
    keyboard->show();
    ChatToolBar *bar = keyboard->chatToolBar();
    // At rest the top is 618, and the 49-high bar ends at 667. While typing it is 451 - 49 = 402,
    // so the bar ends at 451. With the panel open it is 618 + 49 - 275 = 392, so the whole 275 (49
    // of bar, 226 of panel) ends at 667.
    const qreal y0 = 618, typing = 451 - 49, open = y0 + 49 - 275;
    EXPECT_EQ(keyboard->frame(), QRectF(0, y0, 375, 275));
    EXPECT_EQ(ui::frame(keyboard->hotBarrageView()), QRectF(0, 49, 375, 226));

    // The steps run in order on one keyboard, and each starts from the state the one before left.
    // Moving a step changes what the later ones should expect. `faceSelected` is checked apart
    // from `y` because "弹" can stay selected while the keyboard rests.
    struct Step {
        const char *what;
        std::function<void()> act;
        qreal y;
        bool faceSelected;
    };
    const QList<Step> steps = {
        {"tap into the text", [&] { tapText(keyboard); }, typing, false},
        {"弹 while typing", [&] { clickButton(bar->faceBtn()); }, open, true},
        {"弹 again", [&] { clickButton(bar->faceBtn()); }, open, true},
        {"keyboardDown keeps 弹", [&] { keyboard->keyboardDown(); }, y0, true},
        {"弹 from rest", [&] { clickButton(bar->faceBtn()); }, open, true},
        {"tap into the text again", [&] { tapText(keyboard); }, typing, false},
        {"Return sends and rests",
         [&] {
             QTest::keyClicks(bar->textView(), QStringLiteral("hi"));
             QTest::keyClick(bar->textView(), Qt::Key_Return);
         },
         y0, false},
        {"gift", [&] { clickButton(bar->giftBtn()); }, y0, false},
        {"keyboardDown while typing",
         [&] {
             tapText(keyboard);
             keyboard->keyboardDown();
         },
         y0, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        settle();
        EXPECT_EQ(keyboard->frame().y(), step.y);
        EXPECT_EQ(bar->faceSelected(), step.faceSelected);
    }
    // Only the Return step sends, so one line is expected from the whole table. ASSERT stops the
    // test before index 0 is read from an empty list. Item "199" goes with a line for which no
    // colour was picked.
    ASSERT_EQ(keyboardLog.lines.size(), 1);
    EXPECT_EQ(keyboardLog.lines[0].cotnent(), QStringLiteral("hi"));
    EXPECT_EQ(keyboardLog.lines[0].itemID(), QStringLiteral("199"));
    EXPECT_EQ(keyboardLog.giftPanels, 1);

    // While a login sheet is up the keyboard stays put; the bar's growth still lifts it.
    RoomScreenState::shared().setLoginPanelUp(true);
    tapText(keyboard);
    settle();
    EXPECT_EQ(keyboard->frame().y(), y0);
    bar->setTextViewContent(QStringLiteral("1\n2"));
    // The growth is measured because the height of a second line depends on the font. The bar
    // grows upwards: with a growth of 20, the top would go from 618 to 598, the height from 275 to
    // 295 and the panel from 49 to 69, while the bottom edge stays where it was.
    const qreal grown = ui::frame(bar).height() - 49;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(keyboard->frame(), QRectF(0, y0 - grown, 375, 275 + grown));
    EXPECT_EQ(ui::frame(keyboard->hotBarrageView()).y(), 49 + grown);
    bar->clearTextViewContent();
    EXPECT_EQ(keyboard->frame(), QRectF(0, y0, 375, 275));
    // Once the sheet is gone the keyboard follows again.
    RoomScreenState::shared().setLoginPanelUp(false);
    // The tap made under the sheet can leave the text view focused, and tapping a focused view
    // brings no new focus change to follow. Giving up focus first makes the next tap count.
    ui::resignFirstResponder(bar->textView());
    tapText(keyboard);
    settle();
    EXPECT_EQ(keyboard->frame().y(), typing);
}

TEST_F(KeyboardTest, ColourAndPhrasePicksShapeTheLinesHandedOver) {
    KeyboardLog keyboardLog;
    ChatKeyBoard *keyboard = ChatKeyBoard::keyBoard(root->view());
    keyboard->setDelegate(&keyboardLog);
    keyboard->show();
    keyboard->hotBarrageView()->loadHotwords(words({QStringLiteral("主播666"), QStringLiteral("前排")}));
    ChatToolBar *bar = keyboard->chatToolBar();
    clickButton(bar->faceBtn());
    settle();
    pickColour(keyboard, 2);
    // Two lines are sent after one pick, which shows that the colour stays in force and is not
    // used up by the first line.
    for (const QString &line : {QStringLiteral("one"), QStringLiteral("two")}) {
        tapText(keyboard);
        QTest::keyClicks(bar->textView(), line);
        QTest::keyClick(bar->textView(), Qt::Key_Return);
        settle();
    }
    clickButton(bar->faceBtn());
    settle();
    pickPhrase(keyboard, 1);
    settle();
    EXPECT_EQ(keyboard->frame().y(), 618); // the phrase closes the panel
    EXPECT_FALSE(bar->faceSelected());
    pickColour(keyboard, 0);
    bar->setTextViewContent(QStringLiteral("plain"));
    bar->handelSenderBarClick();

    struct Line {
        QString text, item, colour;
    };
    // Pick 2 gives item "100" and "0000ff" to both typed lines and to the phrase. Pick 0 then
    // brings "plain" back to "199" with no colour. A null QString compares equal to an empty one,
    // so either passes as no colour.
    const QList<Line> expected = {{"one", "100", "0000ff"},
                                  {"two", "100", "0000ff"},
                                  {QStringLiteral("前排"), "100", "0000ff"},
                                  {"plain", "199", QString()}};
    ASSERT_EQ(keyboardLog.lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(keyboardLog.lines[i].cotnent(), expected[i].text);
        EXPECT_EQ(keyboardLog.lines[i].itemID(), expected[i].item);
        EXPECT_EQ(keyboardLog.lines[i].messageColorStr(), expected[i].colour);
    }
}

// A line the room could not send comes back into the field of the keyboard that sent it, and none
// is lost: lines that come back one after the other lead the field in the order they were sent,
// what was typed since follows them; a keyboard gone by then hears nothing.
TEST_F(KeyboardTest, ALineNotSentComesBackToItsOwnFieldWithNothingLost) {
    KeyboardLog portraitLog, landscapeLog;
    ChatKeyBoard *portrait = ChatKeyBoard::keyBoard(root->view());
    portrait->setDelegate(&portraitLog);
    portrait->show();
    auto *landscape = new LandscapeChatKeyBoard(QRectF(0, 667 - 49, 375, 234), root->view());
    landscape->setDelegate(&landscapeLog);
    landscape->show();
    const auto field = [](ChatKeyBoardBase *keyboard) { return keyboard->chatToolBar()->textView(); };
    // Sends through real key events and checks that the field is empty afterwards. Text found in
    // the field later has then come from a returned line or from new typing, not from a leftover.
    const auto send = [&](ChatKeyBoardBase *keyboard, const QString &text) {
        tapText(keyboard);
        QTest::keyClicks(field(keyboard), text);
        QTest::keyClick(field(keyboard), Qt::Key_Return);
        settle();
        EXPECT_TRUE(field(keyboard)->toPlainText().isEmpty());
    };
    send(portrait, QStringLiteral("same"));
    send(landscape, QStringLiteral("same"));
    // The log holds one callback for each line handed over, in sending order; calling it reports
    // that line as not sent.
    ASSERT_EQ(landscapeLog.notSent.size(), 1);
    landscapeLog.notSent[0]();
    EXPECT_EQ(field(landscape)->toPlainText(), QStringLiteral("same"));
    EXPECT_TRUE(field(portrait)->toPlainText().isEmpty()) << "the same text from the other keyboard";

    // Two lines sent, neither answered yet; the user types on; both fail, in the order sent.
    send(portrait, QStringLiteral("first"));
    send(portrait, QStringLiteral("second"));
    tapText(portrait);
    QTest::keyClicks(field(portrait), QStringLiteral("typing"));
    // Index 0 belongs to the portrait "same", which is never reported as failed, so "first" and
    // "second" are 1 and 2.
    ASSERT_EQ(portraitLog.notSent.size(), 3);
    portraitLog.notSent[1]();
    EXPECT_EQ(field(portrait)->toPlainText(), QStringLiteral("first typing"));
    // "second" goes in behind the returned "first", not at the head of the field. Putting each
    // returned line in front would give "second first typing".
    portraitLog.notSent[2]();
    EXPECT_EQ(field(portrait)->toPlainText(), QStringLiteral("first second typing"));
    QTest::keyClicks(field(portrait), QStringLiteral("!"));
    EXPECT_EQ(field(portrait)->toPlainText(), QStringLiteral("first second typing!"))
        << "typed on at the end";

    // The log, and with it the callback, outlives the keyboard. The call has to return without
    // touching the destroyed field; getting past it without a crash is the whole check.
    delete landscape;
    landscapeLog.notSent[0]();
}

TEST_F(KeyboardTest, LandscapeKeyboardRestsBetweenBorrowedButtonsAndOpensFullWidth) {
    root->setMayTurn(true);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    // The positions below assume a screen of 667 by 375, so the test stops here if the turn did
    // not take effect.
    ASSERT_EQ(ui::Screen::mainScreen().bounds().width(), 667);
    KeyboardLog keyboardLog;
    auto *keyboard = new LandscapeChatKeyBoard(QRectF(0, 375 - 49, 667, 234), root->view());
    keyboard->setDelegate(&keyboardLog);
    // Created without a parent and only lent to the keyboard; the test deletes them itself at the
    // end.
    auto *left = new ui::Button, *right = new ui::Button;
    keyboard->setBtnLeft(left);
    keyboard->setBtnRight(right);
    keyboard->show();
    keyboard->hotBarrageView()->loadHotwords(words({QStringLiteral("666")}));
    keyboard->resetFrame(QRectF(0, 375 - 49, 600, 234)); // narrower than the screen: centred at rest
    keyboard->layoutIfNeeded();
    ChatToolBar *bar = keyboard->chatToolBar();
    // The left button takes 10 of margin plus 44 of width, so the bar starts at 54. The right one
    // starts 49 before the edge, at 551. The bar fills the gap: 600 - 54 - 49 = 497, written as
    // 600 - 103.
    EXPECT_EQ(ui::frame(bar), QRectF(54, 0, 600 - 103, 49));
    EXPECT_EQ(ui::frame(left), QRectF(10, 0, 44, 49));
    EXPECT_EQ(ui::frame(right), QRectF(600 - 49, 0, 44, 49));

    tapText(keyboard); // the keyboard rises: full width, buttons off the screen
    settle();
    EXPECT_TRUE(keyboard->isShowPanel());
    EXPECT_EQ(keyboard->frame(), QRectF(0, 375 - 162 - 49, 667, 234));
    EXPECT_EQ(ui::frame(left).x(), -44);
    EXPECT_EQ(ui::frame(right).x(), 667 + 44);
    EXPECT_EQ(ui::frame(bar), QRectF(0, 0, 667, 49));
    // The refused width is not kept for later either: the keyboard comes back to rest at 600
    // below, not at 300.
    keyboard->resetFrame(QRectF(0, 0, 300, 234)); // ignored while open
    EXPECT_EQ(keyboard->frame().width(), 667);

    clickButton(bar->faceBtn()); // "弹" while typing: the panel replaces the keyboard
    settle();
    EXPECT_EQ(keyboard->frame().y(), 375 - 234);
    pickColour(keyboard, 1); // the panel stays open, and the overlay hears "弹"
    settle();
    EXPECT_TRUE(keyboard->isShowPanel());
    EXPECT_TRUE(bar->faceSelected());
    // One press comes from the click on "弹" and the other from the colour pick.
    EXPECT_EQ(keyboardLog.facePresses, 2);
    pickPhrase(keyboard, 0); // sends and rests, centred at W0
    settle();
    EXPECT_FALSE(keyboard->isShowPanel());
    // Centred on the screen: (667 - 600) / 2 = 33.5.
    EXPECT_EQ(keyboard->frame(), QRectF(33.5, 375 - 49, 600, 234));
    ASSERT_EQ(keyboardLog.lines.size(), 1);
    EXPECT_EQ(keyboardLog.lines[0].cotnent(), QStringLiteral("666"));
    EXPECT_EQ(keyboardLog.lines[0].messageColorStr(), QStringLiteral("ff0000"));

    delete keyboard; // the borrowed buttons outlive it
    // The buttons must hang on the root view by now. Had they still been children of the keyboard,
    // Qt would have deleted them with it, and the deletes below would free them twice.
    EXPECT_EQ(left->parentWidget(), root->view());
    delete left;
    delete right;

    LandscapeChatKeyBoard bare(QRectF(0, 326, 667, 234)); // no borrowed buttons
    bare.layoutIfNeeded();
    // Without a left button the bar starts at 0, but the margin of 5 on the right remains.
    EXPECT_EQ(ui::frame(bare.chatToolBar()), QRectF(0, 0, 667 - 5, 49));
}

TEST_F(KeyboardTest, EachKeyboardFollowsOnlyItsOwnTextView) {
    ChatKeyBoard *portrait = ChatKeyBoard::keyBoard(root->view());
    portrait->show();
    auto *landscape = new LandscapeChatKeyBoard(QRectF(0, 667 - 49, 375, 234), root->view());
    landscape->show();
    auto *login = new QLineEdit(root->view());
    login->show();
    // "弹" stays selected after keyboardDown, which once opened this panel for any typing.
    clickButton(portrait->chatToolBar()->faceBtn());
    portrait->keyboardDown();
    settle();
    // The baseline for the checks below: portrait rests with "弹" still selected, so a reaction to
    // another field's typing would show as a change of `y`.
    ASSERT_EQ(portrait->frame().y(), 618);

    tapText(landscape);
    settle();
    EXPECT_EQ(portrait->frame().y(), 618);
    EXPECT_TRUE(landscape->isShowPanel());
    ui::resignFirstResponder(landscape->chatToolBar()->textView());
    settle();
    EXPECT_FALSE(landscape->isShowPanel());

    login->setFocus(); // a login sheet's field moves neither
    settle();
    EXPECT_EQ(portrait->frame().y(), 618);
    EXPECT_FALSE(landscape->isShowPanel());

    tapText(landscape); // a keyboard may go while it types
    // Deleted while its text view has the focus. The settle() that follows gives late keyboard
    // events the chance to arrive, and they must neither reach the deleted object nor move the
    // portrait keyboard.
    delete landscape;
    settle();
    EXPECT_EQ(portrait->frame().y(), 618);
}
