// The family's unplaced parts: face panel, more panel, hold-to-talk button, simple barrage view.
#include "KeyboardFixture.h"

#include "interaction/keyboard/ChatKeyBoardStandardSource.h"
#include "interaction/keyboard/FacePageView.h"
#include "interaction/keyboard/FacePanel.h"
#include "interaction/keyboard/FaceThemeView.h"
#include "interaction/keyboard/KSBarrageView.h"
#include "interaction/keyboard/MoreItemView.h"
#include "interaction/keyboard/MorePanel.h"
#include "interaction/keyboard/RFRecordButton.h"
#include "interaction/keyboard/StringEmoji.h"

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"

#include <QTest>

using namespace keyboardtest;

namespace {
// The number in each name shows which face a pick came from; the picture is the same for all of
// them.
FaceModels faces(int n) {
    FaceModels list;
    for (int i = 0; i < n; ++i)
        list << std::make_shared<FaceModel>(QStringLiteral("[f%1]").arg(i), QStringLiteral("face_001"));
    return list;
}
// The style picks the grid and comes back as the first value of each reported pick; the caption
// only tells the themes apart.
std::shared_ptr<FaceThemeModel> theme(int style, int n, const QString &caption = QStringLiteral("t")) {
    auto t = std::make_shared<FaceThemeModel>();
    t->setThemeStyle(style);
    t->setThemeDecribe(caption);
    t->setFaceModels(faces(n));
    return t;
}
void click(QWidget *w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Writes a pick as style, face name and delete flag, for example "1 [f23] 0".
class FaceLog : public FacePanelDelegate {
public:
    QStringList picks;
    int sends = 0;
    void facePanelFacePicked(FacePanel *, int style, const QString &name, bool del) override {
        picks << QStringLiteral("%1 %2 %3").arg(style).arg(name).arg(int(del));
    }
    void facePanelSendTextAction(FacePanel *) override { ++sends; }
};
class MoreLog : public MorePannelDelegate {
public:
    QList<int> picks;
    void morePannelDidSelectItemIndex(MorePanel *, int index) override { picks << index; }
};
} // namespace

TEST(FacePanelRules, EmojiTestAndPageIndex) {
    struct Row {
        QString text;
        bool emoji;
    };
    // Characters above U+FFFF take two UTF-16 units, so the test has to join both before
    // comparing. The lone 0xD83D is the first half of U+1F600's pair: with no second half it must
    // give false, as must the empty string.
    const QList<Row> rows = {
        {QString::fromUcs4(U"\U0001F600"), true},  {QString::fromUcs4(U"\U0001F780"), false},
        {QString::fromUcs4(U"\U00020000"), false}, {QString(QChar(0x2600)), true},
        {QString(QChar(0x27C0)), false},           {QString(QChar(0x20FF)), false},
        {QString(QChar(0xD83D)), false},           {QString(), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(isEmoji(row.text), row.emoji) << row.text.toStdString();
    // The offset rounds to the nearest page: 187 / 375 is just under a half and stays on page 0,
    // 188 is just over and gives page 1. A page width of 0 gives page 0 and must not be divided
    // by.
    EXPECT_EQ(ui::pageForOffset(0, 375), 0);
    EXPECT_EQ(ui::pageForOffset(187, 375), 0);
    EXPECT_EQ(ui::pageForOffset(188, 375), 1);
    EXPECT_EQ(ui::pageForOffset(750, 375), 2);
    EXPECT_EQ(ui::pageForOffset(100, 0), 0); // before layout
}

TEST_F(KeyboardTest, FacePagesFillTheGridWithTheDeleteKeyAfterTheLastFace) {
    struct Row {
        QSizeF screen;
        int style, faces;
        QList<int> pageSizes;
        int buttons;
        bool deleteKey;
    };
    // Styles 0 and 1 give up one cell per page to the delete key. At width 375 the grid has 24
    // cells, so 23 faces fit and 50 split into 23, 23 and 4; at 414 it has 27 cells for 26 faces,
    // at 320 it has 21 for 20. Style 2 has 8 cells and no delete key, so 9 faces split into 8 and
    // 1.
    const QList<Row> rows = {
        {{375, 667}, 1, 50, {23, 23, 4}, 24, true}, {{414, 736}, 1, 26, {26}, 27, true},
        {{320, 480}, 0, 21, {20, 1}, 21, true},     {{375, 667}, 2, 9, {8, 1}, 8, false},
        {{375, 667}, 7, 30, {30}, 24, true}, // an unknown style: one page on the grid it had
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.faces);
        ui::Screen::setPortraitSizeOverride(row.screen);
        FaceThemeView view(QRectF(0, 0, row.screen.width(), 186), root->view());
        view.loadFaceTheme(theme(row.style, row.faces));
        QList<int> sizes;
        for (const FaceModels &page : view.pageFaceArray())
            sizes << int(page.size());
        EXPECT_EQ(sizes, row.pageSizes);
        EXPECT_EQ(view.pageControl()->numberOfPages(), row.pageSizes.size());
        // The last page is the one that can be partly filled, so it shows the faces, the delete
        // key and the hidden cells in one pass.
        FacePageView *last = view.pageViews().last();
        ASSERT_EQ(last->buttons().size(), row.buttons);
        const int k = row.pageSizes.last();
        // Cells before k carry faces, cell k carries the delete key where the style has one, and
        // those after it are hidden. For the unknown style k is 30 with just 24 buttons, so each
        // cell takes the first branch and the delete key is not looked for.
        for (int i = 0; i < last->buttons().size(); ++i) {
            FaceButton *button = last->buttons()[i];
            if (i < k) {
                EXPECT_FALSE(button->isHidden());
                EXPECT_FALSE(button->faceTitle().isEmpty());
            } else if (i == k && row.deleteKey) {
                EXPECT_EQ(button->faceTitle(), FaceButton::kDeleteKey);
            } else {
                EXPECT_TRUE(button->isHidden()) << i;
            }
        }
    }
    ui::Screen::setPortraitSizeOverride(QSizeF());
    const QList<QRectF> emoji = FacePageView::gridFrames(1, 375); // 8 columns, gap (375 - 340) / 8
    // Index 9 is the second cell of the second row. Its x is the 10-point margin, one 40-point
    // cell and one gap of 4.375, which makes 54.375; its y is one cell and one row gap, 60.5.
    EXPECT_EQ(emoji[9], QRectF(35.0 / 8 + 40 + 10, 40 + 20.5, 40, 40));
    const QList<QRectF> animated = FacePageView::gridFrames(2, 375);
    // Four columns of 60 leave 375 - 240 = 135 points for five gaps of 27. Index 5 is the second
    // cell of the second row, so it has two gaps and one cell before it: x = 27 + 60 + 27 = 114.
    // Downwards the gap is 41 / 3, again counted twice.
    EXPECT_EQ(animated[5], QRectF(60 + 27 * 2, 60 + 41.0 / 3 * 2, 60, 60));
}

TEST_F(KeyboardTest, FacePanelReportsToItsOwnDelegateAndReloadsCleanly) {
    // Two panels live at once, so a delegate shared between them would show up as a pick in the
    // wrong log. The logs are declared first and so outlive the panels that point at them.
    FaceLog logA, logB;
    FacePanel a(QRectF(0, 0, 375, 226), root->view()), b(QRectF(0, 0, 375, 226), root->view());
    a.setDelegate(&logA);
    b.setDelegate(&logB);
    for (FacePanel *panel : {&a, &b}) {
        panel->loadFaceThemeItems({theme(1, 30, "f0"), theme(2, 3, "f1"), theme(1, 2, "f2")});
        panel->show();
    }
    a.loadFaceThemeItems({theme(1, 30, "f0"), theme(2, 3, "f1")}); // reload: the old views go
    EXPECT_EQ(a.themeViews().size(), 2);
    // Counts the real child widgets, not the panel's own list. An old view still parented here,
    // for instance one merely queued with deleteLater, would make the count too high.
    EXPECT_EQ(a.scrollView()->contentView()->findChildren<FaceThemeView *>().size(), 2);

    FacePageView *page = a.themeViews()[0]->pageViews()[1]; // faces 23..29, delete key at 7
    click(page->buttons()[0]);
    click(page->buttons()[7]);
    // The delete key goes through the same callback as a face, with its own key as the name and
    // the flag set to 1.
    EXPECT_EQ(logA.picks, (QStringList{"1 [f23] 0", "1 DeleteKey 1"}));
    EXPECT_TRUE(logB.picks.isEmpty());

    // The theme bar: theme 0 shows "发送", any other "设置"; a theme press moves the pages.
    PanelBottomView *bar = a.bottomView();
    EXPECT_FALSE(bar->sendButton()->isHidden());
    EXPECT_TRUE(bar->settingsButton()->isHidden());
    click(bar->themeButtons()[1]);
    EXPECT_TRUE(bar->sendButton()->isHidden());
    EXPECT_FALSE(bar->settingsButton()->isHidden());
    settle();
    // Theme 0 has two face pages of its own, yet theme 1 starts at 375: the outer scroll view
    // moves one width per theme, and the face pages turn inside each theme. The scroll is
    // animated, so the clock has to run first.
    EXPECT_EQ(a.scrollView()->contentOffset().x(), 375);
    // Theme 1 hid the send button, so the bar goes back to theme 0 before it is clicked.
    bar->changeFaceSubjectIndex(0);
    click(bar->sendButton());
    EXPECT_EQ(logA.sends, 1);
}

TEST_F(KeyboardTest, MorePanelPagesEightEntries) {
    struct Row {
        int entries, pages;
        bool dotsHidden;
    };
    MoreLog moreLog;
    // Eight entries still fit one page and the ninth opens a second. An empty panel keeps one
    // page, and the dots stay hidden while there is nothing to turn to.
    for (const Row &row : {Row{0, 1, true}, Row{8, 1, true}, Row{9, 2, false}}) {
        SCOPED_TRACE(row.entries);
        MorePanel *panel = MorePanel::morePannel(root->view());
        panel->setDelegate(&moreLog);
        panel->show();
        MoreItems items;
        for (int i = 0; i < row.entries; ++i)
            items << MoreItem::moreItemWithPicName(QStringLiteral("sharemore_pic"), QString(),
                                                   QStringLiteral("图片"));
        panel->loadMoreItems(items);
        EXPECT_EQ(panel->pageControl()->numberOfPages(), row.pages);
        EXPECT_EQ(panel->pageControl()->isHidden(), row.dotsHidden);
        EXPECT_EQ(panel->scrollView()->contentSize().width(), 375 * row.pages);
        if (row.entries == 9) {
            // The ninth stands alone at the top left of the second page.
            const qreal gapX = (375 - 240) / 5.0, gapY = (201 - 160) / 3.0;
            // Four 60-point columns share 135 points as five gaps of 27, and two 80-point rows
            // share 41 points as three gaps. The ninth entry therefore stands at x = 375 + 27 =
            // 402.
            EXPECT_EQ(ui::frame(panel->itemViews()[8]), QRectF(375 + gapX, gapY, 60, 80));
            click(panel->itemViews()[8]->iconButton());
            // The index runs on across pages: the first entry of the second page reports 8, not 0.
            // No other row clicks, so the log shared by all the rows holds just this pick.
            EXPECT_EQ(moreLog.picks, QList<int>{8});
        }
        // The panel is a child of the room's view, which lives until the end of the test; deleting
        // it here keeps the next row's panel from lying on top of it.
        delete panel;
    }
}

// The chat keyboard's own entries: each shows its picture (one the resources hold) and its name;
// an entry whose picture name is empty shows no picture rather than a missing one.
TEST_F(KeyboardTest, StandardMoreEntriesShowTheirPicturesAndNames) {
    MoreItems items = ChatKeyBoardStandardSource().chatKeyBoardMorePanelItems();
    ASSERT_FALSE(items.isEmpty());
    // Added last, so that the picture check in the loop can tell it from the standard entries by
    // its index alone.
    items << MoreItem::moreItemWithPicName(QString(""), QStringLiteral("x_HL"), QStringLiteral("无图"));
    MorePanel *panel = MorePanel::morePannel(root->view());
    panel->show();
    panel->loadMoreItems(items);
    const QList<MoreItemView *> &views = panel->itemViews();
    // The loop reads both lists with one index, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(views.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->itemName().toStdString());
        EXPECT_EQ(views[i]->nameLabel()->text(), items[i]->itemName());
        EXPECT_EQ(views[i]->iconButton()->currentImage().isNull(), i == items.size() - 1);
    }
    delete panel;
}

TEST_F(KeyboardTest, HoldToTalkReportsEachPhaseOfAPress) {
    RFRecordButton button(root->view());
    ui::setFrame(&button, QRectF(20, 20, 200, 40));
    button.show();
    EXPECT_EQ(button.currentTitle(), QStringLiteral("按住 说话"));
    QStringList phases;
    // The returned block outlives this call, so it copies the name pointer, which refers to a
    // string literal, and refers only to phases, which lasts for the whole test.
    auto note = [&](const char *name) { return [&phases, name](RFRecordButton *) { phases << name; }; };
    button.recordTouchDownAction = [&](RFRecordButton *b) {
        phases << "down";
        b->setButtonStateWithRecording();
    };
    button.recordTouchDragExitAction = note("exit");
    button.recordTouchDragOutsideAction = note("outside");
    button.recordTouchDragEnterAction = note("enter");
    button.recordTouchUpOutsideAction = note("upOutside");
    // Inside drags and the inside release have no block: they do nothing.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button.currentTitle(), QStringLiteral("松开 结束"));
    QTest::mouseMove(&button, QPoint(20, 10));
    // The button is 40 high, so y = 90 is outside. The move that crosses the edge reports "exit"
    // and then "outside"; a further move out there reports "outside" alone. Coming back reports
    // just "enter", and leaving again gives the first pair once more before the release.
    QTest::mouseMove(&button, QPoint(20, 90));
    QTest::mouseMove(&button, QPoint(20, 95));
    QTest::mouseMove(&button, QPoint(20, 10));
    QTest::mouseMove(&button, QPoint(20, 90));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 90));
    EXPECT_EQ(phases,
              (QStringList{"down", "exit", "outside", "outside", "enter", "exit", "outside", "upOutside"}));
}

