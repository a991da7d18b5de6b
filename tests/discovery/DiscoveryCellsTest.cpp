// The discovery cells and the banner carousel: text rules, picture reuse, the strip's hint, the
// carousel's index arithmetic, timer, taps and picture retries, and the banner's curved edge.
#include "PictureCache.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ui/Finger.h"

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVJSONMapper.h"
#include "discovery/AdBannerCollectionCell.h"
#include "discovery/AdHotcolonmCollectionCell.h"
#include "discovery/CYCollectionViewCell.h"
#include "discovery/CYCycleScrollView.h"
#include "discovery/HomeHotSectionHeadView.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/IdsCategoryItem.h"
#include "discovery/RoomCellText.h"
#include "platform/foundation/ManualClock.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace nettest;

namespace {

// The record goes through the app's JSON mapper instead of setters, so a case can leave a key out
// altogether, which is different from giving it an empty value. The result is used without a null
// check.
std::shared_ptr<IdsFeedItem> feed(const QJsonObject &json) {
    return ZVJSONMapper::modelWithJSON<IdsFeedItem>(json);
}

// Filling is required: a new QPixmap's pixels are undefined until something is painted.
QPixmap picture(int w, int h, const QColor &c) {
    QPixmap pm(w, h);
    pm.fill(c);
    return pm;
}

} // namespace

// Each case feeds one record to both text builders. In the optional columns `nullopt` means the
// line is absent, while "" means it is present but empty: a record with an empty `nick_name` gives
// the wide cell an empty anchor, one without the key gives it none. The audience text keeps 9999
// as it is and shortens 45678 to 4.6 units of ten thousand.
TEST(RoomCells, TextRulesOfTheSmallAndTheWideCell) {
    ManualClock clock;
    // The watch-time case dates its record 30 seconds before this reading. A manual clock stands
    // still unless advanced, so the age does not grow while the cases run.
    const double now = clock.wallSeconds();
    const struct {
        const char *name;
        QJsonObject json;
        QString title, bigTitle;
        std::optional<QString> anchor, second, secondIcon, tag;
        bool tagColour;
        std::optional<QString> bigAnchor, audience;
    } cases[] = {
        {"title falls back to the room name on the small cell only",
         {{"title", ""}, {"room_name", "房间"}, {"nick_name", "阿浪"}, {"online", "45678"}},
         "房间",
         "",
         "阿浪",
         "4.6万",
         "Home_list_viewer_s",
         std::nullopt,
         false,
         "阿浪",
         "4.6万"},
        {"anchor line falls back to the room name",
         {{"title", "T"}, {"room_name", "房间"}, {"nick_name", ""}, {"online", "9999"}},
         "T",
         "T",
         "房间",
         "9999",
         "Home_list_viewer_s",
         std::nullopt,
         false,
         "",
         "9999"},
        {"neither name: no anchor line, no audience",
         {{"title", "T"}},
         "T",
         "T",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         false,
         std::nullopt,
         std::nullopt},
        {"a history record shows its watch time before the audience",
         {{"title", "T"}, {"nick_name", "n"}, {"online", "12"}, {"lastPlayDate", now - 30}},
         "T",
         "T",
         "n",
         "刚刚",
         "my_history_time",
         std::nullopt,
         false,
         "n",
         "12"},
        {"a tag with a colour",
         {{"title", "T"}, {"tag", "新秀"}, {"tag_color", "#FF5A5A"}},
         "T",
         "T",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "新秀",
         true,
         std::nullopt,
         std::nullopt},
        {"a tag whose colour is no colour",
         {{"title", "T"}, {"tag", "热门"}, {"tag_color", "not-a-colour"}},
         "T",
         "T",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "热门",
         false,
         std::nullopt,
         std::nullopt},
        {"an empty tag shows none",
         {{"title", "T"}, {"tag", ""}, {"tag_color", "#FFFFFF"}},
         "T",
         "T",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         false,
         std::nullopt,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The shared pointer has to stay in a variable: `item` is only a reference into the
        // record, and binding it to `*feed(...)` directly would leave it dangling after this
        // statement.
        const auto record = feed(c.json);
        const IdsFeedItem &item = *record;
        const SmallRoomCellText small = smallRoomCellText(item);
        EXPECT_EQ(small.title, c.title);
        EXPECT_EQ(small.anchor, c.anchor);
        // Text and icon are compared as two optionals, so a missing second line matches `nullopt`
        // in both columns and is never dereferenced.
        EXPECT_EQ(small.second ? std::optional<QString>(small.second->text) : std::nullopt, c.second);
        EXPECT_EQ(small.second ? std::optional<QString>(small.second->icon) : std::nullopt, c.secondIcon);
        EXPECT_EQ(small.tag, c.tag);
        // Only the presence of a colour is compared. A tag with an unreadable colour keeps its
        // text and merely loses the colour.
        EXPECT_EQ(small.tagColor.has_value(), c.tagColour);
        const BigRoomCellText big = bigRoomCellText(item);
        EXPECT_EQ(big.title, c.bigTitle);
        EXPECT_EQ(big.anchor, c.bigAnchor);
        EXPECT_EQ(big.audience, c.audience);
    }
    // Of these sizes only the portrait one is shown whole; a square counts with the landscape
    // ones.
    EXPECT_TRUE(showsPictureWhole({90, 160}));
    EXPECT_FALSE(showsPictureWhole({160, 90}));
    EXPECT_FALSE(showsPictureWhole({100, 100}));
}

class DiscoveryCells : public SandboxTest {};

TEST_F(DiscoveryCells, AReusedRoomCellShowsNothingOfItsPreviousRoom) {
    HotSmallStyleCollectionCell cell;
    ui::setFrame(&cell, QRectF(QPointF(), HotSmallStyleCollectionCell::cellSize(375)));
    // The first room's picture is still on its way when the cell is given a room without one.
    cell.setItem(feed({{"img", server.baseUrl() + "/static/slow.png?ms=300"},
                       {"title", "A"},
                       {"tag", "新秀"},
                       {"tag_color", "#FF5A5A"}}));
    // Confirms the tag was visible for the first room, so that finding it hidden after the reuse
    // means something.
    EXPECT_FALSE(cell.tagBgView()->isHidden());
    cell.prepareForReuse();
    cell.setItem(feed({{"title", "B"}}));
    // The empty images below prove something only after this wait. The first picture is held back
    // 300 ms, so an earlier check would pass even if the cell took the late picture in.
    ASSERT_TRUE(zorvtest::picturesArrived()); // the first room's picture too
    EXPECT_TRUE(cell.icon()->image().isNull());
    EXPECT_TRUE(cell.bgImgView()->image().isNull());
    EXPECT_TRUE(cell.tagBgView()->isHidden());
    EXPECT_TRUE(cell.tagLable()->text().isEmpty());
    EXPECT_EQ(cell.title()->text(), "B");

    // A landscape picture fills the picture area; the placeholder shows until it comes.
    cell.setItem(feed({{"img", server.baseUrl() + "/static/cover/10001.jpg"}, {"title", "C"}}));
    // The content mode tells the two states apart: the placeholder sits centred at its own size,
    // and the mode changes to a filling one once the picture is there.
    EXPECT_EQ(cell.icon()->contentMode(), ui::ContentMode::Center);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell.bgImgView()->image().isNull(); }, 5000));
    EXPECT_EQ(cell.icon()->contentMode(), ui::ContentMode::AspectFill);
}

