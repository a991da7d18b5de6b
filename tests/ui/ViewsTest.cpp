/*
 * Checks the widgets by drawing them and reading back pixels, and the animations and notifications
 * by what their callbacks record. Where time matters, a test moves a ManualClock and then lets
 * Qt's event loop run, so that work fired in real time sees the new time. The screen's size and
 * orientation, the frame beat, the clipboard and the count of scaled pictures are shared by the
 * process, so tests compare differences, start from a known state or put the state back for those
 * that follow.
 */
#include "UiFixture.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Clipboard.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/BlurView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Clipping.h"
#include "platform/ui/views/CopyableLabel.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/ProgressOverlay.h"
#include "platform/ui/views/View.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Renders the widget with its children anew on each call, shown or not, so a probe sees changes
// made since the last one. The coordinates count image pixels, which match the widget's own units
// at a device pixel ratio of 1.
QColor pixel(QWidget *w, int x, int y) {
    return w->grab().toImage().pixelColor(x, y);
}

// Compares channel by channel with the bound included and alpha left out: at the default tolerance
// 255,128,128 matches 255,116,128 but not 255,115,128.
bool near(const QColor &a, const QColor &b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QPixmap filled(int w, int h, const QColor &c) {
    QPixmap pm(w, h);
    pm.fill(c);
    return pm;
}

} // namespace

TEST(Views, ChildrenAreClippedToTheirParentAndToItsRoundedCorners) {
    ui::View screen(QRectF(0, 0, 200, 200));
    screen.setBackgroundColor(Qt::white);
    auto *box = new ui::View(QRectF(20, 20, 100, 100), &screen);
    auto *red = new ui::View(QRectF(0, 0, 160, 160), box); // spills past the box's right and bottom
    red->setBackgroundColor(Qt::red);
    screen.show();
    struct Probe {
        int x, y;
        bool red;
    };
    // The box covers 20 to 120 on both axes, while red reaches 180 in the screen's coordinates. So
    // 119 lies inside, and 121 and 125 show whether the overflow is cut.
    const Probe square[] = {{21, 21, true}, {119, 119, true}, {121, 60, false}, {60, 125, false}};
    for (const Probe &p : square)
        EXPECT_EQ(near(pixel(&screen, p.x, p.y), Qt::red), p.red) << p.x << "," << p.y;

    ui::setClipsToBounds(box, 30);
    // With radius 30 the first corner's arc is centred on 50,50. The point 21,21 is about 41 away
    // from it and is cut, while 70,21 lies on the straight part of the top edge and stays red.
    const Probe rounded[] = {
        {21, 21, false}, {118, 118, false}, {70, 70, true}, {70, 21, true}, {21, 70, true}};
    for (const Probe &p : rounded)
        EXPECT_EQ(near(pixel(&screen, p.x, p.y), Qt::red), p.red) << "rounded " << p.x << "," << p.y;
    // At 60 by 60 the same radius makes a circle around 50,50. The point 78,78 is inside the new
    // square but about 40 from the centre; a mask left from the 100 by 100 box would still show
    // red there.
    box->resize(60, 60);
    EXPECT_FALSE(near(pixel(&screen, 78, 78), Qt::red)) << "the rounded mask follows the size";
    // Radius 0 goes back to square clipping, so the corner cut before is red again.
    ui::setClipsToBounds(box, 0);
    EXPECT_TRUE(near(pixel(&screen, 21, 21), Qt::red));
}

TEST(Views, PicturesClipRoundOrToACornerRadiusWithABorderAndStretchByTheirCaps) {
    ui::View screen(QRectF(0, 0, 200, 100));
    screen.setBackgroundColor(Qt::white);
    auto *avatar = new ui::ImageView(filled(10, 10, Qt::red), &screen);
    ui::setFrame(avatar, QRectF(0, 0, 40, 40));
    avatar->setCircular(true);
    avatar->setBorder(Qt::blue, 2);
    auto *card = new ui::ImageView(filled(10, 10, Qt::red), &screen);
    ui::setFrame(card, QRectF(50, 0, 40, 40));
    card->setCornerRadius(10);

    // A 12 x 12 picture: a blue ring 4 pixels wide around red.
    QImage ring(12, 12, QImage::Format_RGB32);
    ring.fill(Qt::blue);
    // The temporary painter ends with this statement, so the ring is finished before it is turned
    // into a pixmap.
    QPainter(&ring).fillRect(QRect(4, 4, 4, 4), Qt::red);
    auto *stretched = new ui::ImageView(QPixmap::fromImage(ring), &screen);
    ui::setFrame(stretched, QRectF(100, 0, 100, 40));
    stretched->setCapInsets(QMargins(4, 4, 4, 4));

    struct Probe {
        const char *what;
        int x, y;
        QColor color;
    };
    // The circle's centre is 20,20 with radius 20, so 2,2 is about 25 away and white. The card's
    // corner arc is centred on 60,10 with radius 10, and 51,1 is about 13 away. For the stretched
    // picture, y 10 tells caps from plain scaling: going from 12 to 40 would turn the 4 pixel ring
    // into 13, still blue there, while kept caps end at 4.
    const Probe probes[] = {
        {"outside the circle", 2, 2, Qt::white},
        {"inside the circle", 20, 20, Qt::red},
        {"border at the edge", 20, 1, Qt::blue},
        {"outside the card's corner", 51, 1, Qt::white},
        {"card edge beside the corner", 70, 1, Qt::red},
        {"stretched corner", 101, 1, Qt::blue},
        {"top cap keeps 4 points", 150, 2, Qt::blue},
        {"below the top cap", 150, 10, Qt::red},
        {"middle", 150, 20, Qt::red},
        {"bottom cap", 150, 38, Qt::blue},
    };
    for (const Probe &p : probes)
        EXPECT_TRUE(near(pixel(&screen, p.x, p.y), p.color))
            << p.what << ": " << pixel(&screen, p.x, p.y).name().toStdString();
}

