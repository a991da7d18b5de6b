/*
 * Checks how a room's stream plays, fails and comes back, first as a pure table and then as a
 * running object. RoomPlayback::step turns facts, an event and what was said with it into new
 * facts and one action, so the table tests need neither player nor clock. One of them walks the
 * situations reachable from a reset and looks for dead ends. The last tests feed events to a
 * RoomPlayback, whose requests a recording driver counts while a manual clock makes delayed
 * fetches fall due. Smaller tables cover the status box, the layer and the kinds of service
 * answers.
 */
#include "player/RoomPlayback.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVError.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVServiceAnswer.h"
#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using E = RoomPlayback::Event;
using A = RoomPlayback::Action;
using W = RoomPlayback::Words;
using F = RoomPlayback::Facts;
using Said = RoomPlayback::Said;
// Stands in a row's state column for "the state stays as the facts had it". It lies outside the
// real states, which run from 0 to 7.
constexpr int kSame = -1;

// Facts of a playing stream whose network the probe has reported.
F playing() {
    F f;
    f.state = RoomPlayback::StatePlaying;
    f.networkKnown = true;
    f.hasAddress = true;
    f.streamActive = true;
    return f;
}

// The facts are taken by value, so a change touches only the copy. Situations can therefore be
// stacked: with(change, lost) adds one fact to the lost stream and leaves lost itself alone for
// the rows that follow.
template <typename Change> F with(Change change, F f = playing()) {
    change(f);
    return f;
}

// The driver as the player view is, minus the window: what it was asked, in order.
class RecordingDriver final : public RoomPlaybackDriver {
public:
    // The driver only writes down what it was asked and never answers. A test has to hand in each
    // answer itself, for instance AddressFetched after a fetch.
    void playStream() override { calls.push_back("play"); }
    void pauseStream() override { calls.push_back("pause"); }
    void reloadStream() override { calls.push_back("reload"); }
    void fetchAddress() override {
        ++fetches;
        calls.push_back("fetch");
    }
    void prepareRoom() override {
        // Preparing the room counts as a fetch too, so the limits on fetches below cover both ways
        // of asking for an address.
        ++fetches;
        calls.push_back("prepare");
    }
    void playFetchedAddress() override { calls.push_back("new address"); }
    void show(const RoomPlayback::Look &look) override { shown.push_back(look); }
    void dropAddress() override { ++dropped; }
    void askRoom() override { ++roomAsked; }

    int fetches = 0;
    int dropped = 0;
    int roomAsked = 0;
    // Only string literals are stored here, so the bare pointers stay valid.
    std::vector<const char *> calls;
    std::vector<RoomPlayback::Look> shown;
};

std::string describe(const F &f) {
    std::string s = "state " + std::to_string(f.state) + " words " + std::to_string(int(f.words));
    const std::pair<const char *, bool> flags[] = {
        {"paused", f.pausedByUser},           {"gettingBack", f.gettingBack}, {"fetching", f.fetching},
        {"retryPending", f.retryPending},     {"runStarted", f.runStarted},   {"network", f.networkKnown},
        {"waitingForRoom", f.waitingForRoom}, {"address", f.hasAddress},      {"stream", f.streamActive},
        {"serviceReached", f.serviceReached}};
    for (const auto &[name, on] : flags)
        if (on)
            s += std::string(" ") + name;
    return s;
}

} // namespace

