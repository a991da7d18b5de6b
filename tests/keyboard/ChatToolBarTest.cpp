// The chat bar: growth by lines, presses with the keyboard state, the login gate and sending.
#include "KeyboardFixture.h"

#include "interaction/keyboard/ChatToolBar.h"

#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"

#include <QScrollBar>
#include <QTest>

using namespace keyboardtest;

namespace {
ChatToolBar *makeBar(QWidget *parent, BarLog *log) {
    auto *bar = new ChatToolBar(QRectF(0, 0, ui::Screen::mainScreen().bounds().width(), 49), parent);
    bar->setDelegate(log);
    bar->show();
    return bar;
}
QString lines(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("第%1行").arg(i + 1);
    return list.join(QLatin1Char('\n'));
}
} // namespace

TEST_F(KeyboardTest, TextGrowsLineByLineToTheScreensCapAndShrinksBack) {
    struct Row {
        QSizeF screen;
        qreal cap;
    };
    for (const Row &row : {Row{{320, 480}, 108}, Row{{375, 667}, 144}, Row{{414, 736}, 162}}) {
        SCOPED_TRACE(row.cap);
        ui::Screen::setPortraitSizeOverride(row.screen);
        BarLog barLog;
        ChatToolBar *bar = makeBar(root->view(), &barLog);
        RFTextView *text = bar->textView();
        const qreal line = text->lineHeight();
        EXPECT_EQ(text->contentHeight(), 36); // one line measures 36 with nothing typed
        bar->setTextViewContent(QStringLiteral("a"));
        EXPECT_EQ(text->contentHeight(), 36);
        EXPECT_EQ(ui::frame(bar).height(), 49);

        bar->setTextViewContent(lines(2));
        const qreal two = std::ceil(36 + line - 1e-6);
        EXPECT_EQ(ui::frame(text).height(), two);
        EXPECT_EQ(ui::frame(bar), QRectF(0, 0, row.screen.width(), 49 + two - 36));
        // The frames hold their new values at once; the screen follows over a quarter second.
        EXPECT_TRUE(ui::Animator::isAnimating(bar));
        EXPECT_EQ(bar->height(), 49);
        clock->advance(ChatToolBar::kGrowthSeconds / 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->height() > 49; }, 2000)); // a frame of the animation
        EXPECT_LT(bar->height(), 49 + two - 36);
        clock->advance(ChatToolBar::kGrowthSeconds / 2);
        EXPECT_FALSE(ui::Animator::isAnimating(bar));
        EXPECT_EQ(bar->height(), 49 + two - 36);
        EXPECT_EQ(text->height(), two);

        bar->setTextViewContent(lines(12)); // past the cap: stops there and scrolls
        EXPECT_EQ(bar->previousTextViewHeight(), row.cap);
        EXPECT_EQ(ui::frame(text).height(), row.cap);
        EXPECT_EQ(ui::frame(bar).height(), 49 + row.cap - 36);
        EXPECT_EQ(text->contentInset(), 4); // more than five lines

        bar->setTextViewContent(QStringLiteral("b")); // shrinks by the same steps
        EXPECT_EQ(ui::frame(text).height(), 36);
        EXPECT_EQ(ui::frame(bar).height(), 49);
        EXPECT_EQ(text->contentInset(), 0);
        settle();
        delete bar;
    }
}