// A picture shown at another size than its own is drawn from a copy scaled for that size: the copy
// must follow a new picture, a new size and a picture painted over in place.
TEST(Views, ScaledPicturesFollowTheirPictureAndSize) {
    ui::View screen(QRectF(0, 0, 100, 100));
    screen.setBackgroundColor(Qt::white);
    auto *view = new ui::ImageView(filled(80, 80, Qt::red), &screen);
    ui::setFrame(view, QRectF(0, 0, 40, 40));
    EXPECT_TRUE(near(pixel(&screen, 20, 20), Qt::red));
    // Same size as before, so a copy found by size alone would stay red.
    view->setImage(filled(80, 80, Qt::blue));
    EXPECT_TRUE(near(pixel(&screen, 20, 20), Qt::blue)) << "a new picture of the same size";
    // 85,85 lay outside the old 40 by 40 frame, so blue there means that the view draws at its new
    // size.
    ui::setFrame(view, QRectF(0, 0, 90, 90));
    EXPECT_TRUE(near(pixel(&screen, 85, 85), Qt::blue)) << "a larger frame";
    // QPixmap is copy on write: filling this copy leaves the view's own picture as it was, so the
    // view needs the setImage call to turn green.
    QPixmap picture = view->image();
    picture.fill(Qt::green);
    view->setImage(picture);
    EXPECT_TRUE(near(pixel(&screen, 45, 45), Qt::green)) << "the same pixmap painted over";
    view->setContentMode(ui::ContentMode::AspectFit);
    // 80 by 40 fitted into 90 by 90 is scaled by 1.125 to 90 by 45, which leaves bands of 22.5
    // above and below. So 45,45 hits the picture and 45,5 the screen behind it.
    view->setImage(filled(80, 40, Qt::red));
    EXPECT_TRUE(near(pixel(&screen, 45, 45), Qt::red));
    EXPECT_TRUE(near(pixel(&screen, 45, 5), Qt::white)) << "fitted: the band above the picture";
}

// A picture scaled for a size is shared by the views showing it at that size: a grid opened again
// shows the pictures its picture cache kept without scaling them again, and a picture painted over
// in place is scaled anew.
TEST(Views, ScaledPicturesAreSharedByViewsUntilPaintedOver) {
    ui::View screen(QRectF(0, 0, 100, 100));
    screen.setBackgroundColor(Qt::white);
    QPixmap picture = filled(80, 80, Qt::red);
    // The count runs on for the whole process, so the test looks at how far it has grown from
    // here.
    const qint64 before = ui::ImageView::picturesScaled();
    auto *first = new ui::ImageView(picture, &screen);
    ui::setFrame(first, QRectF(0, 0, 40, 40));
    auto *second = new ui::ImageView(picture, &screen);
    ui::setFrame(second, QRectF(50, 50, 40, 40));
    // This first grab paints both views. They hold the same pixmap at the same 40 by 40, so one
    // scaled copy serves both.
    EXPECT_TRUE(near(pixel(&screen, 20, 20), Qt::red));
    EXPECT_TRUE(near(pixel(&screen, 70, 70), Qt::red));
    EXPECT_EQ(ui::ImageView::picturesScaled() - before, 1) << "one picture at one size";
    // With both views gone, no widget shows the scaled copy any more; the count staying at 1 below
    // shows that it outlives them.
    delete first;
    delete second;
    auto *again = new ui::ImageView(picture, &screen);
    ui::setFrame(again, QRectF(0, 0, 40, 40));
    EXPECT_TRUE(near(pixel(&screen, 20, 20), Qt::red));
    EXPECT_EQ(ui::ImageView::picturesScaled() - before, 1) << "a view made again";
    ui::setFrame(again, QRectF(0, 0, 60, 60));
    EXPECT_TRUE(near(pixel(&screen, 50, 50), Qt::red));
    EXPECT_EQ(ui::ImageView::picturesScaled() - before, 2) << "another size";
    // No grab comes between this and the new picture, so the growth from 2 to 3 belongs to the
    // green one.
    ui::setFrame(again, QRectF(0, 0, 40, 40));
    // QPixmap copies share their pixels, and filling a shared one gives it new pixels instead.
    // Emptying the view first lets go of its copy, so that the fill can happen in the pixmap's own
    // data, where a cache might take it for the old picture.
    again->setImage({});
    picture.fill(Qt::green);
    again->setImage(picture);
    EXPECT_TRUE(near(pixel(&screen, 20, 20), Qt::green)) << "painted over in place";
    EXPECT_EQ(ui::ImageView::picturesScaled() - before, 3);
}

