// The fresh deck screen on a stand-in presenter that records what it was asked, against the
// stand-in service.
#include "NetworkWait.h"
#include "tests/cards/RecordingPresenter.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ui/Finger.h"

#include "app/ui/ZVLoadStatusView.h"
#include "discovery/FreshLivingCardView.h"
#include "discovery/ZVFreshLivingViewController.h"
#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"

using namespace nettest;

namespace {

class FreshScreen : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        FreshLivingCardView::setPresenterForTesting(&presenter);
        screen = std::make_unique<ZVFreshLivingViewController>();
        ui::setFrame(screen->view(), QRectF(0, 0, 375, 667));
        screen->view()->show();
    }
    void TearDown() override {
        screen.reset();
        FreshLivingCardView::setPresenterForTesting(nullptr);
    }
    void waitForDeck() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return screen->topCard() != nullptr; }, 10000));
        clock.advance(1.0); // the opening animation
    }
    QString topRoom() const {
        auto *card = screen->topCard();
        return card && card->currentModel() ? card->currentModel()->jump_id() : QString();
    }

    ManualClock clock;
    RecordingPresenter presenter;
    std::unique_ptr<ZVFreshLivingViewController> screen;
};

} // namespace

TEST(FreshCards, CardPlaceByTheLongSide) {
    struct Case {
        QSizeF view;
        qreal longSide;
        bool phone;
        bool compact;
        QRectF frame;
    };
    const Case cases[] = {
        {{320, 480}, 480, true, true, {10, 84, 300, 332}},
        {{320, 568}, 568, true, false, {20, 94, 280, 400}},
        {{375, 667}, 667, true, false, {20, 104, 335, 460}},
        {{375, 600}, 667, true, false, {20, 104, 335, 460}},
        {{768, 1024}, 480, false, false, {20, 104, 728, 460}},
    };
    for (const Case &c : cases) {
        const auto p = FreshLivingCardView::placement(c.view, c.longSide, c.phone);
        EXPECT_EQ(p.compact, c.compact) << c.longSide;
        EXPECT_EQ(p.frame, c.frame) << c.longSide;
    }
}

TEST_F(FreshScreen, ShowingAsksOnceThenPlaysTheTopCardAndLeavingClosesIt) {
    screen->willShowSubController();
    screen->willShowSubController(); // while the first request runs: nothing more
    waitForDeck();
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 1);
    ASSERT_FALSE(presenter.calls.isEmpty());
    EXPECT_EQ(presenter.calls.first(), "show 10001 335x188");
    EXPECT_EQ(presenter.lastView, screen->topCard()->livingIcon());
    EXPECT_EQ(ui::frame(screen->topCard()), QRectF(20, 104, 335, 460));

    presenter.calls.clear();
    screen->willDisapearSubController();
    EXPECT_EQ(presenter.calls, QStringList{"destroy"});
    presenter.calls.clear();
    screen->willShowSubController();
    EXPECT_EQ(presenter.calls, QStringList{"show 10001 335x188"});
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 1) << "the list is kept";

    presenter.calls.clear();
    screen->topCard()->playBtn()->click();
    EXPECT_EQ(presenter.calls, QStringList{"full"});
}

TEST_F(FreshScreen, SwipesMoveOnDownSpringsBackAndTheDeckStartsOver) {
    screen->willShowSubController();
    waitForDeck();
    Finger finger(screen->view(), &clock);
    presenter.calls.clear();
    finger.drag({100, 300}, {5, 400}); // down: not allowed
    clock.advance(1.0);
    EXPECT_EQ(topRoom(), "10001");
    EXPECT_TRUE(presenter.calls.isEmpty());

    finger.drag({100, 300}, {-200, 0}); // left
    EXPECT_EQ(topRoom(), "10002");
    EXPECT_EQ(presenter.calls, QStringList{"show 10002 335x188"});
    clock.advance(1.0);

    // The rest of the deck goes automatically; 0.3 s after the last card it starts over.
    for (int i = 1; i < 15; ++i) {
        screen->container()->movePositionWithDirection(DCKDraggableDirectionUp, false);
        clock.advance(0.2);
    }
    EXPECT_EQ(screen->topCard(), nullptr);
    clock.advance(0.31);
    EXPECT_EQ(topRoom(), "10001");
    EXPECT_EQ(presenter.calls.last(), "show 10001 335x188");
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 1);
}

// A failed request leaves no deck: the page says so, asks again by itself, and at the next showing;
// the list's arrival ends the tries.
TEST_F(FreshScreen, AFailedRequestSaysSoAndIsAskedAgainByItselfAndAtTheNextShowing) {
    SandboxFaults::Fault f;
    f.path = "/api/fresh";
    f.kind = SandboxFaults::Kind::Status;
    f.status = 500;
    f.count = 2;
    server.http().faults().add(f);
    ZVLoadStatusView *overlay = KQLoadStatus::statusView(screen->view());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isHidden()) << "nothing over the page while it is first asked for";
    screen->willShowSubController();
    ASSERT_TRUE(server.requestLog().waitFor("/api/fresh", 1));
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(screen->topCard(), nullptr);
    EXPECT_EQ(overlay->status(), ZVLoadStatusFail);
    EXPECT_TRUE(overlay->isVisible());
    clock.advance(connection_rhythms::of(Connection::ScreenContent).spacing(1));
    ASSERT_TRUE(server.requestLog().waitFor("/api/fresh", 2));
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(overlay->status(), ZVLoadStatusFail);
    screen->willShowSubController();
    waitForDeck();
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 3);
    EXPECT_TRUE(overlay->isHidden());
    clock.advance(60);
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 3);

    // Gone before its reply: nothing runs.
    auto other = std::make_unique<ZVFreshLivingViewController>();
    other->view();
    other->willShowSubController();
    other.reset();
    ASSERT_TRUE(server.requestLog().waitFor("/api/fresh", 4));
    ASSERT_TRUE(zorvtest::repliesHandled());
}

// A room opened over the shown page (a launch address, a push) closes the card's room; the card
// plays again once the last room over the page has closed, and only while the page is in sight. A
// list that arrives after the page went plays nothing.
TEST_F(FreshScreen, TheTopCardPlaysAgainWhenTheRoomsOverThePageHaveClosed) {
    const auto settle = [] { QTest::qWait(20); };
    screen->willShowSubController();
    screen->willDisapearSubController();
    waitForDeck();
    settle();
    EXPECT_TRUE(presenter.calls.isEmpty()) << "the deck came after the page went";
    screen->willShowSubController();
    EXPECT_EQ(presenter.calls, QStringList{"show 10001 335x188"});

    presenter.calls.clear();
    presenter.openOver();
    settle();
    presenter.openOver(); // and another in its place
    settle();
    EXPECT_TRUE(presenter.calls.isEmpty()) << "the card waits under the rooms";
    presenter.close();
    settle();
    EXPECT_EQ(presenter.calls, QStringList{"show 10001 335x188"});

    presenter.calls.clear();
    screen->willDisapearSubController();
    presenter.openOver();
    settle();
    presenter.close();
    settle();
    EXPECT_EQ(presenter.calls, QStringList{"destroy"}) << "nothing plays on a page out of sight";
}
