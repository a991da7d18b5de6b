// The phrase picker: its layout, colour bar, rows and loading from the room model.
#include "KeyboardFixture.h"

#include "interaction/hotbarrage/ColorButton.h"
#include "interaction/hotbarrage/HotBarrageCell.h"
#include "interaction/hotbarrage/HotBarrageCollectionFlow.h"
#include "interaction/hotbarrage/HotBarrageFooterView.h"
#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/hotbarrage/ZVHotword.h"

#include "app/util/StringUtil.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Fonts.h"

#include <QTest>
#include <QWheelEvent>

using namespace keyboardtest;

namespace {
// Left 15, top 10, right 15, bottom 10. The top and bottom take 20 points off the strip's height
// before the rows are spread over it.
const QMarginsF kInsets(15, 10, 15, 10);

QList<QSizeF> widths(const QList<double> &list) {
    QList<QSizeF> sizes;
    for (double w : list)
        sizes << QSizeF(w, 32);
    return sizes;
}

// Keeps copies of the lines by value, so later checks don't depend on what the picker does with
// its shared object after the callback. The two AT callbacks are pure obligations of the interface
// here and record nothing.
class PickerLog : public HotBarrageViewDelegate {
public:
    QList<ZVCustomMessageModel> colours, phrases;
    void didTapedContent(const std::shared_ptr<ZVCustomMessageModel> &m) override { phrases << *m; }
    void didSeletedATAnchor(const std::shared_ptr<ZVCustomMessageModel> &) override {}
    void didCancleATAnchor(const std::shared_ptr<ZVCustomMessageModel> &) override {}
    void didSlectedTextColor(const std::shared_ptr<ZVCustomMessageModel> &m) override { colours << *m; }
};
} // namespace

// Each phrase goes to the row whose end is furthest left, 15 points after the phrase before it. In
// the worked example the first four fill rows 0 to 3, ending at 65, 75, 55 and 85. The fifth
// therefore joins row 2 at 55 + 15 = 70. The content width is 10 past the furthest end: 100 + 10 =
// 110.
TEST(HotBarrageLayout, PlacesEachPhraseAtTheEndOfTheShortestRow) {
    struct Row {
        const char *what;
        int rows;
        double height;
        QList<double> widths;
        QList<QRectF> frames;
        double contentWidth;
    };
    // With three or four rows the spare height is shared between them: (166 - 20 - 4 * 32) / 3 =
    // 6, so rows start 38 apart, and (125 - 20 - 3 * 32) / 2 = 4.5 gives 46.5 and 83. Two rows are
    // stacked at 10 and 42 with no gap, whatever height is left. With no phrases or no rows there
    // are no frames and the width is 0.
    const QList<Row> table = {
        {"the worked example",
         4,
         166,
         {50, 60, 40, 70, 30},
         {{15, 10, 50, 32}, {15, 48, 60, 32}, {15, 86, 40, 32}, {15, 124, 70, 32}, {70, 86, 30, 32}},
         110},
        {"three rows in 125",
         3,
         125,
         {20, 20, 20},
         {{15, 10, 20, 32}, {15, 46.5, 20, 32}, {15, 83, 20, 32}},
         45},
        {"two rows touch", 2, 166, {20, 20}, {{15, 10, 20, 32}, {15, 42, 20, 32}}, 45},
        {"ties go to row 0",
         2,
         166,
         {20, 20, 20},
         {{15, 10, 20, 32}, {15, 42, 20, 32}, {50, 10, 20, 32}},
         80},
        {"no phrases", 4, 166, {}, {}, 0},
        {"no rows", 0, 166, {20}, {}, 0},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.what);
        HotBarrageCollectionFlow flow;
        // Despite its name, this is the number of rows. It has to be set before prepareLayout,
        // which works out the frames from it.
        flow.kColCount = row.rows;
        flow.prepareLayout(widths(row.widths), row.height, kInsets);
        EXPECT_EQ(flow.frames(), row.frames);
        EXPECT_EQ(flow.contentSize().width(), row.contentWidth);
        EXPECT_EQ(flow.contentSize().height(), row.height);
    }
    HotBarrageCollectionFlow flow;
    flow.kColCount = 4;
    flow.prepareLayout(widths({50, 60, 40, 70, 30}), 166, kInsets);
    // The rectangle covers x from 66 to 76. Phrases 0 and 2 end at 65 and 55 and miss it; 1 and 3
    // reach across it, and 4 starts inside it at 70.
    EXPECT_EQ(flow.itemsInRect(QRectF(66, 0, 10, 166)), (QList<int>{1, 3, 4}));
}