TEST(Views, BlurDropsStaleResultsAndKeepsItsCacheWithinBudget) {
    // Declared before the view that uses it, so it is destroyed after the view.
    ui::BlurCache cache;
    ui::BlurView view(ui::BlurStyle::Dark);
    view.setCache(&cache);
    ui::setFrame(&view, QRectF(0, 0, 80, 60));
    const QImage red = filled(40, 30, Qt::red).toImage();
    const QImage blue = filled(40, 30, Qt::blue).toImage();
    view.setImage(red);
    view.setImage(blue); // before the red blur is back
    EXPECT_TRUE(view.blurredImage().isNull());
    // Both jobs finish here. The red result arrives for a picture the view no longer shows, so it
    // is counted as stale instead of shown, yet it stays in the cache for the hit tested below.
    cache.waitForJobs();
    EXPECT_EQ(view.staleResultsDropped(), 1);
    ASSERT_FALSE(view.blurredImage().isNull());
    // 80 by 60 comes back as 20 by 15, a quarter of each side.
    EXPECT_EQ(view.blurredImage().size(), QSize(20, 15)) << "kept at the size it is made at";
    // The source has full blue and no red. Little red shows that the stale picture did not get in,
    // and a blue between 100 and 200 that the dark style took effect.
    const QColor c = view.blurredImage().pixelColor(10, 7);
    EXPECT_GT(c.blue(), 100);
    EXPECT_LT(c.red(), 20);
    EXPECT_LT(c.blue(), 200) << "dark style darkens";
    EXPECT_EQ(cache.jobsRun(), 2);

    // Asking again for the same picture is a cache hit, shown at once without a job.
    view.setImage(red);
    cache.waitForJobs();
    // No wait follows this time: blue has to come from the cache within the call, and the job
    // count stays at 2.
    view.setImage(blue);
    EXPECT_FALSE(view.blurredImage().isNull());
    EXPECT_EQ(cache.jobsRun(), 2);

    // 20 by 15 at 4 bytes a pixel is 1200 bytes, so the budget of 2400 holds two results. The cost
    // must be within it as soon as it is set, before another picture is added.
    const qint64 oneResult = qint64(20) * 15 * 4;
    cache.setBudgetBytes(oneResult * 2);
    EXPECT_LE(cache.costBytes(), oneResult * 2);
    // These colours are new to the cache, so three more results of 1200 bytes push older ones out
    // until two remain.
    for (const QColor color : {QColor(Qt::green), QColor(Qt::yellow), QColor(Qt::cyan)}) {
        view.setImage(filled(40, 30, color).toImage());
        cache.waitForJobs();
        EXPECT_FALSE(view.blurredImage().isNull());
    }
    EXPECT_EQ(cache.count(), 2);
    EXPECT_LE(cache.costBytes(), oneResult * 2);

    // The light style lightens.
    view.setStyle(ui::BlurStyle::Light);
    cache.waitForJobs();
    // The last picture was cyan, whose red channel is 0, so a red above 60 comes from the
    // lightening and not from the picture.
    EXPECT_GT(view.blurredImage().pixelColor(10, 7).red(), 60);
}

// The view keeps its blur at the size it was made at and scales it up as it paints: on screen the
// same as the blur scaled up to the view's size, for each style and for a radius too small to be
// made smaller (kept whole).
TEST(Views, ABlurScaledUpAsItIsPaintedLooksAsTheOneScaledUpBefore) {
    // The hard edge between red and blue and the wide slanting line make differences in scaling
    // show, which a flat colour would hide.
    QImage picture(160, 90, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 80, 90, Qt::red);
    painter.fillRect(80, 0, 80, 90, Qt::blue);
    painter.setPen(QPen(Qt::white, 9));
    painter.drawLine(0, 0, 160, 90);
    // The painter must let go of the image before it is passed on and read.
    painter.end();
    for (const auto &[style, radius] : {std::pair{ui::BlurStyle::Dark, 20.0},
                                        {ui::BlurStyle::ExtraLight, 20.0},
                                        {ui::BlurStyle::None, 6.0}}) {
        SCOPED_TRACE(int(style));
        ui::BlurCache cache;
        ui::BlurView view(style);
        view.setCache(&cache);
        view.setBlurRadius(radius);
        ui::setFrame(&view, QRectF(0, 0, 200, 120));
        view.setImage(picture);
        cache.waitForJobs();
        ASSERT_FALSE(view.blurredImage().isNull());
        // A radius of 20 keeps the width of 200 as 50; the radius of 6 is below the limit of 8 and
        // keeps all 200.
        EXPECT_EQ(view.blurredImage().width(), radius >= 8 ? 50 : 200);
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The reference is blurred on the spot at the view's full size, with the same radius and
        // style but without the view.
        const QImage before = ui::BlurCache::blur(picture, QSize(200, 120), radius, style)
                                  .convertToFormat(QImage::Format_RGB32);
        // Must stop here on a mismatch, since the loop reads both images by the same coordinates.
        ASSERT_EQ(shown.size(), before.size());
        int largest = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // Keeps the worst difference of a single channel over the whole picture, so one
                // bad pixel fails the test and cannot be averaged away.
                const QRgb a = shown.pixel(x, y), b = before.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(largest, 3) << "scaled up as it is painted";
    }
}

