#include "player/RoomPlayback.h"
#include "app/net/ZVError.h"
#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using E = RoomPlayback::Event;
using A = RoomPlayback::Action;
using F = RoomPlayback::Facts;
constexpr int kSame = RoomPlayback::kUnchanged;

// Facts of a playing stream whose network the probe has reported.
F playing() {
    F f;
    f.state = RoomPlayback::StatePlaying;
    f.networkKnown = true;
    return f;
}

template <typename Change> F with(Change change, F f = playing()) {
    change(f);
    return f;
}

// The driver as the player view is, minus the window: what it was asked, in order.
class RecordingDriver final : public RoomPlaybackDriver {
public:
    void playStream() override { calls.push_back("play"); }
    void pauseStream() override { calls.push_back("pause"); }
    void reloadStream() override { calls.push_back("reload"); }
    void fetchAddress() override {
        ++fetches;
        calls.push_back("fetch");
    }
    void show(int state) override { shown.push_back(state); }
    void showNameNotResolved() override { calls.push_back("dns"); }
    void dropAddress(const ZVError &error) override { dropped.push_back(error.code); }

    int fetches = 0;
    std::vector<const char *> calls;
    std::vector<int> shown;
    std::vector<qint64> dropped;
};

} // namespace

// Every way the stream can go, as a row: the situation, the event, the state it leaves and what
// is done next.
TEST(RoomPlayback, EveryEventInItsSituationFollowsTheTable) {
    struct Row {
        const char *what;
        F facts;
        E event;
        int state;
        A action;
    };
    const F lost = with([](F &f) {
        f.state = RoomPlayback::StateNetworkFailed;
        f.gettingBack = true;
        f.runStarted = true;
    });
    const std::vector<Row> rows{
        {"an address plays", F{}, E::Configured, 2, A::Play},
        {"the cellular prompt holds it", playing(), E::HeldForCellular, 7, A::Pause},
        {"the prompt accepted", with([](F &f) { f.state = 7; }), E::CellularAccepted, 2, A::ReloadAndPlay},
        {"prepared", with([](F &f) { f.state = 2; }), E::Prepared, 4, A::Play},
        {"prepared, paused by the user", with([](F &f) { f.pausedByUser = true; }), E::Prepared, 7, A::Pause},
        {"prepared while a lost stream comes back: not back before its pictures", lost, E::Prepared, kSame,
         A::Play},
        {"the library stopped", playing(), E::PlaybackStopped, 5, A::None},
        {"the library plays", with([](F &f) { f.state = 3; }), E::PlaybackPlaying, 4, A::None},
        {"the library plays while a lost stream comes back", lost, E::PlaybackPlaying, kSame, A::None},
        {"stalled", playing(), E::Stalled, 3, A::None},
        {"playable, never emptied", with([](F &f) { f.state = 3; }), E::Playable, kSame, A::None},
        {"playable after an empty buffer", with([](F &f) {
             f.state = 3;
             f.bufferEmptiedBefore = true;
         }),
         E::Playable, 4, A::None},
        {"the lost stream's pictures came again", lost, E::Playable, 4, A::Settle},
        {"the lost stream's pictures came again while paused by the user",
         with([](F &f) { f.pausedByUser = true; }, lost), E::Playable, kSame, A::Settle},
        {"a recording ended", with([](F &f) { f.live = false; }), E::Ended, 5, A::EndRun},
        {"a live stream stopped coming", playing(), E::Ended, 1, A::FetchNow},
        {"a live stream that keeps ending", with([](F &f) { f.runStarted = true; }), E::Ended, 1,
         A::FetchLater},
        {"the user exited", playing(), E::UserExited, 5, A::None},
        {"a name not resolved", playing(), E::NameNotResolved, kSame, A::ShowNameNotResolved},
        {"lost, the first time since it held", playing(), E::ConnectionFailed, 1, A::FetchNow},
        {"lost before any network status", with([](F &f) { f.networkKnown = false; }), E::ConnectionFailed, 1,
         A::FetchLater},
        {"lost again before it held", with([](F &f) { f.runStarted = true; }), E::ConnectionFailed, 1,
         A::FetchLater},
        {"lost while a fetch is in flight", with([](F &f) { f.fetching = true; }), E::ConnectionFailed, 1,
         A::None},
        {"lost while a fetch waits its turn", with([](F &f) { f.retryPending = true; }), E::ConnectionFailed,
         1, A::None},
        {"data that cannot be played", playing(), E::OtherError, 0, A::EndRun},
        {"an address came back for the lost stream", lost, E::AddressFetched, 3, A::Reload},
        {"an address came back for a retry", with([](F &f) { f.state = 0; }), E::AddressFetched, 2,
         A::Reload},
        {"the service out of reach", lost, E::FetchOutOfReach, 1, A::FetchLater},
        {"the service refused", lost, E::FetchRefused, kSame, A::DropAddress},
        {"the room's information out of reach", F{}, E::RoomOutOfReach, 1, A::WaitForRoom},
        {"a tap while the room waits", with([](F &f) {
             f.state = 1;
             f.waitingForRoom = true;
         }),
         E::Tap, kSame, A::AskRoom},
        {"a tap on a failed stream", with([](F &f) { f.state = 0; }), E::Tap, kSame, A::FetchAfresh},
        {"a tap on a lost stream", with([](F &f) { f.retryPending = true; }, lost), E::Tap, kSame,
         A::FetchNow},
        {"a tap while a fetch is in flight", with([](F &f) { f.fetching = true; }, lost), E::Tap, kSame,
         A::None},
        {"a tap while playing", playing(), E::Tap, kSame, A::None},
        {"the network back while a fetch waits", with([](F &f) { f.retryPending = true; }, lost),
         E::NetworkBack, kSame, A::FetchNow},
        {"the network back, nothing waits", playing(), E::NetworkBack, kSame, A::None},
        {"the user pauses", playing(), E::UserPaused, 7, A::Pause},
        {"the user pauses while buffering", with([](F &f) { f.state = 3; }), E::UserPaused, kSame, A::Pause},
        {"the user plays", with([](F &f) { f.state = 7; }), E::UserPlayed, 4, A::Play},
        {"the broadcast ended", lost, E::LivingEnded, 6, A::EndRun},
        {"reset", lost, E::Reset, 5, A::EndRun},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const RoomPlayback::Rule r = RoomPlayback::rule(row.facts, row.event);
        EXPECT_EQ(r.state, row.state);
        EXPECT_EQ(int(r.action), int(row.action));
    }
}