// Ways the stream can go, as rows: the situation, the event, the state it leaves and what is
// done next.
TEST(RoomPlayback, EveryEventInItsSituationFollowsTheTable) {
    struct Row {
        const char *what;
        F facts;
        E event;
        Said said;
        int state;
        A action;
    };
    // A stream that was playing, broke off and is on its way back: the run of attempts has begun,
    // but no fetch is out and no retry is waiting. Rows that need one of these add it on top.
    const F lost = with([](F &f) {
        f.state = RoomPlayback::StateNetworkFailed;
        f.gettingBack = true;
        f.runStarted = true;
        f.streamActive = false;
    });
    const F waiting = with([](F &f) {
        f.state = RoomPlayback::StateNetworkFailed;
        f.waitingForRoom = true;
        f.hasAddress = false;
        f.streamActive = false;
    });
    const F ended = with([](F &f) {
        f.state = RoomPlayback::StateLivingEnded;
        f.words = W::Final;
    });
    // The states are plain numbers here: 0 the stream failed, 1 the network failed, 2 loading, 3
    // buffering, 4 playing, 5 stopped, 6 the broadcast ended, 7 paused. For a lost connection the
    // run decides the timing. The first loss fetches at once, a further one before the stream held
    // waits for its spacing, and a loss while a fetch is out asks for nothing more.
    const std::vector<Row> rows{
        {"an address plays", with([](F &f) { f.state = 2; }), E::Configured, {}, 2, A::Play},
        {"a player not in use is not heard", F{}, E::ConnectionFailed, {}, kSame, A::None},
        {"the cellular prompt holds it", playing(), E::HeldForCellular, {}, 7, A::Pause},
        {"the prompt accepted",
         with([](F &f) { f.state = 7; }),
         E::CellularAccepted,
         {},
         2,
         A::ReloadAndPlay},
        {"prepared", with([](F &f) { f.state = 2; }), E::Prepared, {}, 4, A::Play},
        {"prepared, paused by the user",
         with([](F &f) { f.pausedByUser = true; }),
         E::Prepared,
         {},
         7,
         A::Pause},
        {"prepared while a lost stream comes back: not back before its pictures",
         lost,
         E::Prepared,
         {},
         kSame,
         A::Play},
        {"the library stopped", playing(), E::PlaybackStopped, {}, 5, A::None},
        {"the library stopped while a lost stream comes back", lost, E::PlaybackStopped, {}, kSame, A::None},
        {"the library plays", with([](F &f) { f.state = 3; }), E::PlaybackPlaying, {}, 4, A::None},
        {"stalled", playing(), E::Stalled, {}, 3, A::None},
        {"playable, never emptied", with([](F &f) { f.state = 3; }), E::Playable, {}, kSame, A::None},
        {"playable after an empty buffer",
         with([](F &f) { f.state = 3; }),
         E::Playable,
         {.bufferEmptiedBefore = true},
         4,
         A::None},
        {"the lost stream's pictures came again", lost, E::Playable, {}, 4, A::Settle},
        {"a recording ended", playing(), E::Ended, {.live = false}, 5, A::EndRun},
        {"a live stream stopped coming: it failed, the network did not",
         playing(),
         E::Ended,
         {},
         0,
         A::FetchNow},
        {"a live stream that keeps ending",
         with([](F &f) { f.runStarted = true; }),
         E::Ended,
         {},
         0,
         A::FetchLater},
        {"a name not resolved is a lost stream with its words",
         playing(),
         E::NameNotResolved,
         {},
         1,
         A::FetchNow},
        {"lost, the first time since it held", playing(), E::ConnectionFailed, {}, 1, A::FetchNow},
        {"lost before any network status",
         with([](F &f) { f.networkKnown = false; }),
         E::ConnectionFailed,
         {},
         1,
         A::FetchLater},
        {"lost again before it held",
         with([](F &f) { f.runStarted = true; }),
         E::ConnectionFailed,
         {},
         1,
         A::FetchLater},
        {"lost while a fetch is in flight",
         with([](F &f) { f.fetching = true; }),
         E::ConnectionFailed,
         {},
         1,
         A::None},
        {"lost again though the service answered: the stream, not the network, failed",
         with([](F &f) {
             // The row above differs by serviceReached alone and ends in state 1. Once the service
             // has answered, the network evidently works, so the same loss is put down to the
             // stream and ends in state 0.
             f.runStarted = true;
             f.serviceReached = true;
         }),
         E::ConnectionFailed,
         {},
         0,
         A::FetchLater},
        {"lost again with no network",
         with([](F &f) {
             // With no known network, the service's earlier answer no longer proves anything, and
             // the loss counts as the network's again.
             f.runStarted = true;
             f.serviceReached = true;
             f.networkKnown = false;
         }),
         E::ConnectionFailed,
         {},
         1,
         A::FetchLater},
        {"a silent stream: the link is up, the stream failed",
         playing(),
         E::StreamSilent,
         {},
         0,
         A::FetchNow},
        {"a loop of redirects again before it held",
         with([](F &f) { f.runStarted = true; }),
         E::RedirectLoop,
         {},
         0,
         A::FetchLater},
        {"data that cannot be played is tried again at its spacing",
         playing(),
         E::OtherError,
         {},
         0,
         A::FetchLater},
        {"an address came back for the lost stream",
         with([](F &f) { f.fetching = true; }, lost),
         E::AddressFetched,
         {},
         3,
         A::Reload},
        {"an address came back for a failed stream",
         with([](F &f) { f.state = 0; }),
         E::AddressFetched,
         {},
         2,
         A::Reload},
        {"the room's first address",
         with([](F &f) { f.hasAddress = false; }),
         E::AddressFetched,
         {},
         kSame,
         A::PlayFetchedAddress},
        {"not now: out of reach", lost, E::FetchOutOfReach, {}, 1, A::FetchLater},
        {"not now: refused", lost, E::FetchRefused, {.words = "服务繁忙"}, 0, A::FetchLater},
        {"not now: nothing to play", lost, E::FetchUnusable, {}, 0, A::FetchLater},
        {"final: the broadcast ended", lost, E::FetchEnded, {}, 6, A::DropAddress},
        {"final: the room is closed", lost, E::FetchLeave, {}, kSame, A::DropAddress},
        {"a late answer after the last word", ended, E::AddressFetched, {}, kSame, A::None},
        {"the run's next attempt",
         with([](F &f) { f.retryPending = true; }, lost),
         E::RetryDue,
         {},
         kSame,
         A::Fetch},
        {"the room's record came", waiting, E::RoomHandedOver, {}, 2, A::PrepareRoom},
        {"the room's information asked for", F{}, E::RoomOpening, {}, 2, A::EndRun},
        {"the room's information out of reach", F{}, E::RoomOutOfReach, {}, 1, A::EndRun},
        {"the room's information refused", F{}, E::RoomRefused, {}, 0, A::EndRun},
        {"a tap while the room waits", waiting, E::Tap, {}, kSame, A::AskRoom},
        {"a tap on a failed stream", with([](F &f) { f.state = 0; }), E::Tap, {}, kSame, A::FetchNow},
        {"a tap on the service's words",
         with([](F &f) {
             // The retry already waiting must not swallow the tap: the action is FetchNow, not a
             // further wait.
             f.state = 0;
             f.words = W::Service;
             f.retryPending = true;
         }),
         E::Tap,
         {},
         kSame,
         A::FetchNow},
        {"a tap on a lost stream",
         with([](F &f) { f.retryPending = true; }, lost),
         E::Tap,
         {},
         kSame,
         A::FetchNow},
        {"a tap while a fetch is in flight asks again",
         with([](F &f) { f.fetching = true; }, lost),
         E::Tap,
         {},
         kSame,
         A::FetchNow},
        {"a tap on the service's last word",
         with([](F &f) { f.words = W::Final; }, lost),
         E::Tap,
         {},
         kSame,
         A::None},
        {"a tap while playing", playing(), E::Tap, {}, kSame, A::None},
        {"the network back while a fetch waits",
         with([](F &f) { f.retryPending = true; }, lost),
         E::NetworkBack,
         {},
         kSame,
         A::FetchNow},
        {"the user pauses", playing(), E::UserPaused, {}, 7, A::Pause},
        {"the user plays", with([](F &f) { f.state = 7; }), E::UserPlayed, {}, 4, A::Play},
        {"a caller's failure keeps its way back", playing(), E::SetState, {.state = 0}, 0, A::FetchLater},
        {"a caller's loading without a stream loads one",
         with([](F &f) { f.streamActive = false; }),
         E::SetState,
         {.state = 2},
         2,
         A::FetchLater},
        {"a caller's playing without a stream loads one",
         with([](F &f) { f.streamActive = false; }),
         E::SetState,
         {.state = 4},
         2,
         A::FetchLater},
        {"a caller's stop ends the run", lost, E::SetState, {.state = 5}, 5, A::EndRun},
        {"the broadcast's end shown", lost, E::LivingEnded, {}, 6, A::EndRun},
        {"another error shown keeps its way back", playing(), E::ErrorShown, {}, 0, A::FetchLater},
        {"a new address", lost, E::NewAddress, {}, 2, A::EndRun},
        {"the address dropped while loading",
         with([](F &f) { f.state = 2; }),
         E::NoAddress,
         {},
         kSame,
         A::FetchLater},
        {"reset", lost, E::Reset, {}, 5, A::EndRun},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const RoomPlayback::Step s = RoomPlayback::step(row.facts, row.event, row.said);
        // step() keeps nothing between calls, so each row starts from its own facts, and kSame is
        // resolved against those.
        EXPECT_EQ(s.next.state, row.state == kSame ? row.facts.state : row.state);
        EXPECT_EQ(int(s.action), int(row.action));
    }
}