TEST(Views, ImagesDrawnAheadAreTheOnesDrawnWhenAskedFor) {
    // The first frame's images are drawn on a worker; each must be what drawing it on the spot gives.
    const QStringList names{QStringLiteral("Delete_ios7"), QStringLiteral("Home_Ad_close"),
                            QStringLiteral("no_such_image")};
    ui::prepareImages(names);
    const QPixmap unprepared = ui::imageNamed(QStringLiteral("Home_list_game")); // while they are drawn
    EXPECT_FALSE(unprepared.isNull());
    // The third name has no picture to compare with; the end of the test covers it.
    for (const QString &name : names.first(2)) {
        SCOPED_TRACE(name.toStdString());
        QSvgRenderer svg(QStringLiteral(":/images/%1.svg").arg(name));
        const qreal scale = ui::screenScale();
        // Partial pixels round up: 15 units at a scale of 1.5 make 22.5 and so 23 pixels.
        QPixmap expected(QSize(int(std::ceil(svg.defaultSize().width() * scale)),
                               int(std::ceil(svg.defaultSize().height() * scale))));
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        // Without a target rectangle the drawing fills the painter's whole viewport, here the full
        // pixmap in device pixels.
        svg.render(&painter);
        painter.end();
        const QPixmap image = ui::imageNamed(name);
        EXPECT_EQ(image.devicePixelRatio(), scale);
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(svg.defaultSize()));
        // QImage treats images of different formats as unequal even when they look the same, so
        // both are brought to one format before the exact comparison.
        EXPECT_EQ(image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    EXPECT_TRUE(ui::imageNamed(QStringLiteral("no_such_image")).isNull());
}

TEST(Views, PageDotsClampAndMoveOnePageATap) {
    ui::View screen(QRectF(0, 0, 200, 40));
    auto *dots = new ui::PageControl(&screen);
    ui::setFrame(dots, QRectF(0, 0, 200, 37));
    screen.show();
    dots->setNumberOfPages(4);
    // Four pages are numbered 0 to 3, so 9 is held at 3.
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 3);
    // Set before the signal is connected, so the recorded changes come from the taps alone.
    dots->setCurrentPage(1);
    QList<int> changes;
    QObject::connect(dots, &ui::PageControl::valueChanged, [&](int p) { changes << p; });
    // Worked out once while page 1 is current and not moved along; the later taps add 40 to stay
    // right of the dot that is current by then.
    const QPoint rightOfCurrent = dots->dotRect(1).center().toPoint() + QPoint(20, 0);
    QTest::mouseClick(dots, Qt::LeftButton, {}, rightOfCurrent);
    QTest::mouseClick(dots, Qt::LeftButton, {}, rightOfCurrent + QPoint(40, 0));
    QTest::mouseClick(dots, Qt::LeftButton, {}, rightOfCurrent + QPoint(40, 0)); // already at the last
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(2, 18));
    // Traced from page 1: a tap on the right gives 2, the next gives 3, one more at the last page
    // reports nothing, and a tap at the left edge goes back to 2, not straight to page 0.
    EXPECT_EQ(changes, (QList<int>{2, 3, 2}));
    EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(0).width(), 0);
    dots->setHidesForSinglePage(true);
    dots->setNumberOfPages(1);
    EXPECT_TRUE(dots->isHidden());
    // With no pages the current one rests at 0 and does not become -1.
    dots->setNumberOfPages(0);
    EXPECT_EQ(dots->currentPage(), 0);
}

TEST(Views, OneLineLabelsEndATextTooLongInAnEllipsisOnlyWhenAsked) {
    ui::Label label(QStringLiteral("一个很长很长的直播间标题一直写到边外"));
    ui::setFrame(&label, QRectF(0, 0, 80, 20));
    EXPECT_EQ(label.displayedText(), label.text()); // cut at the edge, as before
    // The cut depends on the width as well as on this flag: at 80 the text loses its tail, and at
    // 600 it is whole again without a new setText.
    label.setTruncatesTail(true);
    EXPECT_TRUE(label.displayedText().endsWith(QChar(0x2026)));
    EXPECT_LT(label.displayedText().size(), label.text().size());
    ui::setFrame(&label, QRectF(0, 0, 600, 20));
    EXPECT_EQ(label.displayedText(), label.text());
    label.setText(QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(label.displayedText(), QStringLiteral("<b>bold</b>")); // still plain text
}

// Qt's label, or a text cut with "…" as the style draws it.
class QtLabel : public QLabel {
public:
    // The cut text comes from the caller, since this class does not work out where to cut.
    QtLabel(const QString &text, const QString &cut, bool cutsTail, QWidget *parent)
        : QLabel(text, parent), m_cut(cut), m_cutsTail(cutsTail) {}

protected:
    // Without a tail to cut, QLabel paints in its usual way, wrapping and line breaks included.
    // Otherwise QLabel's painting is passed over and the style draws the ready text.
    void paintEvent(QPaintEvent *e) override {
        if (!m_cutsTail) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        // TextSingleLine treats a line break as a space, so a text of two lines is drawn in one.
        style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), true,
                              m_cut, QPalette::WindowText);
    }

private:
    QString m_cut;
    bool m_cutsTail;
};

