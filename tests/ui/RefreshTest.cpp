/*
 * Exercises pull-to-refresh and load-more on a scroll view, first with the platform's header and
 * footer, then with the app's own. A scripted finger supplies the touches and a manual clock
 * supplies the time, so springs and glides progress only as a test advances them. State changes
 * and inset changes show at once, while the offset needs clock time to come to rest. The callbacks
 * merely count, which lets a test prove that an action ran once.
 */
#include "Finger.h"

#include "app/ui/RXCustomRefreshView.h"
#include "app/ui/ZVRefreshFooter.h"
#include "app/ui/ZVRefreshHeader.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/lists/LoadMoreFooter.h"
#include "platform/ui/lists/RefreshHeader.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Label.h"

#include <gtest/gtest.h>

namespace {

using HeaderState = ui::RefreshHeader::State;
using FooterState = ui::LoadMoreFooter::State;

// A list screen: a scroll view under a 64-point bar, 2,000 points of content.
struct ListScreen {
    // Members are built in this order and destroyed in reverse, so the clock and the root exist
    // before the finger is given their addresses and outlast it.
    ManualClock clock;
    ui::View root{QRectF(0, 0, 375, 667)};
    ui::ScrollView *scroll = new ui::ScrollView(QRectF(0, 0, 375, 667), &root);
    Finger finger{&root, &clock};
    int reloads = 0, pages = 0;

    explicit ListScreen(qreal contentHeight = 2000) {
        scroll->setContentSize({375, contentHeight});
        scroll->setContentInset({0, 64, 0, 0});
        // With a top inset of 64 the list rests at offset -64, where the content starts just below
        // the bar.
        scroll->setContentOffset({0, -64});
        root.show();
    }
    // Pulls down by `distance` slowly and lets go.
    void pull(qreal distance) {
        finger.press({180, 200});
        finger.moveBy({180, 200}, {0, distance}, 10);
        // Holding still before the lift takes the speed out of the gesture, so the distance pulled
        // decides the outcome and not a flick.
        clock.advance(0.3);
        finger.release({180, 200 + distance});
    }
};

QString stateName(HeaderState s) {
    return s == HeaderState::Idle ? "idle" : s == HeaderState::Pulling ? "pulling" : "refreshing";
}

} // namespace

TEST(RefreshHeader, PullingPastItsHeightRefreshesOnceAndEndingGivesTheRoomBack) {
    ListScreen s;
    auto *header = new ui::RefreshHeader([&] { ++s.reloads; });
    header->attachTo(s.scroll);
    EXPECT_EQ(ui::refreshHeader(s.scroll), header);
    QStringList states;
    QObject::connect(header, &ui::RefreshHeader::stateChanged,
                     [&](HeaderState st) { states << stateName(st); });

    // A pull shorter than the header (the rubber band halves it) springs back without refreshing.
    s.pull(60);
    s.clock.advance(2);
    // By that halving, 60 points of finger travel uncover about 30, short of the header's 54.
    EXPECT_EQ(s.reloads, 0);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -64);

    // Far enough: pulling, then refreshing on release; the list rests with the header in view.
    s.pull(200);
    EXPECT_EQ(states, QStringList({"pulling", "refreshing"}));
    EXPECT_EQ(s.reloads, 1);
    // The inset grows by the header's 54 points for as long as it refreshes. That moves the
    // resting offset from -64 to -118, so the spring stops with the header still showing.
    EXPECT_DOUBLE_EQ(s.scroll->contentInset().top(), 64 + 54);
    s.clock.advance(2);
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -64 - 54);
    EXPECT_EQ(ui::frame(header), QRectF(0, 64, 375, 54)) << "right under the bar";

    // Pulling again while it refreshes starts nothing more.
    s.pull(200);
    s.clock.advance(2);
    EXPECT_EQ(s.reloads, 1);

    header->endRefreshing();
    EXPECT_EQ(states.last(), "idle");
    // The inset shrinks as soon as refreshing ends, but the list slides back to -64 only as the
    // clock runs.
    EXPECT_DOUBLE_EQ(s.scroll->contentInset().top(), 64);
    s.clock.advance(1);
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -64);
    header->endRefreshing(); // a second end changes nothing
    EXPECT_DOUBLE_EQ(s.scroll->contentInset().top(), 64);

    // From code: the header scrolls into view and the action runs once.
    header->beginRefreshing();
    header->beginRefreshing();
    // One reload came from the pull and one from the first call here; the second call finds the
    // header already refreshing and adds none.
    EXPECT_EQ(s.reloads, 2);
    s.clock.advance(1);
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -64 - 54);
    header->endRefreshing();
    s.clock.advance(1);
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -64);
}