TEST(DiscoveryStrip, TheHintScrollsAtMostEightyPointsOnlyWhenTheEntriesOverflow) {
    const struct {
        int entries;
        std::optional<qreal> to;
    } cases[] = {{3, std::nullopt}, {4, std::nullopt}, {6, 80.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entries);
        // A leading inset of 10, entries 80 wide and gaps of 10. Four entries give 10 + 320 + 30 =
        // 360, which still fits in 375, so there is no hint. Six give 10 + 480 + 50 = 540, an
        // overflow of 165, which is cut to 80.
        const qreal content = 10 + c.entries * 80 + (c.entries - 1) * 10; // 270 for three
        EXPECT_EQ(AdHotcolonmCollectionCell::hintOffset(content, 375), c.to);
    }
    // Below the cap the hint goes exactly as far as the overflow: 415 - 375 = 40.
    EXPECT_EQ(AdHotcolonmCollectionCell::hintOffset(415, 375), 40.0);

    ManualClock clock;
    AdHotcolonmCollectionCell cell;
    auto section = std::make_shared<IdsCategoryItem>();
    QList<std::shared_ptr<IdsFeedItem>> entries;
    for (int i = 0; i < 6; ++i)
        entries << feed({{"title", QString::number(i)}});
    section->setData(entries);
    ui::setFrame(&cell, QRectF(0, 0, 375, 94));
    cell.setModel(section);
    // The laid-out strip has to agree with the width formula above for six entries, or the offsets
    // checked there would not apply to the real cell.
    EXPECT_DOUBLE_EQ(cell.collectionView()->contentSize().width(), 540);
    // The hint goes out and comes back by itself: 0.2 s in, the strip is off its start, and by 1.2
    // s it rests at 0 again.
    cell.startAnimation();
    clock.advance(0.2);
    EXPECT_GT(cell.collectionView()->contentOffset().x(), 0);
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(cell.collectionView()->contentOffset().x(), 0);
}