// A label keeps its laid-out text between paints and draws exactly what Qt's label (or, cutting its
// tail, the style's text drawing) draws: every alignment, wrapped or not, cut or not, spilling over
// or not, with line breaks, tabs and mixed scripts.
TEST(Views, LabelsDrawWhatQtDrawsFromTheirKeptLayout) {
    struct Case {
        const char *text;
        qreal fontSize;
        bool bold;
        QSizeF size;
        Qt::Alignment align;
        // 1 keeps the text from wrapping; another value turns on word wrap in the Qt label it is
        // compared with.
        int lines;
        bool cutsTail;
    };
    const Case cases[] = {
        {"观众12：主播这波操作太秀了！！", 14, false, {355, 20}, Qt::AlignLeft | Qt::AlignVCenter, 1, false},
        {"观众7：这局能赢吗？感觉对面的打野一直在反我们的野区，要小心一点",
         14,
         false,
         {355, 60},
         Qt::AlignLeft | Qt::AlignVCenter,
         0,
         false},
        {"wrapped text that is far too long for a short label, in words",
         13,
         false,
         {120, 30},
         Qt::AlignLeft | Qt::AlignVCenter,
         0,
         false}, // spills over: clipped, lines past the foot left out
        {"居中 centred", 17, true, {200, 44}, Qt::AlignCenter, 1, false},
        {"右 right", 11, false, {90, 18}, Qt::AlignRight | Qt::AlignVCenter, 1, false},
        {"两行\nsecond line\tand a tab", 12, false, {150, 40}, Qt::AlignLeft | Qt::AlignTop, 1, false},
        {"底 bottom", 15, false, {150, 40}, Qt::AlignHCenter | Qt::AlignBottom, 2, false},
        {"一个很长很长的直播间标题一直写到边外",
         13,
         false,
         {80, 34},
         Qt::AlignLeft | Qt::AlignVCenter,
         1,
         true},
        {"主播名字很长很长很长", 11, false, {60, 18}, Qt::AlignRight | Qt::AlignVCenter, 1, true},
        {"短 fits\nnext", 10, false, {120, 16}, Qt::AlignCenter, 1, true},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        // Not shown at any point, as render draws without a window on screen. It owns the label
        // made on the heap, and it must outlive the plain label on the stack further down, which
        // takes itself out of its parent when destroyed first.
        QWidget screen;
        screen.resize(400, 100);
        auto *label = new ui::Label(text, &screen);
        label->setPixelFont(c.fontSize, c.bold);
        label->setTextColor(QColor(51, 51, 51));
        label->setTextAlignment(c.align);
        label->setNumberOfLines(c.lines);
        label->setTruncatesTail(c.cutsTail);
        label->setGeometry(QRect(QPoint(0, 0), c.size.toSize()));

        QImage drawn(c.size.toSize(), QImage::Format_ARGB32_Premultiplied), expected = drawn;
        for (int pass = 0; pass < 2; ++pass) { // the second from the kept layout
            // White again before each pass; otherwise the smoothed edges would be blended over
            // those of the first pass and come out darker.
            drawn.fill(Qt::white);
            label->render(&drawn);
        }
        EXPECT_EQ(label->textLayoutCount(), text.contains(u'\t') ? 0 : 1); // Qt's label spaces tabs out
        expected.fill(Qt::white);
        // The cut text is taken from the label under test, so the comparison checks how it is
        // drawn, not where it was cut.
        QtLabel plain(text, label->displayedText(), c.cutsTail, &screen);
        plain.setTextFormat(Qt::PlainText);
        // Font, palette and geometry are copied from the label, so that a difference in the images
        // points to the drawing of the text and not to its settings.
        plain.setFont(label->font());
        plain.setPalette(label->palette());
        plain.setAlignment(c.align);
        plain.setWordWrap(c.lines != 1);
        plain.setGeometry(label->geometry());
        plain.render(&expected);
        // Exact equality with no tolerance: a glyph shifted by part of a pixel can already fail
        // it.
        EXPECT_EQ(drawn, expected);
    }
}

// The text is laid out again only when what it depends on changes: its text, font or width.
TEST(Views, LabelsLayOutTheirTextOnlyWhenTextFontOrWidthChange) {
    // Drawn over again and again without clearing, since the number of layouts is checked here and
    // not the picture.
    QImage target(200, 60, QImage::Format_ARGB32_Premultiplied);
    // Both ways of drawing are counted: wrapped text, and one line cut at its end.
    for (const bool cutsTail : {false, true}) {
        ui::Label label(QStringLiteral("观众3：刚下班就赶过来看直播，今天打到几点呀？"));
        label.setNumberOfLines(cutsTail ? 1 : 0);
        label.setTruncatesTail(cutsTail);
        label.setPixelFont(14);
        label.resize(150, 60);
        // Returns the count since the label was made, not the growth during the call, so the
        // numbers below carry on from one another.
        const auto paints = [&](int times) {
            for (int i = 0; i < times; ++i)
                label.render(&target);
            return label.textLayoutCount();
        };
        EXPECT_EQ(paints(5), 1);
        label.setTextColor(Qt::red);
        label.resize(150, 40); // a colour and a height lay nothing out
        EXPECT_EQ(paints(2), 1);
        // A narrower label may break or cut its text elsewhere, which costs one more layout
        // however many paints follow. The new font and the new text below add one each, taking the
        // count from 1 to 4.
        label.resize(120, 40);
        EXPECT_EQ(paints(2), 2);
        label.setPixelFont(15);
        EXPECT_EQ(paints(2), 3);
        label.setText(QStringLiteral("新的一行"));
        EXPECT_EQ(paints(2), 4);
        // Setting an equal text keeps the layout, so the count stays at 4.
        label.setText(QStringLiteral("新的一行"));
        EXPECT_EQ(paints(2), 4);
    }
}

TEST(Views, ProgressOverlayStaysWhileAnyShowerRemains) {
    ui::View host(QRectF(0, 0, 375, 667));
    host.setBackgroundColor(Qt::white);
    host.show();
    ui::ProgressOverlay *overlay = ui::ProgressOverlay::on(&host);
    // Asking twice for the same host gives the same overlay, so callers that do not know of each
    // other share one count.
    EXPECT_EQ(ui::ProgressOverlay::on(&host), overlay);
    overlay->showProgress();
    overlay->showProgress();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(ui::frame(overlay), QRectF(0, 0, 375, 667));
    overlay->hideProgress();
    EXPECT_TRUE(overlay->isVisible()) << "one of the two is still running";
    overlay->hideProgress();
    EXPECT_FALSE(overlay->isVisible());
    // The count is already 0. Had it sunk to -1, the next showProgress would merely bring it back
    // to 0 and the overlay would stay hidden.
    overlay->hideProgress();
    EXPECT_EQ(overlay->showCount(), 0) << "an extra hide does not go below zero";
    overlay->showProgress();
    EXPECT_TRUE(overlay->isVisible());
    // Half-transparent black over the white host gives 255 x 0.5, about 127; the comparison allows
    // 12 either way.
    EXPECT_TRUE(near(pixel(&host, 5, 5), QColor(127, 127, 127))) << "a dark mask";
}