TEST_F(KeyboardTest, ColourBarGapsAndTheLineModelEachColourMakes) {
    struct Gap {
        qreal width, captionRight, gap;
        QList<qreal> xs;
    };
    // At 320 the six 30-point buttons leave 320 - 85 - 180 = 55 points. A gap of 7 puts the first
    // at 85 + 7 = 92 and the rest 37 apart, so the last ends at 307. At 1000 the gap is held at
    // 30, which keeps the buttons near the caption instead of spreading them across the bar.
    for (const Gap &g : {Gap{320, 85, 7, {92, 129, 166, 203, 240, 277}},
                         Gap{1000, 85, 30, {115, 175, 235, 295, 355, 415}}}) {
        EXPECT_EQ(HotBarrageFooterView::colorButtonGap(g.width, g.captionRight), g.gap);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(HotBarrageFooterView::colorButtonFrame(i, g.width, 60, g.captionRight),
                      QRectF(g.xs[i], 15, 30, 30));
    }

    PickerLog pickerLog;
    HotBarrageView picker(QRectF(0, 0, 375, 226), root->view());
    picker.setDelegate(&pickerLog);
    picker.show();
    picker.layoutIfNeeded();
    HotBarrageFooterView *footer = picker.hotBarrageFooterView();
    // The footer takes the bottom 60 points, which leaves 226 - 60 = 166 for the phrase strip, the
    // height used in the layout table.
    EXPECT_EQ(ui::frame(footer), QRectF(0, 166, 375, 60));
    const QSizeF caption = StringUtil::lg_sizeWithFont(QStringLiteral("弹幕颜色:"), ui::systemFont(14));
    EXPECT_EQ(ui::frame(footer->captionLabel()).right(), 15 + caption.width());
    const QList<ColorButton *> &buttons = footer->colorBtnLists();
    ASSERT_EQ(buttons.size(), 6);
    const QStringList colours = {QString(), "ff0000", "0000ff", "008100", "ff7f00", "8b18e6"};
    for (int style = 0; style < 6; ++style) {
        QTest::mouseClick(buttons[style], Qt::LeftButton, {}, QPoint(15, 15));
        // Exactly one report per click; stopping here also keeps last() from being called on an
        // empty list.
        ASSERT_EQ(pickerLog.colours.size(), style + 1);
        const ZVCustomMessageModel &line = pickerLog.colours.last();
        EXPECT_EQ(line.itemID(), style == 0 ? QStringLiteral("199") : QStringLiteral("100"));
        EXPECT_EQ(line.colorStyle(), style);
        EXPECT_EQ(line.messageColorStr(), colours[style]);
        // The chosen button alone wears the ring and grows to 40 x 40 until the next layout.
        EXPECT_EQ(ui::frame(buttons[style]).size(), QSizeF(40, 40));
        EXPECT_FALSE(buttons[style]->currentBackgroundImage().isNull());
        // The remainder wraps the last check round to button 0. From the second click on, the ring
        // must also have left the earlier button, or this fails at the wrap.
        EXPECT_TRUE(buttons[(style + 1) % 6]->currentBackgroundImage().isNull());
    }
    // One point wider, so that the footer has a new size to lay out. Button 5, the last one
    // chosen, then drops back to 30 x 30.
    footer->setFrame(QRectF(0, 166, 376, 60));
    footer->layoutIfNeeded();
    EXPECT_EQ(ui::frame(buttons[5]).size(), QSizeF(30, 30));
}

TEST_F(KeyboardTest, PickerRowsCellWidthsAndLoadingFromTheRoomModel) {
    // Made with a frame, the rows come once from the strip's height; a fixed count stays.
    HotBarrageView framed(QRectF(0, 0, 375, 226), root->view());
    HotBarrageView fixed(3, root->view());
    HotBarrageView zero(QRectF(), root->view()); // too short for a row: decided later
    // The three pickers share these word objects. The 60-character phrase makes the content wider
    // than the strip, which the wheel check below needs.
    HotBarrageView::Hotwords list;
    for (const QString &text :
         {QStringLiteral("主播666"), QStringLiteral("<b>粗体</b>"), QString(60, QChar(0x5f39))}) {
        auto word = std::make_shared<ZVHotword>();
        word->setWord(text);
        list << word;
    }
    for (HotBarrageView *picker : {&framed, &fixed, &zero}) {
        picker->show();
        picker->layoutIfNeeded();
        picker->loadHotwords(list);
    }
    // The strip is 226 - 60 = 166 high, and (166 - 20) / 32 = 4.56 is cut down to 4 rows.
    EXPECT_EQ(framed.defalutLines(), 4);
    EXPECT_EQ(framed.layout().kColCount, 4);
    EXPECT_EQ(fixed.defalutLines(), 3);
    EXPECT_EQ(zero.defalutLines(), 0);
    EXPECT_TRUE(zero.layout().frames().isEmpty());
    // The phrases are already loaded; the new frame and a layout are enough to settle the row
    // count, without loading them again.
    zero.setFrame(QRectF(0, 0, 667, 185));
    zero.layoutIfNeeded();
    EXPECT_EQ(zero.defalutLines(), 3); // (125 - 20) / 32

    for (int i = 0; i < list.size(); ++i) {
        const double text = StringUtil::lg_sizeWithFont(list[i]->word(), ui::systemFont(14)).width();
        // Loading leaves the cell width on the word itself: the text at font size 14 plus 14
        // points of padding.
        EXPECT_DOUBLE_EQ(list[i]->width(), text + 14);
        EXPECT_EQ(ui::frame(framed.cells()[i]).size(), QSizeF(text + 14, 32));
    }
    // Markup shows as typed.
    EXPECT_EQ(framed.cells()[1]->captionLabel()->text(), QStringLiteral("<b>粗体</b>"));
    // text() would return the same string under Qt's automatic format even if the tags were drawn
    // as bold, so the format is checked as well.
    EXPECT_EQ(framed.cells()[1]->captionLabel()->textFormat(), Qt::PlainText);

    // An ordinary mouse wheel moves the strip sideways.
    QWheelEvent wheel(QPointF(100, 50), framed.collectionView()->mapToGlobal(QPointF(100, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // One notch down, with no sideways part in the event. sendEvent delivers it before returning,
    // so the offset can be read at once.
    QCoreApplication::sendEvent(framed.collectionView(), &wheel);
    EXPECT_GT(framed.collectionView()->contentOffset().x(), 0);

    framed.loadHotwords({}); // a room without phrases: an empty strip
    EXPECT_TRUE(framed.cells().isEmpty());
}