TEST(DiscoveryHeader, TheMoreButtonShowsOnlyForASectionThatLeadsSomewhere) {
    HomeHotSectionHeadView head;
    IdsCategoryItem section;
    section.setTitle(QStringLiteral("热门栏目"));
    section.setJump_type(QStringLiteral("30"));
    // The same header takes all three sections in turn, so the later checks also show that
    // `setItem` hides a button an earlier section had made visible.
    head.setItem(section);
    EXPECT_EQ(head.titleLabel()->text(), "热门栏目");
    EXPECT_FALSE(head.moreBtn()->isHidden());
    section.setJump_type(QStringLiteral(""));
    head.setItem(section);
    EXPECT_TRUE(head.moreBtn()->isHidden());
    // A null QString is distinct from an empty one in Qt, and both must hide the button.
    section.setJump_type(QString());
    head.setItem(section);
    EXPECT_TRUE(head.moreBtn()->isHidden());
}

TEST(Carousel, IndexArithmeticGuardsAgainstNoWidthAndNoPictures) {
    // Three pictures with looping on. They are repeated 100 times to 300 items and the carousel
    // opens at the middle one, 150. An item's picture is its remainder by three, so 150 shows
    // picture 0 and 151 picture 1.
    CYCycleScrollState three{3, true};
    EXPECT_EQ(three.totalItemsCount(), 300);
    EXPECT_EQ(three.openingItem(), 150);
    EXPECT_EQ(three.pictureIndex(150), 0);
    EXPECT_EQ(three.pictureIndex(151), 1);
    // `target` is the item the step leads to, and `nullopt` means no step at all. `jump` is set
    // only when the step runs past the last item: 299 + 1 = 300 returns to 150 with looping, and 2
    // + 1 = 3 returns to 0 without.
    const struct {
        const char *name;
        CYCycleScrollState state;
        qreal x, width;
        std::optional<int> target, jump;
    } steps[] = {
        {"next page", {3, true}, 150 * 375, 375, 151, std::nullopt},
        {"from the last item back to the middle", {3, true}, 299 * 375, 375, 150, 150},
        {"half-way counts as the page it left", {3, true}, 150.5 * 375, 375, 151, std::nullopt},
        {"no loop wraps to the first", {3, false}, 2 * 375, 375, 0, 0},
        {"no width yet", {3, true}, 0, 0, std::nullopt, std::nullopt},
        {"no pictures", {0, true}, 0, 375, std::nullopt, std::nullopt},
    };
    for (const auto &c : steps) {
        SCOPED_TRACE(c.name);
        const auto step = c.state.automaticScrollStep(c.x, c.width);
        EXPECT_EQ(step ? std::optional<int>(step->target) : std::nullopt, c.target);
        EXPECT_EQ(step ? step->jumpTo : std::nullopt, c.jump);
    }
    EXPECT_EQ(three.currentPage(150 * 375, 375), 0);
    // The dots round to the nearest page, unlike the step: 100 points short of item 151 is 150.73
    // pages, which already counts as 151 and so as picture 1. The step above still counts 150.5 as
    // item 150.
    EXPECT_EQ(three.currentPage(151 * 375 - 100, 375), 1);
    EXPECT_EQ(three.currentPage(100, 0), 0);
    EXPECT_EQ(CYCycleScrollState{}.currentPage(100, 375), 0);
    EXPECT_EQ(CYCycleScrollState::platformIndicatorSize(3, {10, 10}), QSizeF(36, 10));
    // Both places keep 10 points from the bottom: 211 - 10 - 10 = 191. Centred, x is (375 - 36) /
    // 2 = 169.5; otherwise the dots end 10 points before the right edge, at 375 - 36 - 10 = 329.
    EXPECT_EQ(CYCycleScrollState::indicatorFrame({36, 10}, {375, 211}, true), QRectF(169.5, 191, 36, 10));
    EXPECT_EQ(CYCycleScrollState::indicatorFrame({36, 10}, {375, 211}, false), QRectF(329, 191, 36, 10));
}