TEST(Views, CopyableLabelCopiesFromALongPressOrARightClick) {
    ManualClock clock;
    ui::View screen(QRectF(0, 0, 375, 667));
    auto *label = new ui::CopyableLabel(QStringLiteral("房间号 10086"), &screen);
    ui::setFrame(label, QRectF(100, 300, 150, 20));
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Clears what an earlier copy may have left, so that the text found later comes from the
    // button.
    ui::Clipboard::setString(QString());

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), label->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(label, &menu);
    ASSERT_TRUE(label->copyButton());
    EXPECT_EQ(label->copyButton()->title(), QStringLiteral("复制"));
    EXPECT_LT(ui::frame(label->copyButton()).bottom(), 300) << "above the label";
    QTest::mouseClick(label->copyButton(), Qt::LeftButton);
    EXPECT_EQ(ui::Clipboard::string(), QStringLiteral("房间号 10086"));
    // Lets the event loop run before looking, which leaves room for a close that is put off until
    // after the click.
    QCoreApplication::processEvents();
    EXPECT_FALSE(label->copyButton());

    // The mouse events go to the window and not to the label, so Qt picks the widget under the
    // point as with a real press. 150,310 lies in the label, which spans 100 to 250 across and 300
    // to 320 down.
    QTest::mousePress(screen.windowHandle(), Qt::LeftButton, {}, QPoint(150, 310));
    // Stands for a finger held down for 0.6 seconds, without waiting that long in real time.
    clock.advance(0.6);
    QTest::mouseRelease(screen.windowHandle(), Qt::LeftButton, {}, QPoint(150, 310));
    ASSERT_TRUE(label->copyButton()) << "a long press shows the bubble";
    // This point is far outside the label, so the bubble has to close on a press that is not meant
    // for the label.
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, QPoint(20, 600));
    EXPECT_FALSE(label->copyButton()) << "a press elsewhere closes it";
}

TEST_F(UiTest, TransparentBarShowsItsPictureAtAClampedAlphaAndEdgeSpace) {
    auto *root = new LoggingController("root", &log);
    auto *nav = new ui::NavigationController(root);
    show(nav);
    ui::NavigationBar *bar = nav->navigationBar();
    // Below 0 becomes 0, above 1 becomes 1, and 0.25 lies in the range and is kept.
    for (auto [asked, kept] : std::vector<std::pair<qreal, qreal>>{{-0.5, 0}, {0.25, 0.25}, {3, 1}}) {
        bar->setBackgroundImageAlpha(asked);
        EXPECT_EQ(bar->backgroundImageAlpha(), kept);
    }
    // The loop leaves the alpha at 1, but no picture has been set yet, so the white behind the bar
    // shows.
    bar->setTransparent(true);
    EXPECT_TRUE(near(pixel(nav->view(), 100, 40), Qt::white)) << "nothing of the bar's own colour";
    bar->setBackgroundImage(filled(10, 10, Qt::red));
    // Red at half strength over white keeps red at 255 and brings green and blue to about 128. The
    // probe at y 10 shows that the picture also reaches behind the status strip.
    bar->setBackgroundImageAlpha(0.5);
    EXPECT_TRUE(near(pixel(nav->view(), 100, 40), QColor(255, 128, 128))) << "bar";
    EXPECT_TRUE(near(pixel(nav->view(), 100, 10), QColor(255, 128, 128))) << "status strip";

    // Set on the root's navigation item, from which the bar gets a left button whose place can be
    // measured.
    root->navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(QStringLiteral("左")));
    const qreal plain = ui::frame(bar->leftButton()).x();
    // The edge space pulls the button 15 to the left but not past the bar's edge: from 16 it would
    // go to 1, from 8 to 0.
    bar->setLeftFixedSpace(ui::NavigationBar::kEdgeFixedSpace);
    EXPECT_EQ(ui::frame(bar->leftButton()).x(), std::max<qreal>(0, plain - 15));
    // The bar's own edge space is still set. A 0 on the navigation item overrides it, so 0 counts
    // as a value given and not as none.
    ui::NavigationBar::setLeftFixedSpace(root->navigationItem(), 0);
    EXPECT_EQ(ui::frame(bar->leftButton()).x(), plain) << "the screen's own item wins";
}

TEST_F(UiTest, ScreenSizeOverrideLaysTheWindowOutForOtherPhones) {
    struct Case {
        QSizeF asked;
        bool accepted;
        QSizeF portrait;
    };
    // The rows build on each other: 400 by 800 is refused and leaves the 414 by 736 of the row
    // before in force. The default size in the last row takes the override away.
    const Case cases[] = {{{320, 480}, true, {320, 480}}, {{320, 568}, true, {320, 568}},
                          {{414, 736}, true, {414, 736}}, {{400, 800}, false, {414, 736}},
                          {{375, 667}, true, {375, 667}}, {{}, true, {375, 667}}};
    show(new LoggingController("root", &log));
    for (const Case &c : cases) {
        EXPECT_EQ(ui::Screen::setPortraitSizeOverride(c.asked), c.accepted);
        EXPECT_EQ(ui::Screen::mainScreen().bounds().size(), c.portrait);
        EXPECT_EQ(ui::frame(window).size(), c.portrait);
    }
    ui::Screen::setPortraitSizeOverride({320, 568});
    // Allowed to turn, unlike the first controller, so the screen follows the device: 320 by 568
    // becomes 568 by 320.
    auto *turning = new LoggingController("turning", &log, true);
    window->setRootViewController(turning);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(ui::Screen::mainScreen().bounds().size(), QSizeF(568, 320));
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    // TearDown resets the orientation but not the size override, which would otherwise carry over
    // to later tests in the same process.
    ui::Screen::setPortraitSizeOverride({});
}