TEST_F(KeyboardTest, ALongPasteGrowsToTheCapAndScrollsToItsEnd) {
    BarLog barLog;
    ChatToolBar *bar = makeBar(root->view(), &barLog);
    bar->setTextViewContent(QString(10000, QChar(0x54c8)));
    EXPECT_EQ(bar->previousTextViewHeight(), 144);
    EXPECT_EQ(ui::frame(bar).height(), 49 + 144 - 36);
    settle();
    QScrollBar *scroll = bar->textView()->verticalScrollBar();
    EXPECT_GT(scroll->value(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
}

TEST_F(KeyboardTest, PressesReportWhetherTheTextViewWasTyping) {
    BarLog barLog;
    ChatToolBar *bar = makeBar(root->view(), &barLog);
    RFTextView *text = bar->textView();

    // A real click on "弹" while typing: the button takes no focus, so the state is YES.
    ASSERT_TRUE(ui::becomeFirstResponder(text));
    QTest::mouseClick(bar->faceBtn(), Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_FALSE(text->hasFocus());
    QTest::mouseClick(bar->faceBtn(), Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_TRUE(bar->faceSelected());
    EXPECT_TRUE(bar->faceBtn()->isSelected());

    // A tap into the text unselects "弹".
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_TRUE(text->hasFocus());
    EXPECT_FALSE(bar->faceSelected());

    // The gift button while typing only closes the keyboard; the next press reports.
    QTest::mouseClick(bar->giftBtn(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(text->hasFocus());
    QTest::mouseClick(bar->giftBtn(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(barLog.calls, (QStringList{"face 1 1", "face 1 0", "gift 0 0"}));

    // The more button never shows, whatever the flag says.
    bar->setAllowMoreFunc(true);
    bar->layoutIfNeeded();
    EXPECT_TRUE(ui::frame(bar->moreBtn()).isEmpty());
    // The text view overlaps the right 12 points of "弹" in the room's style.
    EXPECT_EQ(ui::frame(bar->textView()).x(), 44);
    EXPECT_EQ(ui::frame(bar->faceBtn()).right(), 56);
}

TEST_F(KeyboardTest, LoggedOutTapsAskToLogIn) {
    logIn(false);
    BarLog barLog;
    ChatToolBar *bar = makeBar(root->view(), &barLog);
    struct Row {
        const char *what;
        std::function<void()> tap;
        int answer;
        int logins;
    };
    const QList<Row> rows = {
        {"text, 登录",
         [&] { QTest::mouseClick(bar->textView()->viewport(), Qt::LeftButton, {}, QPoint(40, 10)); }, 1, 1},
        {"弹, 取消", [&] { QTest::mouseClick(bar->faceBtn(), Qt::LeftButton, {}, QPoint(30, 25)); }, 0, 0},
        {"gift, 登录", [&] { QTest::mouseClick(bar->giftBtn(), Qt::LeftButton, {}, QPoint(20, 20)); }, 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        barLog.logins = 0;
        row.tap();
        EXPECT_FALSE(bar->textView()->hasFocus());
        ui::AlertBase *alert = loginAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), ChatToolBar::kLoginAlertTitle);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
        EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("登录"));
        alert->clickButtonAtIndex(row.answer);
        settle();
        EXPECT_EQ(barLog.logins, row.logins);
    }
    EXPECT_TRUE(barLog.calls.isEmpty());
    EXPECT_FALSE(bar->faceSelected());
}

TEST_F(KeyboardTest, ReturnSendsAnyTypedLineAndTheSendPathSkipsBlankOnes) {
    BarLog barLog;
    ChatToolBar *bar = makeBar(root->view(), &barLog);
    RFTextView *text = bar->textView();
    ASSERT_TRUE(ui::becomeFirstResponder(text));
    QTest::keyClick(text, Qt::Key_Return); // empty: the phone's Send key is grey
    EXPECT_TRUE(barLog.sent.isEmpty());
    EXPECT_TRUE(text->hasFocus());

    QTest::keyClicks(text, QStringLiteral("  "));
    QTest::keyClick(text, Qt::Key_Return); // spaces still go
    EXPECT_EQ(barLog.sent, QStringList{QStringLiteral("  ")});
    EXPECT_TRUE(bar->currentText().isEmpty());
    EXPECT_FALSE(text->hasFocus());
    EXPECT_FALSE(text->toPlainText().contains(QLatin1Char('\n')));

    barLog.sent.clear();
    bar->handelSenderBarClick(); // the same spaces through the send path: nothing
    EXPECT_TRUE(barLog.sent.isEmpty());
    bar->setTextViewContent(QStringLiteral("666"));
    bar->handelSenderBarClick();
    EXPECT_EQ(barLog.sent, QStringList{QStringLiteral("666")});
    EXPECT_EQ(barLog.calls, QStringList{QStringLiteral("send 0 0")});
}