namespace {

// A carousel of three drawn pictures, shown, on the manual clock.
struct Banner : CYCycleScrollViewDelegate {
    // Declared first so that it exists before the carousel starts its timer and is destroyed after
    // the views that use it.
    ManualClock clock;
    ui::View root{QRectF(0, 0, 375, 667)};
    // The root view owns the carousel as its parent. A test that takes it out of the root has to
    // delete it itself.
    CYCycleScrollView *carousel = new CYCycleScrollView(QRectF(0, 0, 375, 211), &root);
    Finger finger{&root, &clock};
    QList<int> taps;
    Banner() {
        carousel->setDelegate(this);
        carousel->setAutoScrollTimeInterval(5.0);
        carousel->setLocalizationImagesGroup(
            {picture(320, 180, Qt::red), picture(320, 180, Qt::green), picture(320, 180, Qt::blue)});
        root.show();
        // The carousel turns its pages only where they can be seen: in a window on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
        carousel->layoutIfNeeded();
    }
    int item() const { return carousel->currentItem(); }
    // Records the index as the carousel reports it, which lets a test tell a picture's number from
    // an item's.
    void cycleScrollViewDidSelectItemAtIndex(CYCycleScrollView *, int index) override { taps << index; }
};

} // namespace

TEST(Carousel, OpensInTheMiddleStepsEveryPeriodWrapsAndReportsTapsByPicture) {
    Banner b;
    EXPECT_EQ(b.carousel->totalItemsCount(), 300);
    EXPECT_EQ(b.item(), 150);
    EXPECT_EQ(b.carousel->pageControl()->currentPage(), 0);
    // Only the page in sight has a widget, never one per copy.
    EXPECT_LE(b.carousel->mainView()->cellWidgetCount(), 3);

    // Stops just short of the 5 s period to show that no turn comes early. The next 0.1 s
    // completes the period, and the further 0.5 s lets the turn finish.
    b.clock.advance(4.9);
    EXPECT_EQ(b.item(), 150);
    b.clock.advance(0.1);
    b.clock.advance(0.5); // the step's animation
    EXPECT_EQ(b.item(), 151);
    EXPECT_EQ(b.carousel->pageControl()->currentPage(), 1);

    // Press and release at one point make a tap, not a drag. Item 151 is in sight, so the delegate
    // must hear picture 1 and not 151.
    b.finger.press({187, 100});
    b.finger.release({187, 100});
    EXPECT_EQ(b.taps, QList<int>{1});

    // Placing the carousel on the last item saves 148 timed turns. The clock is not advanced after
    // the step, so item 150 can be reached only by a jump.
    b.carousel->mainView()->setContentOffset(QPointF(299 * 375, 0));
    b.carousel->automaticScroll();
    EXPECT_EQ(b.item(), 150); // jumped back to the middle without animation
    EXPECT_LE(b.carousel->mainView()->cellWidgetCount(), 3);
}

TEST(Carousel, ADragPausesTheTimerAndALeavingCarouselStopsIt) {
    Banner b;
    EXPECT_TRUE(b.carousel->isTimerRunning());
    b.clock.advance(3);
    b.finger.press({300, 100});
    b.finger.moveBy({300, 100}, {-150, 0}, 10);
    EXPECT_FALSE(b.carousel->isTimerRunning());
    // Together with the 3 s before the press this passes the 5 s period, so a timer that the drag
    // had not stopped would have turned the page under the finger.
    b.clock.advance(3);
    b.finger.release({150, 100});
    EXPECT_TRUE(b.carousel->isTimerRunning());
    b.clock.advance(1);
    // Read after the release has settled, since the later checks concern only when the next turn
    // comes. That makes 1 + 3.5 = 4.5 s after the release without a turn, and 5.5 s with exactly
    // one.
    const int rested = b.item();
    b.clock.advance(3.5); // the period restarted from the release
    EXPECT_EQ(b.item(), rested);
    b.clock.advance(1.0);
    EXPECT_EQ(b.item(), rested + 1);

    b.root.hide();
    EXPECT_FALSE(b.carousel->isTimerRunning());
    b.root.show();
    EXPECT_TRUE(b.carousel->isTimerRunning());
    // Hiding stops the timer and showing restarts it; removal must stop it too. The 20 s that
    // follow would be enough for four turns.
    ui::removeFromSuperview(b.carousel);
    EXPECT_FALSE(b.carousel->isTimerRunning());
    const int left = b.item();
    b.clock.advance(20);
    EXPECT_EQ(b.item(), left);
    // Once removed from the root, the carousel is no longer deleted with it.
    delete b.carousel;
}