TEST(Notifications, CarryAValueAsTheirObject) {
    QObject observer, sender;
    QList<QVariant> values;
    int fromSender = 0;
    // Registered without a sender, so it hears both posts below.
    NotificationCenter::defaultCenter().addObserver(&observer, "kTestValueNotification",
                                                    [&](const Notification &n) { values << n.value; });
    // Registered for one sender, so of the two posts it hears just the one made with that sender.
    NotificationCenter::defaultCenter().addObserver(
        &observer, "kTestValueNotification", [&](const Notification &) { ++fromSender; }, &sender);
    const QVariantMap dict{{"msg", "hi"}, {"count", 3}};
    NotificationCenter::defaultCenter().postValue("kTestValueNotification", dict);
    NotificationCenter::defaultCenter().post("kTestValueNotification", &sender);
    // Asserted first because the next lines index both entries. The post with a sender carries no
    // value, hence the invalid second one.
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].toMap(), dict);
    EXPECT_FALSE(values[1].isValid());
    EXPECT_EQ(fromSender, 1) << "a value is not a sender";
}

TEST(Animation, SpringCurveRestsAtTheEndAndOvershootsOnlyWhenUnderdamped) {
    struct Case {
        double damping, velocity;
        bool overshoots;
    };
    // Damping below 1 swings past the end; at 1.0 the curve does not, not even with a starting
    // speed of 5.
    for (const Case &c : {Case{0.3, 0, true}, Case{0.6, 0, true}, Case{1.0, 0, false}, Case{1.0, 5, false}}) {
        SCOPED_TRACE(c.damping);
        // Start and end must be hit exactly, so that an animation neither jumps at its first frame
        // nor rests beside its target.
        EXPECT_EQ(ui::springProgress(0, 0.5, c.damping, c.velocity), 0);
        EXPECT_EQ(ui::springProgress(0.5, 0.5, c.damping, c.velocity), 1);
        qreal peak = 0;
        // Samples every 5 ms from 0.005 to 0.495 seconds, leaving out the two ends. The limit of
        // 1.01 keeps a tiny excess from counting as an overshoot.
        for (int i = 1; i < 100; ++i)
            peak = std::max(peak, ui::springProgress(0.005 * i, 0.5, c.damping, c.velocity));
        EXPECT_EQ(peak > 1.01, c.overshoots) << peak;
        // A millisecond before the end the curve must already be within 0.01 of its target, or the
        // exact 1 at the end would show as a jump.
        EXPECT_NEAR(ui::springProgress(0.499, 0.5, c.damping, c.velocity), 1, 0.01);
    }
    EXPECT_GT(ui::springProgress(0.05, 0.5, 1.0, 10), ui::springProgress(0.05, 0.5, 1.0, 0))
        << "a starting speed gets further early";
}

TEST(Animation, SpringRepeatingReversingAndEndlessAnimationsOnTheManualClock) {
    ManualClock clock;
    ui::View parent(QRectF(0, 0, 375, 667));
    parent.show();
    auto *v = new ui::View(QRectF(0, 0, 10, 10), &parent);
    // The screen's next tick draws the new time; where the position stays (a turn, a
    // pause) there is nothing to wait for but that tick, so the wait ends after a second.
    auto tickAt = [&](double seconds) {
        // Reads the view, so the lambda must not be called once v is deleted further down.
        const int before = v->x();
        clock.advance(seconds);
        (void)QTest::qWaitFor([&] { return v->x() != before; }, 1000);
        return v->x();
    };
    std::vector<bool> done;
    auto record = [&done](bool finished) { done.push_back(finished); };

    ui::AnimationOptions spring;
    spring.springDamping = 0.3;
    ui::Animator::animate(0.5, {ui::Change::frameTo(v, QRectF(100, 0, 10, 10))}, record, spring);
    int most = 0;
    // Nine ticks of 0.05 reach 0.45 of the 0.5 seconds, so the peak is taken while the spring
    // still runs. The 0.1 that follows goes to 0.55 and ends it.
    for (int i = 0; i < 9; ++i)
        most = std::max(most, tickAt(0.05));
    EXPECT_GT(most, 100) << "swings past";
    tickAt(0.1);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(v->x(), 100);

    ui::AnimationOptions twice;
    twice.curve = ui::Curve::Linear;
    // Two runs, each a second out and a second back, last 4 seconds in total.
    twice.repeatCount = 2;
    twice.autoreverses = true;
    ui::Animator::animate(1.0, {ui::Change::frameTo(v, QRectF(200, 0, 10, 10))}, record, twice);
    // The way leads from 100 to 200, so 0.5 seconds give 150 and 1.0 gives 200. At 1.5 the view is
    // half way back, and at 2.5 half way out again in the second run.
    EXPECT_NEAR(tickAt(0.5), 150, 3);
    EXPECT_NEAR(tickAt(0.5), 200, 3);
    EXPECT_NEAR(tickAt(0.5), 150, 3) << "on its way back";
    EXPECT_NEAR(tickAt(1.0), 150, 3) << "the second run";
    EXPECT_EQ(done.size(), 1u);
    // 2.5 plus 1.6 passes the 4 seconds. Both runs together report one completion, and the view
    // lands on 200 although the last way back led to 100.
    tickAt(1.6);
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
    EXPECT_EQ(v->x(), 200) << "ends on the model value";

    ui::AnimationOptions endless;
    endless.curve = ui::Curve::Linear;
    endless.repeatCount = ui::kRepeatForever;
    ui::Animator::animate(1.0, {ui::Change::alphaTo(v, 0.2)}, record, endless);
    // Time for thirty runs passes without a completion. The position stays put while the alpha
    // changes, so this call waits its full second.
    tickAt(30);
    EXPECT_EQ(done.size(), 2u) << "still running";
    // Removing reports false before the call returns; no tick is needed.
    ui::Animator::removeAllAnimations(v);
    EXPECT_EQ(done, (std::vector<bool>{true, true, false}));

    ui::Animator::animate(1.0, {ui::Change::frameTo(v, QRectF(0, 0, 10, 10))}, record, endless);
    // Here the view goes without its animation being removed first. The completion comes with a
    // later tick, so the clock is moved and the event loop runs until a fourth entry is there.
    delete v;
    clock.advance(0.1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.size() == 4; }));
    EXPECT_EQ(done.back(), false) << "an endless animation stops when its view goes";
    EXPECT_EQ(ui::Animator::runningCount(), 0);
}