// Each tick of 0.7 seconds tries one queued line on a randomly drawn row. A free row takes the
// line and draws a speed as well; a busy row leaves the line in the queue for a later tick.
TEST_F(KeyboardTest, SimpleBarrageSendsOneLineAPerRowAndTick) {
    KSBarrageView view(QRectF(0, 100, 375, 60), root->view());
    view.show();
    QList<quint32> draws = {1, 9, 1, 2, 0}; // row, speed, row (busy), row, speed...
    // The busy try uses up one number, because no speed is drawn for it. The 9 makes the first
    // line fly at 109 points a second. Once the list is empty the source answers 0, as takeFirst
    // must not be called on an empty list.
    view.setRandomSource([&] { return draws.isEmpty() ? 0u : draws.takeFirst(); });
    view.start(); // nothing queued: stays stopped, also once lines arrive
    view.shotMessage(QStringLiteral("早"));
    clock->advance(1.0);
    EXPECT_FALSE(view.isRunning());
    EXPECT_EQ(view.dataArray().size(), 1);

    view.shotMessage(QStringLiteral("<i>第二条</i>"));
    // The first start had nothing to show and did not stay on, so it takes this second call to set
    // the queue moving.
    view.start();
    QTest::qWait(0); // the timer starts on a later turn of the main loop
    clock->advance(0.7);
    QWidget *first = view.itemInRow(1);
    ASSERT_NE(first, nullptr);
    // Rows are 20 high, so row 1 starts at 20, and the view's 60 points hold rows 0 to 2.
    EXPECT_EQ(ui::frame(first).y(), 20);
    EXPECT_EQ(ui::alpha(first), 1.0); // visible before any alpha was set
    const qreal width = ui::frame(first).width();
    clock->advance(0.7); // draws row 1 again: busy, the line waits
    EXPECT_EQ(view.dataArray().size(), 1);
    clock->advance(0.7); // row 2
    ASSERT_NE(view.itemInRow(2), nullptr);
    EXPECT_EQ(view.dataArray().size(), 0);
    // The first flies (width + 375) / 109 seconds, then frees its row.
    clock->advance((width + 375) / 109.0 - 1.4 + 0.05);
    // The line set off at the first tick, and the two ticks since then used 1.4 seconds of its
    // flight. The clock was moved by the remainder plus 0.05, just past the end.
    EXPECT_EQ(view.itemInRow(1), nullptr);

    KSBarrageView flat(QRectF(0, 0, 375, 19), root->view()); // lower than a row: posts nothing
    flat.shotMessage(QStringLiteral("x"));
    // Posts by hand, without the timer. At 19 points no 20-point row fits, so the line must stay
    // in the queue.
    flat.postView();
    EXPECT_EQ(flat.dataArray().size(), 1);
    // With the line already waiting, 11 more are offered than the queue may hold; the surplus is
    // dropped and the size stays at the limit.
    for (int i = 0; i < KSBarrageView::kMaxQueued + 10; ++i)
        flat.shotMessage(QString::number(i));
    EXPECT_EQ(flat.dataArray().size(), KSBarrageView::kMaxQueued);
    // The random source refers to draws, which is declared after the view and so is destroyed
    // before it; the ticks have to end first.
    view.stop();
}