// Under a view that hides it whole (the room over the home tab) the carousel turns no page: a turn
// would repaint the covering view at every frame. Uncovered, the next period turns again.
TEST(Carousel, ACoveredCarouselTurnsNoPage) {
    Banner b;
    auto *cover = new ui::View(QRectF(0, 0, 375, 667), &b.root);
    cover->setBackgroundColor(Qt::black);
    cover->show();
    for (int period = 0; period < 3; ++period)
        b.clock.advance(5.0);
    b.clock.advance(0.5);
    EXPECT_EQ(b.item(), 150);
    // The timer keeps running under a cover, unlike in a hidden window; only the turn is skipped.
    // The next period after the cover goes can therefore turn the page without anything restarting
    // the timer.
    EXPECT_TRUE(b.carousel->isTimerRunning());
    delete cover;
    b.clock.advance(5.0);
    b.clock.advance(0.5);
    EXPECT_EQ(b.item(), 151);
}

// A busy main thread runs a page turn's frame late, a hair short of the turn's end: the turn still
// comes to rest on its page, and the next period turns the next page.
TEST(Carousel, ATurnWhoseFrameRunsLateStillEndsOnItsPage) {
    Banner b;
    b.clock.advance(5.0); // the period runs out: the turn starts now
    const qint64 turnStartNs = b.clock.monotonicNs();
    b.clock.advance(0.28);
    // Moves the time to 0.05 ms before the end of the 0.3 s turn without running what is due.
    // `advance(0)` then runs the late frame at that instant.
    b.clock.setMonotonicNs(turnStartNs + 300'000'000 - 50'000); // busy, no call ran meanwhile
    b.clock.advance(0);
    b.clock.advance(0.1);
    // The comparison is exact on purpose. Resting a fraction short of item 151 would still count
    // as item 150 for the next step, which would then lead to 151 again instead of 152.
    EXPECT_EQ(b.carousel->mainView()->contentOffset().x(), 151 * 375.0);
    // The next period ends 5 s after the turn began, about 0.4 s before this advance does, which
    // leaves room for the whole 0.3 s turn.
    b.clock.advance(5.0);
    EXPECT_EQ(b.item(), 152);
}

TEST(Carousel, OnePictureCannotBeDraggedAndShowsNoDots) {
    ManualClock clock;
    CYCycleScrollView carousel(QRectF(0, 0, 375, 211));
    carousel.setAutoScrollTimeInterval(5.0); // starts the timer before any picture
    carousel.setImagesGroup({picture(10, 10, Qt::red)});
    EXPECT_EQ(carousel.totalItemsCount(), 100);
    EXPECT_FALSE(carousel.mainView()->isScrollEnabled());
    EXPECT_EQ(carousel.pageControl(), nullptr);
    EXPECT_TRUE(carousel.isTimerRunning()); // it keeps stepping through the copies
    carousel.setTitlesGroup({});            // no titles: no strip, and a short titles list is no fault
    // Going from one picture to two has to bring the dots back, as there was no page control
    // before. The single title then leaves the second picture without one, and the layout must
    // cope with that.
    carousel.setImagesGroup({picture(10, 10, Qt::red), picture(10, 10, Qt::green)});
    carousel.setTitlesGroup({QStringLiteral("only one")});
    carousel.layoutIfNeeded();
    EXPECT_EQ(carousel.pageControl()->numberOfPages(), 2);
}

TEST_F(DiscoveryCells, FailedPicturesAreRetriedThirtyOneTimesInAllAndLateOnesAreDropped) {
    QTemporaryDir dir;
    // A loader of its own on a temporary directory keeps pictures cached elsewhere out of the
    // test. The directory is declared first so that it outlives the loader.
    ImageLoader loader(dir.path());
    ManualClock clock;
    CYCycleScrollView carousel(QRectF(0, 0, 375, 211));
    carousel.setImageLoader(&loader);
    const QString broken = server.baseUrl() + "/static/broken.png";
    carousel.setImageURLStringsGroup({broken, broken + "?b", " "});
    // Each round lets the loads fail, then moves the clock to the next try.
    const auto loadsEnded = [&] {
        const bool ended = QTest::qWaitFor([&] { return loader.pendingCount() == 0; }, 5000);
        // Handles what is still queued when the pending count reaches zero, so that the carousel
        // has heard of the failures before the clock moves on.
        QCoreApplication::processEvents();
        return ended;
    };
    // The limit of 60 rounds ends the loop even if the count stalls; the final comparison then
    // fails instead of the test hanging.
    for (int round = 0; round < 60 && carousel.networkFailedRetryCount() < 31; ++round) {
        ASSERT_TRUE(loadsEnded());
        clock.advance(2.0);
    }
    ASSERT_TRUE(loadsEnded());
    // Another 10 s with the count still at 31 shows that the retries have ended and were not
    // merely caught at that number.
    clock.advance(10);
    ASSERT_TRUE(loadsEnded());
    EXPECT_EQ(carousel.networkFailedRetryCount(), 31);

    // A picture that arrives after its address changed is not shown.
    ManualClock clock2;
    CYCycleScrollView late(QRectF(0, 0, 375, 211));
    late.setImageLoader(&loader);
    late.setImageURLStringsGroup({server.baseUrl() + "/static/slow.png?ms=200"});
    // Replaces the group while its slow picture is still loading. The new address yields no
    // picture, so any picture found in the slot could only be the late one.
    late.setImageURLStringsGroup({broken + "?c"});
    ASSERT_TRUE(loadsEnded());
    ASSERT_EQ(late.imagesGroup().size(), 1);
    EXPECT_TRUE(late.imagesGroup()[0].isNull());
}

// The service's banner (750 x 300) is kept at the size its page shows it whole, 375 x 150 points,
// not whole besides; the page shows it unscaled over its blur, with nothing under the blur.
TEST_F(DiscoveryCells, ABannerPictureIsKeptAtTheSizeItsPageShowsIt) {
    QTemporaryDir dir;
    ImageLoader loader(dir.path());
    ui::View root(QRectF(0, 0, 375, 211));
    auto *carousel = new CYCycleScrollView(QRectF(0, 0, 375, 211), &root);
    // The carousel uses this loader without owning it. The root, which deletes the carousel, is
    // declared after the loader and so goes first.
    carousel->setImageLoader(&loader);
    const QUrl address(server.baseUrl() + "/static/banner/spring.jpg");
    // The differing query makes two addresses of one picture, giving the carousel two entries.
    carousel->setImageURLStringsGroup({address.toString(), address.toString() + "?again"});
    root.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !carousel->imagesGroup()[0].isNull(); }, 5000));
    // Scaled to the width of 375, a 750 x 300 picture is 150 high and fits in 211. The stored size
    // is in device pixels: 375 x 150 at ratio 1, 750 x 300 at ratio 2.
    const QSize shown = (QSizeF(375, 150) * carousel->devicePixelRatioF()).toSize();
    EXPECT_EQ(carousel->imagesGroup()[0].size(), shown);
    EXPECT_TRUE(loader.cachedImage(address).isNull());
    carousel->layoutIfNeeded();
    QCoreApplication::processEvents(); // the pages in sight take their pictures
    const std::vector<ui::IndexPath> inSight = carousel->mainView()->indexPathsForVisibleItems();
    ASSERT_FALSE(inSight.empty());
    auto *page =
        static_cast<CYCollectionViewCell *>(carousel->mainView()->cellForItemAtIndexPath(inSight[0]));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->imageView()->image().size(), shown);
    EXPECT_TRUE(page->bgImageView()->image().isNull()) << "an opaque picture's blur covers the page";
}

TEST(BannerEdge, WhiteBelowAnArcThatTouchesTheBottomAtItsCentre) {
    // The height comes to 210.9375 and is rounded to 211 rows for the image, while the path is
    // built from the unrounded size.
    const QSizeF size(375, 375 * 0.0625 * 9);
    QImage image(size.toSize(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before any pixel is read back.
        QPainter p(&image);
        p.fillPath(AdBannerArcMaskView::arcPath(size), Qt::white);
    }
    const int h = image.height();
    // An exact comparison works because QPainter does not smooth edges unless asked, so each pixel
    // is either the black fill or pure white.
    const auto white = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); };
    EXPECT_TRUE(white(0, h - 1));
    EXPECT_TRUE(white(374, h - 1));
    // Twelve rows up, the white still reaches the sides, while at the centre it is already gone
    // three rows up. Checking both sides catches an arc that is off centre or curves the other
    // way.
    EXPECT_TRUE(white(2, h - 12));
    EXPECT_TRUE(white(372, h - 12));
    EXPECT_FALSE(white(187, h - 3));
    EXPECT_FALSE(white(187, h / 2));
    EXPECT_FALSE(white(0, 0));
    EXPECT_FALSE(white(0, h / 2));
}