TEST(LoadMoreFooter, LoadsOnceNearTheEndAndStaysQuietWithNoMoreData) {
    ListScreen s(1000);
    auto *footer = new ui::LoadMoreFooter([&] { ++s.pages; });
    footer->attachTo(s.scroll);
    EXPECT_EQ(ui::loadMoreFooter(s.scroll), footer);
    // The footer makes room for itself through the bottom inset, and hiding it gives those 44
    // points back.
    EXPECT_DOUBLE_EQ(s.scroll->contentInset().bottom(), 44);
    footer->setHidden(true);
    EXPECT_DOUBLE_EQ(s.scroll->contentInset().bottom(), 0);

    auto flickToEnd = [&] {
        s.finger.drag({180, 600}, {0, -400}, 5);
        s.clock.advance(3);
    };
    flickToEnd();
    flickToEnd();
    EXPECT_EQ(s.pages, 0) << "a hidden footer loads nothing";

    footer->setHidden(false);
    s.scroll->setContentOffset({0, -64});
    s.scroll->setContentOffset({0, s.scroll->maximumContentOffset().y()});
    EXPECT_EQ(s.pages, 0) << "a jump from code is not the user scrolling";
    // Back to the top first, so that the flick has a distance to travel and reaches the end by the
    // finger.
    s.scroll->setContentOffset({0, -64});
    flickToEnd();
    EXPECT_EQ(footer->state(), FooterState::Loading);
    EXPECT_EQ(s.pages, 1);
    // The furthest offset is 1000 + 44 - 667 = 377, which puts the footer, just below the content
    // at 1000, at 623 in the view.
    EXPECT_EQ(ui::frame(footer).top(), 667 - 44) << "in view at the bottom";
    flickToEnd();
    EXPECT_EQ(s.pages, 1) << "never again while loading";

    footer->endRefreshing();
    EXPECT_EQ(footer->state(), FooterState::Idle);
    s.finger.drag({180, 400}, {0, 100}, 5); // up a little, then to the end again
    s.clock.advance(3);
    flickToEnd();
    EXPECT_EQ(s.pages, 2);

    footer->endRefreshingWithNoMoreData();
    s.finger.drag({180, 400}, {0, 100}, 5);
    s.clock.advance(3);
    flickToEnd();
    // The same gesture loaded a page a moment ago; the NoMoreData state now blocks it until it is
    // reset.
    EXPECT_EQ(s.pages, 2);
    EXPECT_EQ(footer->state(), FooterState::NoMoreData);
    footer->resetNoMoreData();
    EXPECT_EQ(footer->state(), FooterState::Idle);

    // A tap on the idle footer loads too.
    s.finger.tap(ui::frame(footer).center());
    EXPECT_EQ(s.pages, 3);
}

TEST(RefreshHeader, TheAppHeaderSpinsItsPictureOnlyWhileRefreshing) {
    ListScreen s;
    ZVRefreshHeader *header = addRefreshHeader(s.scroll, &s.root, [&] { ++s.reloads; });
    ZVRefreshFooter *footer = addLoadMoreFooter(s.scroll, &s.root, [&] { ++s.pages; });
    EXPECT_TRUE(footer->isHidden());
    RXCustomRefreshView *spinner = header->pullRotationView();
    EXPECT_EQ(ui::frame(spinner).size(), QSizeF(24, 24));
    EXPECT_TRUE(spinner->isHidden());

    s.finger.press({180, 200});
    s.finger.moveBy({180, 200}, {0, 200}, 10);
    // Read while the finger is still down, so the angle comes from the pull and not from the
    // spinning that starts on release.
    EXPECT_NE(spinner->rotationImageView()->angle(), 0) << "the pull turns it";
    s.clock.advance(0.3);
    s.finger.release({180, 400});
    EXPECT_EQ(s.reloads, 1);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_TRUE(header->stateLabel()->isHidden());
    // The middle of the 375 by 54 header, in the header's own coordinates.
    EXPECT_EQ(ui::center(spinner), QPointF(187.5, 27));

    header->endRefreshing();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_FALSE(header->stateLabel()->isHidden());

    // The app's footer starts hidden, so it is shown before it is asked to load.
    footer->setHidden(false);
    footer->beginRefreshing();
    EXPECT_EQ(s.pages, 1);
    EXPECT_TRUE(footer->pullRotationView()->isSpinning());
    footer->endRefreshingWithNoMoreData();
    EXPECT_FALSE(footer->pullRotationView()->isSpinning());
    EXPECT_EQ(footer->stateLabel()->text(), QStringLiteral("没有更多了"));
}