// What the status box shows for each situation comes from the table: the tap is allowed exactly
// where it shows a failure, and the words say what is known.
TEST(RoomPlayback, TheLookOfEachStateAndWords) {
    struct Row {
        int state;
        W words;
        const char *text;
        RoomPlayback::Look::Icon icon;
        const char *small;
        const char *large;
        bool tappable;
    };
    using I = RoomPlayback::Look::Icon;
    // Own words come from the state, service words replace them beside the same icon, and final
    // words take away icon and tap and move to the large line. That is why state 1 is tappable
    // with its own words and not with final ones.
    for (const Row &row : {
             Row{0, W::Own, "", I::Refresh, "视频获取失败", "", true},
             Row{0, W::Service, "服务繁忙", I::Refresh, "服务繁忙", "", true},
             Row{1, W::Own, "", I::Refresh, "网络异常", "", true},
             Row{1, W::NameNotResolved, "", I::Refresh, "DNS解析失败", "", true},
             Row{2, W::Own, "", I::Loading, "视频加载中...", "", false},
             Row{3, W::Own, "", I::Loading, "视频缓冲中...", "", false},
             Row{6, W::Own, "", I::None, "", "直播已结束", false},
             Row{6, W::Final, "主播已下播", I::None, "", "主播已下播", false},
             Row{1, W::Final, "房间已关闭", I::None, "", "房间已关闭", false},
         }) {
        SCOPED_TRACE(std::to_string(row.state) + " " + row.small + row.large);
        const RoomPlayback::Look look =
            RoomPlayback::lookFor(row.state, row.words, QString::fromUtf8(row.text));
        EXPECT_TRUE(look.shown);
        EXPECT_EQ(look.icon, row.icon);
        EXPECT_EQ(look.words, QString::fromUtf8(row.small));
        EXPECT_EQ(look.largeWords, QString::fromUtf8(row.large));
        EXPECT_EQ(look.tappable, row.tappable);
        EXPECT_EQ(look.turning, row.icon == I::Loading);
    }
    // Playing, stopped and paused show no box at all, so there is nothing to tap in them.
    for (int state : {4, 5, 7})
        EXPECT_FALSE(RoomPlayback::lookFor(state, W::Own).shown) << state;
}