TEST(RoomPlayback, OnlyPlayingAndStoppedChangeTheLayer) {
    for (int state = 0; state <= 7; ++state) {
        const RoomPlayback::Layer expected = state == 4   ? RoomPlayback::Layer::Black
                                             : state == 5 ? RoomPlayback::Layer::Loading
                                                          : RoomPlayback::Layer::Unchanged;
        EXPECT_EQ(RoomPlayback::layerFor(state), expected) << state;
    }
}

// A live source that plays a moment and ends, over and over: its fetches are spaced by the
// stream's rhythm (not one per end), and a stream that then holds starts the next run at once.
TEST(RoomPlayback, AStreamThatKeepsEndingIsSpacedAndOneThatHeldStartsOver) {
    ManualClock clock;
    RecordingDriver driver;
    RoomPlayback playback(&driver);
    playback.setNetworkStatus(1);
    playback.handle(E::Configured);
    playback.handle(E::Prepared);
    ASSERT_EQ(playback.state(), 4);

    double t = 0;
    auto advance = [&](double s) {
        clock.advance(s);
        t += s;
    };
    // Each fetch answers at once with the address, which plays for 2 s and ends again.
    while (t < 60) {
        playback.handle(E::Ended);
        while (!playback.isFetching())
            advance(0.5);
        playback.handle(E::AddressFetched);
        EXPECT_EQ(playback.state(), 3);
        playback.handle(E::Prepared);
        playback.handle(E::Playable);
        EXPECT_EQ(playback.state(), 4);
        advance(2);
    }
    EXPECT_LE(driver.fetches, 10) << "fetched " << driver.fetches << " times in a minute";
    EXPECT_GE(driver.fetches, 5) << "it still comes back";

    // Now it holds: 15 s later a loss is a new outage, fetched at once.
    advance(15);
    const int before = driver.fetches;
    playback.handle(E::ConnectionFailed);
    EXPECT_TRUE(playback.isFetching());
    EXPECT_EQ(driver.fetches, before + 1);
}

// What the service says ends the run; the room's own wait is the tap's; a reset forgets all.
TEST(RoomPlayback, TheServicesWordTheRoomsWaitAndAResetEndTheRun) {
    ManualClock clock;
    RecordingDriver driver;
    RoomPlayback playback(&driver);
    playback.setNetworkStatus(1);
    playback.handle(E::Configured);
    playback.handle(E::ConnectionFailed);
    ASSERT_TRUE(playback.isFetching());
    playback.handle(E::FetchOutOfReach);
    EXPECT_TRUE(playback.isRetryPending());
    clock.advance(1);
    ASSERT_TRUE(playback.isFetching());
    playback.fetchRefused(ZVError{QStringLiteral("stream"), 121001, {}});
    EXPECT_EQ(driver.dropped, std::vector<qint64>{121001});
    EXPECT_FALSE(playback.isRetryPending());
    const int fetches = driver.fetches;
    clock.advance(60);
    EXPECT_EQ(driver.fetches, fetches);

    int asked = 0;
    playback.waitForRoom([&] { ++asked; });
    EXPECT_EQ(playback.state(), 1);
    playback.handle(E::Tap);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(driver.fetches, fetches) << "the room, not the stream, is what a tap hurries";

    playback.handle(E::Reset);
    EXPECT_EQ(playback.state(), 5);
    EXPECT_FALSE(playback.isWaitingForRoom());
    EXPECT_EQ(playback.rhythm().attempts(), 0);
}