// The beat a video's pictures give: steady on average (a few milliseconds early or late each),
// ended by a stall or by a slower video.
TEST(Animation, TheFrameBeatIsSteadyDespiteLatePicturesAndEndsAtAStall) {
    struct Row {
        const char *what;
        std::vector<double> intervals; // seconds between beats
        double sinceLast;              // seconds from the last beat to the question
        bool steady;                   // beating every 45 ms
    };
    // A single late gap does not decide: 35, 40, 35 and 60 ms average 42.5 and pass for the 45
    // asked about, while an even 50 does not. A silence of 0.08 seconds after the last beat is
    // still allowed; 0.1 ends it.
    const std::vector<Row> rows{
        {"25 pictures a second", {0.04, 0.04, 0.04, 0.04}, 0.0, true},
        {"early and late by 10 ms", {0.030, 0.050, 0.032, 0.048}, 0.02, true},
        {"one picture late by 20 ms", {0.035, 0.04, 0.035, 0.06}, 0.0, true},
        {"asked just before a late picture", {0.04, 0.04, 0.04, 0.04}, 0.08, true},
        {"20 pictures a second", {0.05, 0.05, 0.05, 0.05}, 0.0, false},
        {"a stall", {0.04, 0.04, 0.04, 0.04}, 0.1, false},
    };
    ManualClock clock;
    ui::FrameBeat &beat = ui::FrameBeat::shared();
    for (const Row &row : rows) {
        // The beat is shared between the rows, so a second of silence, ten times the stall tested
        // above, cuts a row off from the beats before it.
        clock.advance(1);
        // Opens the first interval: four intervals need five beats.
        beat.beat();
        for (double interval : row.intervals) {
            clock.advance(interval);
            beat.beat();
        }
        clock.advance(row.sinceLast);
        EXPECT_EQ(beat.isBeatingEvery(0.045), row.steady) << row.what;
    }
}

// What moves on its own steps on one clock's frames: about 30 a second without pictures, on each
// picture alone while pictures come steadily (the clock waking for none between them), on both
// the clock and the pictures while they come too far apart; and every mover on the same frames.
TEST(Animation, MoversStepOnTheFramesOfOneClockOrOnSteadyPictures) {
    struct Row {
        const char *what;
        double pictureSeconds; // between pictures; 0: none
        bool onPicturesAlone;  // a step for each picture and none between them
    };
    const std::vector<Row> rows{
        {"no pictures", 0, false},
        {"25 pictures a second", 0.04, true},
        {"10 pictures a second", 0.1, false},
    };
    ManualClock clock;
    ui::FrameBeat &beat = ui::FrameBeat::shared();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        clock.advance(3600); // no beat lately (a clock of an earlier test may have gone further)
        QObject first, second;
        std::string order;
        beat.addMover(&first, [&] { order += 'a'; });
        beat.addMover(&second, [&] { order += 'b'; });
        EXPECT_TRUE(beat.isMoving(&first));
        int pictures = 0;
        // Lets real time pass, in which the clock's frames can come, then moves the manual clock
        // by the same amount and gives the beat. Without pictures the manual clock stands still.
        const auto wait = [&] {
            if (row.pictureSeconds == 0)
                return QTest::qWait(10);
            QTest::qWait(int(row.pictureSeconds * 1000));
            clock.advance(row.pictureSeconds);
            beat.beat();
            ++pictures;
        };
        for (int i = 0; i < 5; ++i) // the beat is judged on the last few pictures
            wait();
        // Steps from the first rounds, when the pictures were not yet known to be steady, are
        // thrown away.
        order.clear();
        pictures = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400)
            wait();
        const auto steps = int(std::count(order.begin(), order.end(), 'a'));
        // 400 ms hold about 12 frames of 33 ms.
        const int frames = int(t.elapsed() / 33); // of the clock alone
        if (row.onPicturesAlone) {
            EXPECT_EQ(steps, pictures) << order;
        } else {
            // With 10 pictures a second, 4 pictures and 12 frames allow 10 to 17 steps; without
            // pictures it is 6 to 13. Counting half the frames in the lower bound leaves room for
            // timers that fire late on a busy machine.
            EXPECT_GE(steps, pictures + frames / 2) << order;
            EXPECT_LE(steps, pictures + frames + 1) << order;
        }
        // Both movers must step on the same frames in the order they were added: three steps have
        // to read ababab, so a missing step shows as well as a swapped one.
        std::string together;
        for (int i = 0; i < steps; ++i)
            together += "ab";
        EXPECT_EQ(order, together) << "the movers stepped apart";
        beat.removeMover(&first);
        order.clear();
        // After 0.2 seconds without a picture the steady beat is over, so the clock's own frames
        // have to carry the second mover through the 150 ms of real waiting.
        clock.advance(0.2); // the pictures stopped
        QTest::qWait(150);
        EXPECT_FALSE(beat.isMoving(&first));
        EXPECT_EQ(order.find('a'), std::string::npos) << "a removed mover stepped";
        EXPECT_NE(order.find('b'), std::string::npos) << "the other one stopped";
        // The callback holds a reference to order, which ends with this round of the loop, so the
        // second mover has to be gone before then as well.
        beat.removeMover(&second);
    }
    // A mover destroyed without being removed is dropped.
    auto *gone = new QObject;
    int steps = 0;
    beat.addMover(gone, [&] { ++steps; });
    delete gone;
    // Time for about three frames, in which a callback left behind would have raised the count.
    QTest::qWait(100);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(beat.isMoving(gone));
}