// Every answer of the service to the stream's address or the room's information is one kind, and
// the words it is told in say what is known.
TEST(ServiceAnswer, EachAnswerIsOneKindWithItsWords) {
    using K = ServiceAnswer;
    const QString api = ZVAPIResult::kErrorDomain;
    const QString transport = ZVHTTPAPIManager::kTransportErrorDomain;
    // The description is added only when a text is given. The transport rows leave it out, so the
    // words expected of them must come from the error's domain and code.
    auto error = [](const QString &domain, qint64 code, const QString &text = {}) {
        ZVError e{domain, code, {}};
        if (!text.isEmpty())
            e.userInfo.insert(ZVError::kLocalizedDescriptionKey, text);
        return e;
    };
    // Domain and code together choose the kind. A gateway's bad status counts as out of reach like
    // a refused connection or a timeout, whereas an answer that arrived but could not be decoded
    // is unusable. Where the error carries a text, that text is what the user is told.
    const struct {
        const char *what;
        ZVError error;
        K kind;
        const char *words;
    } rows[] = {
        {"the broadcast ended", error(QStringLiteral("live_stream"), 121000, QStringLiteral("主播已下播")),
         K::Ended, "主播已下播"},
        {"the room is closed", error(api, 121001, QStringLiteral("房间已关闭")), K::LeaveRoom, "房间已关闭"},
        {"no such room", error(api, 121002, QStringLiteral("房间不存在")), K::LeaveRoom, "房间不存在"},
        {"busy", error(api, 100500, QStringLiteral("服务繁忙")), K::Refused, "服务繁忙"},
        {"refused", error(transport, ZVHTTPAPIManager::TransportErrorCannotConnect), K::OutOfReach,
         "网络异常，请稍后重试"},
        {"silent", error(transport, ZVHTTPAPIManager::TransportErrorTimedOut), K::OutOfReach,
         "网络异常，请稍后重试"},
        {"a gateway's status", error(transport, ZVHTTPAPIManager::TransportErrorBadStatus), K::OutOfReach,
         "网络异常，请稍后重试"},
        {"garbage", error(transport, ZVHTTPAPIManager::TransportErrorCannotDecode), K::Unusable,
         "服务异常，请稍后重试"},
        {"no playable address", error(QStringLiteral("live_stream"), -1, QStringLiteral("视频获取失败")),
         K::Unusable, "视频获取失败"},
        {"no room in the answer", error(QStringLiteral("localerror"), -1, QStringLiteral("房间信息不存在")),
         K::Unusable, "房间信息不存在"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(service_answer::of(row.error), row.kind);
        EXPECT_EQ(service_answer::wordsFor(row.error), QString::fromUtf8(row.words));
        // Compares two truth values, so it also fails when a kind that should be tried again is
        // called final.
        EXPECT_EQ(service_answer::isFinal(row.kind), row.kind == K::Ended || row.kind == K::LeaveRoom);
    }
}

TEST(RoomPlayback, OnlyPlayingAndStoppedChangeTheLayer) {
    for (int state = 0; state <= 7; ++state) {
        // In the other six states the layer is left alone, so buffering or a failure in the middle
        // of playing does not switch it.
        const RoomPlayback::Layer expected = state == 4   ? RoomPlayback::Layer::Black
                                             : state == 5 ? RoomPlayback::Layer::Loading
                                                          : RoomPlayback::Layer::Unchanged;
        EXPECT_EQ(RoomPlayback::layerFor(state), expected) << state;
    }
}

// The table from its start (a player that has played nothing), every event in every situation it
// can reach. For each situation that is not final: (a) with the service answering well and the
// stream delivering, what follows by itself (a fetch's answer, the run's next attempt, the room's
// information, the library's pictures; the user's own play when the user paused) leads to
// playing without a tap; (b) where the status shows a failure the tap is allowed, and it leads to
// an attempt at once, also while one is out.
TEST(RoomPlayback, EverySituationThatIsNotFinalLeadsBackToPlaying) {
    std::vector<std::pair<E, Said>> events;
    // Walks the enumeration by number, which relies on Configured being its first event, Reset its
    // last and the values between them having no gaps. An event added after Reset would not be
    // explored.
    for (int e = int(E::Configured); e <= int(E::Reset); ++e) {
        const E event = E(e);
        // Events whose outcome depends on what is said with them are entered once for each
        // variant. The table shows why: Ended leads to a new fetch for a live stream and to a stop
        // for a recording.
        if (event == E::Ended) {
            events.push_back({event, {.live = true}});
            events.push_back({event, {.live = false}});
        } else if (event == E::Playable) {
            events.push_back({event, {.bufferEmptiedBefore = false}});
            events.push_back({event, {.bufferEmptiedBefore = true}});
        } else if (event == E::SetState) {
            // Goes one past the last real state, so a caller's number outside the range is
            // explored as well.
            for (int state = 0; state <= 8; ++state)
                events.push_back({event, {.state = state}});
        } else {
            events.push_back({event, {.words = QStringLiteral("服务繁忙")}});
        }
    }

    // An event, with what the player view does at once for its action: a fetched address that
    // plays as a new one (a player made and configured), a final word's address dropped.
    auto apply = [](const F &f, E event, const Said &said) {
        const RoomPlayback::Step s = RoomPlayback::step(f, event, said);
        // A fetched address that plays as a new one takes three steps in all: the fetch's answer,
        // NewAddress and Configured. Without the last two the walk would hold situations in which
        // the player view never rests.
        if (s.action == A::PlayFetchedAddress)
            return RoomPlayback::step(RoomPlayback::step(s.next, E::NewAddress).next, E::Configured);
        if (s.action == A::DropAddress)
            return RoomPlayback::step(s.next, E::NoAddress);
        return s;
    };

    // The good world: what answers each situation by itself.
    auto leadsToPlaying = [&apply](F f, std::string &trail) {
        std::deque<std::pair<E, Said>> follows;
        // The bound ends a chain of events that goes round in circles. Such a situation is
        // reported as having no end instead of hanging the test.
        for (int i = 0; i < 40; ++i) {
            if (f.state == RoomPlayback::StatePlaying)
                return true;
            // The caller passes only situations that are not final, so this catches one that turns
            // final by itself on the way.
            if (RoomPlayback::isFinal(f)) {
                trail += " -> final";
                return false;
            }
            std::pair<E, Said> next;
            // The order of the branches is a priority. What is already queued comes first, then
            // the answer to a fetch that is out, then a waiting retry, then the room. The player's
            // own events are supplied only when none of these is pending.
            if (!follows.empty()) {
                next = follows.front();
                follows.pop_front();
            } else if (f.fetching) {
                next = {E::AddressFetched, {}};
            } else if (f.retryPending) {
                next = {E::RetryDue, {}};
            } else if (f.waitingForRoom) {
                next = {E::RoomHandedOver, {}};
            } else if (f.streamActive && f.hasAddress) {
                // Two events are needed because Prepared alone leaves a lost stream in its failed
                // state. Only Playable, when its pictures come, brings it back to 4.
                follows.push_back({E::Playable, {.bufferEmptiedBefore = true}});
                next = {E::Prepared, {}};
            } else if (f.pausedByUser || f.state == RoomPlayback::StatePausedByUser) {
                next = {E::UserPlayed, {}};
            } else {
                trail += " -> nothing follows";
                return false;
            }
            trail += " -> " + std::to_string(int(next.first));
            f = apply(f, next.first, next.second).next;
        }
        trail += " -> no end";
        return false;
    };

    // Packs the facts into one number that identifies a situation: the state times 8 plus the
    // words, then ten flags as one bit each. State 1 with words 0 and no flag set gives 8 * 1024 =
    // 8192. The words must stay below 8 to keep clear of the state. A new fact that step() reads
    // has to be added here, or different situations would be taken for the same one and left
    // unexplored.
    auto key = [](const F &f) {
        const bool bits[] = {f.pausedByUser, f.gettingBack,   f.fetching,       f.retryPending,
                             f.runStarted,   f.networkKnown,  f.waitingForRoom, f.hasAddress,
                             f.streamActive, f.serviceReached};
        unsigned k = unsigned(f.state) * 8 + unsigned(f.words);
        for (bool b : bits)
            k = k * 2 + (b ? 1 : 0);
        return k;
    };

    std::map<unsigned, std::pair<unsigned, int>> seen; // situation -> (the one before, the event)
    std::deque<F> frontier;
    const F start = RoomPlayback::step(F{}, E::Reset).next;
    frontier.push_back(start);
    // The start is its own predecessor with event -1, which is where path() stops walking back.
    seen[key(start)] = {key(start), -1};
    // How the explorer reached a situation: the events from the start.
    auto path = [&](const F &f) {
        std::string events;
        // Follows the predecessors back to the start and puts each event in front, so the text
        // reads in the order things happened. Only event numbers are kept, so the variants of
        // Ended, Playable and SetState look alike in it.
        for (unsigned k = key(f); seen[k].second >= 0; k = seen[k].first)
            events = std::to_string(seen[k].second) + " " + events;
        return " (reached by " + events + ")";
    };
    int notFinal = 0;
    int failures = 0;
    // A breadth-first walk: situations are taken in the order they were found, so the path
    // reported for one is among its shortest. It ends when nothing new turns up, or after ten
    // failures to keep the output readable.
    while (!frontier.empty() && failures < 10) {
        const F f = frontier.front();
        frontier.pop_front();
        if (!RoomPlayback::isFinal(f)) {
            ++notFinal;
            std::string trail;
            if (!leadsToPlaying(f, trail)) {
                ADD_FAILURE() << "(a) stranded: " << describe(f) << trail << path(f);
                ++failures;
            }
            const RoomPlayback::Look look = RoomPlayback::lookFor(f);
            if (look.icon == RoomPlayback::Look::Icon::Refresh && !look.tappable) {
                ADD_FAILURE() << "(b) a failure without its tap: " << describe(f) << path(f);
                ++failures;
            }
            if (look.tappable) {
                const RoomPlayback::Step tap = RoomPlayback::step(f, E::Tap);
                // A delayed fetch does not count as an attempt, since a tap has to act at once.
                // While the room's information is awaited, asking for the room is the attempt.
                const bool attempt = tap.action == A::FetchNow || tap.action == A::AskRoom;
                if (!attempt) {
                    ADD_FAILURE() << "(b) a tap that leads nowhere: " << describe(f) << path(f);
                    ++failures;
                }
            }
        }
        // Final situations are expanded too, although they are not checked above. Events such as
        // RoomOpening lead out of them, and what follows must be explored as well.
        for (const auto &[event, said] : events) {
            const F next = apply(f, event, said).next;
            // emplace() inserts only a key not seen before and reports whether it did. Each
            // situation therefore enters the queue once, which is what makes the walk end.
            if (seen.emplace(key(next), std::pair{key(f), int(event)}).second)
                frontier.push_back(next);
        }
    }
    std::printf("explored %zu situations of the playback's table (%d not final), %zu events each\n",
                seen.size(), notFinal, events.size());
    // Guards against a walk that checked nothing and would pass for that reason.
    EXPECT_GT(notFinal, 0);
}

// A live source that plays a moment and ends, over and over: its fetches are spaced by the
// stream's rhythm (not one per end), and a stream that then holds starts the next run at once.
TEST(RoomPlayback, AStreamThatKeepsEndingIsSpacedAndOneThatHeldStartsOver) {
    // Declared before the playback and so destroyed after it. The driver must outlive the playback
    // as well, because the playback is handed its address.
    ManualClock clock;
    RecordingDriver driver;
    RoomPlayback playback(&driver);
    playback.setNetworkStatus(1);
    playback.handle(E::NewAddress);
    playback.handle(E::Configured);
    playback.handle(E::Prepared);
    ASSERT_EQ(playback.state(), 4);

    double t = 0;
    // Moves the clock and the test's own count of seconds together, so that the loop below can
    // measure its minute.
    auto advance = [&](double s) {
        clock.advance(s);
        t += s;
    };
    // Each fetch answers at once with the address, which plays for 2 s and ends again.
    while (t < 60) {
        playback.handle(E::Ended);
        EXPECT_EQ(playback.state(), 0) << "the stream failed; the network did not";
        // The first end is fetched for at once and skips this loop. Later ones wait here in
        // half-second steps until the spacing has passed and the playback starts the fetch by
        // itself.
        while (!playback.isFetching())
            advance(0.5);
        playback.handle(E::AddressFetched);
        // Buffering and not loading: the stream had been playing, so the address belongs to one
        // that is coming back. Prepared leaves this state alone and Playable ends it.
        EXPECT_EQ(playback.state(), 3);
        playback.handle(E::Prepared);
        playback.handle(E::Playable);
        EXPECT_EQ(playback.state(), 4);
        advance(2);
    }
    // Playing 2 s each time without any spacing would make about 60 / 2 = 30 fetches in the
    // minute. The upper limit proves the spacing, the lower one that the attempts do not die out.
    EXPECT_LE(driver.fetches, 10) << "fetched " << driver.fetches << " times in a minute";
    EXPECT_GE(driver.fetches, 5) << "it still comes back";

    // Now it holds: 15 s later a loss is a new outage, fetched at once.
    advance(15);
    // The fetches of the minute stay in the count, so the new outage is measured as a difference.
    const int before = driver.fetches;
    playback.handle(E::ConnectionFailed);
    EXPECT_TRUE(playback.isFetching());
    EXPECT_EQ(driver.fetches, before + 1);
}

// Every answer that is not now keeps the run going at its spacing, with the service's words where
// it refused and a tap that tries at once; only a final answer ends it.
TEST(RoomPlayback, AnswersThatAreNotNowNeverEndTheRun) {
    ManualClock clock;
    RecordingDriver driver;
    RoomPlayback playback(&driver);
    // The network has to be known before the loss below. Otherwise the first fetch would be
    // delayed and the assertion after it would fail.
    playback.setNetworkStatus(1);
    playback.handle(E::NewAddress);
    playback.handle(E::Configured);
    playback.handle(E::Prepared);
    playback.handle(E::ConnectionFailed);
    ASSERT_TRUE(playback.isFetching());
    // The refusal comes a second time at the end, to show that its words return after two answers
    // that were told in others.
    for (const E answer : {E::FetchRefused, E::FetchUnusable, E::FetchOutOfReach, E::FetchRefused}) {
        SCOPED_TRACE(int(answer));
        // The same words go with every answer, yet only the refusal may show them. The other two
        // must fall back to the words of their own state.
        playback.handle(answer, {.words = QStringLiteral("服务繁忙")});
        EXPECT_TRUE(playback.isRetryPending());
        const RoomPlayback::Look look = playback.look();
        EXPECT_TRUE(look.tappable);
        EXPECT_EQ(look.words, answer == E::FetchRefused    ? QStringLiteral("服务繁忙")
                              : answer == E::FetchUnusable ? QStringLiteral("视频获取失败")
                                                           : QStringLiteral("网络异常"));
        const int fetches = driver.fetches;
        // Ten seconds are enough for each of the four waits. The count must then have grown by
        // exactly one, so a waiting retry fires once and does not repeat while its fetch is out.
        clock.advance(10);
        ASSERT_TRUE(playback.isFetching());
        EXPECT_EQ(driver.fetches, fetches + 1);
    }
    playback.handle(E::AddressFetched);
    playback.handle(E::Prepared);
    playback.handle(E::Playable);
    EXPECT_EQ(playback.state(), 4);
    // Playing again must leave no retry behind, or a later fetch would disturb a stream that
    // works.
    EXPECT_FALSE(playback.isRetryPending());
}

// The service's final word ends the run; the room's own wait is the tap's; a reset forgets all.
TEST(RoomPlayback, TheServicesFinalWordTheRoomsWaitAndAResetEndTheRun) {
    ManualClock clock;
    RecordingDriver driver;
    RoomPlayback playback(&driver);
    playback.setNetworkStatus(1);
    playback.handle(E::NewAddress);
    playback.handle(E::Configured);
    playback.handle(E::ConnectionFailed);
    ASSERT_TRUE(playback.isFetching());
    playback.handle(E::FetchOutOfReach);
    EXPECT_TRUE(playback.isRetryPending());
    // The first wait of a run is at most one second, so this is enough to have the next fetch out
    // when the final answer arrives.
    clock.advance(1);
    ASSERT_TRUE(playback.isFetching());
    playback.handle(E::FetchLeave, {.words = QStringLiteral("房间已关闭")});
    EXPECT_EQ(driver.dropped, 1);
    EXPECT_FALSE(playback.isRetryPending());
    EXPECT_EQ(playback.look().largeWords, QStringLiteral("房间已关闭"));
    EXPECT_FALSE(playback.look().tappable);
    // A minute is far longer than the waits seen in these tests, so an unchanged count means that
    // no retry survived the final word.
    const int fetches = driver.fetches;
    clock.advance(60);
    EXPECT_EQ(driver.fetches, fetches);

    // Opening a room leads out of the final state, so the same playback can be used for the next
    // room.
    playback.handle(E::RoomOpening);
    EXPECT_EQ(playback.state(), 2);
    playback.handle(E::RoomOutOfReach);
    EXPECT_EQ(playback.state(), 1);
    EXPECT_TRUE(playback.isWaitingForRoom());
    playback.handle(E::Tap);
    EXPECT_EQ(driver.roomAsked, 1);
    EXPECT_EQ(driver.fetches, fetches) << "the room, not the stream, is what a tap hurries";

    playback.handle(E::Reset);
    EXPECT_EQ(playback.state(), 5);
    EXPECT_FALSE(playback.isWaitingForRoom());
    // The count of attempts is cleared along with the state, so the next loss is spaced as the
    // first of a new run.
    EXPECT_EQ(playback.rhythm().attempts(), 0);
}
