#include "player/RoomPlayback.h"

namespace {

using Facts = RoomPlayback::Facts;
using E = RoomPlayback::Event;
using A = RoomPlayback::Action;
using W = RoomPlayback::Words;

bool showsFailure(int state) {
    return state == RoomPlayback::StateFailed || state == RoomPlayback::StateNetworkFailed;
}

} // namespace

RoomPlayback::Step RoomPlayback::step(const Facts &f, Event event, const Said &said) {
    Step s{f};
    Facts &n = s.next;
    A &a = s.action;
    auto set = [&n](int state, W words = W::Own) {
        n.state = state;
        n.words = words;
    };
    // The view hears the media player only while an address is in use: without one, what the
    // player says is of a stream already let go.
    if (event <= E::OtherError && !f.hasAddress)
        return s;
    // The service said its last word: what the stream or a late fetch says after it changes
    // nothing until a new address, a new room or a reset.
    const bool finalWord = f.words == W::Final;
    // The next attempt of the run at its spacing, unless one is on its way (or the room's own
    // information is what is awaited: the room's loader tries).
    auto keepTrying = [&] {
        if (!n.fetching && !n.retryPending && !n.waitingForRoom)
            a = A::FetchLater;
    };
    // The stream was lost: the still picture stays, and its address is asked for again, at once
    // when it had held (a blip costs no wait), else at the run's next spacing.
    auto lost = [&] {
        n.gettingBack = true;
        n.streamActive = false;
        if (f.fetching || f.retryPending)
            a = A::None; // one attempt at a time
        else if (!f.networkKnown || f.runStarted)
            a = A::FetchLater;
        else
            a = A::FetchNow;
    };
    // A fetch answered (or its room changed): it is no longer in flight.
    auto answered = [&n, event] {
        n.fetching = false;
        n.serviceReached = event != E::FetchOutOfReach;
    };
    // Nothing is asked any more, nor waited for.
    auto over = [&n] {
        n.fetching = false;
        n.retryPending = false;
        n.runStarted = false;
        n.gettingBack = false;
        n.serviceReached = false;
    };
    // A new start: nothing from before is asked or waited for; the address in use, what the
    // library works on and whether the room's information is awaited are as given.
    auto anew = [&n, &over](bool address, bool stream, bool room = false) {
        over();
        n.hasAddress = address;
        n.streamActive = stream;
        n.waitingForRoom = room;
    };

    switch (event) {
    case E::Configured:
        n.pausedByUser = false;
        n.streamActive = true;
        set(StateLoading);
        a = A::Play;
        break;
    case E::HeldForCellular:
        n.pausedByUser = true;
        set(StatePausedByUser);
        a = A::Pause;
        break;
    case E::CellularAccepted:
        n.pausedByUser = false;
        n.streamActive = true;
        set(StateLoading);
        a = A::ReloadAndPlay;
        break;
    case E::Prepared:
        if (finalWord)
            break;
        n.streamActive = true;
        if (f.pausedByUser) {
            set(StatePausedByUser);
            a = A::Pause;
        } else {
            // A lost stream is back once its pictures come again (Playable): an open alone may
            // bring no picture before it fails again, and meanwhile the video keeps saying so.
            if (!f.gettingBack)
                set(StatePlaying);
            a = A::Play;
        }
        break;
    case E::PlaybackStopped:
        // The library's own stop ends the stream, unless a way back is under way.
        if (!finalWord && !f.gettingBack && !f.retryPending && !f.fetching) {
            n.streamActive = false;
            set(StateStopped);
        }
        break;
    case E::PlaybackPlaying:
        if (finalWord)
            break;
        n.streamActive = true;
        if (!f.gettingBack)
            set(StatePlaying);
        break;
    case E::Stalled:
        if (finalWord)
            break;
        n.streamActive = true;
        set(StateBuffering);
        break;
    case E::Playable:
        if (finalWord)
            break;
        n.streamActive = true;
        if (f.gettingBack) {
            if (!f.pausedByUser)
                set(StatePlaying);
            a = A::Settle;
        } else if (said.bufferEmptiedBefore) {
            set(StatePlaying);
        }
        break;
    case E::Ended:
        if (finalWord)
            break;
        if (!said.live) {
            // A recording's end is the end.
            n.streamActive = false;
            set(StateStopped);
            over();
            a = A::EndRun;
            break;
        }
        // A live stream has no end of its own: it stopped coming (a playlist that could not be
        // reloaded, a connection closed cleanly). Only the service can say the broadcast ended,
        // so it is asked.
        [[fallthrough]];
    case E::StreamSilent:
    case E::RedirectLoop:
        // The link is up and the stream cannot be followed over it (it stopped coming, went
        // quiet, or its address sends the reader round): the video says the stream failed, not
        // the network, and it is asked for again.
        if (finalWord)
            break;
        set(StateFailed);
        lost();
        break;
    case E::UserExited:
        n.streamActive = false;
        set(StateStopped);
        over();
        a = A::EndRun;
        break;
    case E::NameNotResolved:
        if (finalWord)
            break;
        set(StateNetworkFailed, W::NameNotResolved);
        lost();
        break;
    case E::ConnectionFailed:
        if (finalWord)
            break;
        // Once the service has answered in this run (and the probe sees a network), the network is
        // fine: it is the stream's host that is away.
        set(f.networkKnown && f.runStarted && f.serviceReached ? StateFailed : StateNetworkFailed);
        lost();
        break;
    case E::OtherError:
        // The data could not be played: tried again at the run's spacing (the service may mend
        // it), never at once in a loop.
        if (finalWord)
            break;
        n.streamActive = false;
        set(StateFailed);
        keepTrying();
        break;

    case E::NewAddress:
        anew(true, true);
        set(StateLoading);
        a = A::EndRun;
        break;
    case E::NoAddress:
        // The view no longer hears the player. Short of an end, the run brings an address back.
        n.hasAddress = false;
        n.streamActive = false;
        if (!isFinal(f) && f.state <= StateBuffering)
            keepTrying();
        break;
    case E::RoomHandedOver:
        anew(false, false);
        n.fetching = true;
        set(StateLoading);
        a = A::PrepareRoom;
        break;
    case E::QualitySwitched:
        if (finalWord || !f.hasAddress)
            break;
        n.streamActive = true;
        a = A::Reload;
        break;

    case E::AddressFetched:
        answered();
        if (finalWord)
            break;
        if (!f.hasAddress) {
            // The room's first address, or one after the address was dropped: a player is made.
            a = A::PlayFetchedAddress;
            break;
        }
        // A lost stream coming back buffers (the last picture stays under the spinner); a failed
        // one loads afresh.
        set(f.gettingBack ? StateBuffering : StateLoading);
        n.streamActive = true;
        a = A::Reload;
        break;
    case E::FetchOutOfReach:
        answered();
        if (finalWord)
            break;
        set(StateNetworkFailed);
        a = A::FetchLater;
        break;
    case E::FetchRefused:
        answered();
        if (finalWord)
            break;
        set(StateFailed, W::Service);
        a = A::FetchLater;
        s.takesWords = true;
        break;
    case E::FetchUnusable:
        answered();
        if (finalWord)
            break;
        set(StateFailed);
        a = A::FetchLater;
        break;
    case E::FetchEnded:
        answered();
        if (finalWord)
            break;
        anew(false, false);
        set(StateLivingEnded, W::Final);
        a = A::DropAddress;
        s.takesWords = true;
        break;
    case E::FetchLeave:
        answered();
        if (finalWord)
            break;
        anew(false, false);
        n.words = W::Final; // the state the run showed stays under the service's words
        a = A::DropAddress;
        s.takesWords = true;
        break;
    case E::RetryDue:
        n.retryPending = false;
        if (!finalWord && !f.fetching)
            a = A::Fetch;
        break;

    case E::RoomOpening:
        anew(false, false, true);
        set(StateLoading);
        a = A::EndRun;
        break;
    case E::RoomOutOfReach:
    case E::RoomRefused:
        anew(false, false, true);
        if (event == E::RoomOutOfReach)
            set(StateNetworkFailed);
        else
            set(StateFailed, W::Service);
        s.takesWords = true;
        a = A::EndRun;
        break;

    case E::LivingEnded:
        anew(f.hasAddress, f.streamActive);
        set(StateLivingEnded, W::Final);
        a = A::EndRun;
        s.takesWords = true;
        break;
    case E::RoomClosed:
    case E::CannotPlay:
        anew(f.hasAddress, f.streamActive);
        n.words = W::Final;
        a = A::EndRun;
        s.takesWords = true;
        break;
    case E::ErrorShown:
        if (finalWord)
            break;
        set(StateFailed, W::Service);
        keepTrying();
        s.takesWords = true;
        break;

    case E::Tap:
        // The tap works wherever the status shows a failure; it tries at once, also while an
        // attempt is out (a service that takes the request and says nothing holds it for
        // seconds): the new ask supersedes it, and the older answer never comes.
        if (!lookFor(f).tappable)
            break;
        a = f.waitingForRoom ? A::AskRoom : A::FetchNow;
        break;
    case E::UserPaused:
        n.pausedByUser = true;
        if (f.state == StatePlaying)
            set(StatePausedByUser);
        a = A::Pause;
        break;
    case E::UserPlayed:
        n.pausedByUser = false;
        if (!f.hasAddress && !isFinal(f) && !f.waitingForRoom) {
            // Nothing to play: an address is asked for.
            if (f.state == StatePausedByUser)
                set(StateLoading);
            keepTrying();
            break;
        }
        if (f.state == StatePausedByUser)
            set(f.gettingBack ? StateBuffering : StatePlaying);
        a = A::Play;
        break;
    case E::NetworkBack:
        // A fetch that waits its turn need not wait out its spacing.
        n.networkKnown = true;
        if (f.retryPending && !f.fetching && !finalWord)
            a = A::FetchNow;
        break;
    case E::NetworkLost:
        n.networkKnown = false;
        break;
    case E::SetState:
        // A caller's state is a row too: it leads where the same state leads from the table.
        switch (said.state) {
        case StateFailed:
        case StateNetworkFailed:
            set(said.state);
            keepTrying();
            break;
        case StateLoading:
        case StateBuffering:
            set(said.state);
            if (!f.streamActive)
                keepTrying();
            break;
        case StatePlaying:
            // Playing needs a stream: without one it loads one.
            if (f.streamActive) {
                set(StatePlaying);
            } else {
                set(StateLoading);
                keepTrying();
            }
            break;
        case StateStopped:
            n.streamActive = false;
            set(StateStopped);
            over();
            a = A::EndRun;
            break;
        case StateLivingEnded:
            anew(f.hasAddress, f.streamActive);
            set(StateLivingEnded);
            a = A::EndRun;
            break;
        case StatePausedByUser:
            n.pausedByUser = true;
            set(StatePausedByUser);
            a = A::Pause;
            break;
        default:
            break;
        }
        break;
    case E::Held:
        if (!f.gettingBack && !f.retryPending && !f.fetching)
            n.runStarted = false;
        break;
    case E::Reset:
        anew(false, false);
        set(StateStopped);
        a = A::EndRun;
        break;
    }
    // What the action does to the run.
    switch (a) {
    case A::FetchNow:
    case A::Fetch:
        n.fetching = true;
        n.retryPending = false;
        n.runStarted = true;
        break;
    case A::FetchLater:
        n.retryPending = true;
        n.runStarted = true;
        break;
    case A::Settle:
        n.retryPending = false;
        n.gettingBack = false;
        n.serviceReached = false;
        break;
    case A::EndRun:
    case A::DropAddress:
    case A::PrepareRoom:
        n.retryPending = false;
        n.runStarted = false;
        n.serviceReached = false;
        break;
    default:
        break;
    }
    // A stream that plays again settles its run: nothing more is fetched, and its attempts
    // start over once it has held.
    if (n.state == StatePlaying && a != A::Settle &&
        (n.gettingBack || n.retryPending || (f.state != StatePlaying && f.runStarted))) {
        n.gettingBack = false;
        n.retryPending = false;
        n.serviceReached = false;
        s.settles = true;
    }
    return s;
}

bool RoomPlayback::isFinal(const Facts &f) {
    return f.words == W::Final || f.state == StateLivingEnded || f.state == StateStopped;
}

RoomPlayback::Layer RoomPlayback::layerFor(int state) {
    switch (state) {
    case StatePlaying:
        return Layer::Black;
    case StateStopped:
        return Layer::Loading;
    default:
        return Layer::Unchanged;
    }
}

RoomPlayback::Look RoomPlayback::lookFor(int state, Words words, const QString &text) {
    Look l;
    l.state = state;
    auto failure = [&l](const QString &said) {
        l.shown = true;
        l.icon = Look::Icon::Refresh;
        l.words = said;
        l.tappable = true;
    };
    if (words == W::Final) {
        // The service's last word, in the middle and without a tap.
        l.shown = true;
        l.largeWords = text.isEmpty() && state == StateLivingEnded ? QStringLiteral("直播已结束") : text;
        return l;
    }
    switch (state) {
    case StateFailed:
        failure(words == W::Service && !text.isEmpty() ? text : QStringLiteral("视频获取失败"));
        break;
    case StateNetworkFailed:
        failure(words == W::NameNotResolved              ? QStringLiteral("DNS解析失败")
                : words == W::Service && !text.isEmpty() ? text
                                                         : QStringLiteral("网络异常"));
        break;
    case StateLoading:
    case StateBuffering:
        l.shown = true;
        l.icon = Look::Icon::Loading;
        l.words = state == StateLoading ? QStringLiteral("视频加载中...") : QStringLiteral("视频缓冲中...");
        l.turning = true;
        break;
    case StateLivingEnded:
        l.shown = true;
        l.largeWords = QStringLiteral("直播已结束");
        break;
    default:
        break; // playing, stopped, paused by the user and any other number hide it
    }
    Q_ASSERT(!l.tappable || showsFailure(state));
    return l;
}

RoomPlayback::RoomPlayback(RoomPlaybackDriver *driver, QObject *parent) : QObject(parent), m_driver(driver) {}

RoomPlayback::Facts RoomPlayback::facts() const {
    Facts f = m_facts;
    f.retryPending = m_retry.isPending();
    f.runStarted = m_retry.attempts() > 0;
    f.networkKnown = m_networkStatus != 0;
    return f;
}

void RoomPlayback::handle(Event event, const Said &said) {
    const Look before = look();
    const Step s = step(facts(), event, said);
    m_facts = s.next;
    if (m_facts.words == Words::Own || m_facts.words == Words::NameNotResolved)
        m_words.clear();
    else if (s.takesWords)
        m_words = said.words;
    if (s.settles)
        m_retry.succeeded();
    const Look after = look();
    if (after != before)
        m_driver->show(after);
    run(s.action);
}

void RoomPlayback::setNetworkStatus(int status) {
    if (status == m_networkStatus)
        return;
    m_networkStatus = status;
    handle(status != 0 ? Event::NetworkBack : Event::NetworkLost);
}

void RoomPlayback::run(Action action) {
    switch (action) {
    case Action::None:
        break;
    case Action::Play:
        m_driver->playStream();
        break;
    case Action::Pause:
        m_driver->pauseStream();
        break;
    case Action::ReloadAndPlay:
        m_driver->reloadStream();
        m_driver->playStream();
        break;
    case Action::Reload:
        m_driver->reloadStream();
        break;
    case Action::PlayFetchedAddress:
        m_driver->playFetchedAddress();
        break;
    case Action::PrepareRoom:
        m_retry.restart();
        m_driver->prepareRoom();
        break;
    case Action::FetchNow:
        m_retry.begin();
        m_driver->fetchAddress();
        break;
    case Action::FetchLater:
        m_retry.failed();
        m_retry.schedule([this] { handle(Event::RetryDue); });
        break;
    case Action::Fetch:
        m_driver->fetchAddress();
        break;
    case Action::AskRoom:
        m_driver->askRoom();
        break;
    case Action::Settle:
        m_retry.succeeded();
        break;
    case Action::EndRun:
        m_retry.restart();
        break;
    case Action::DropAddress:
        m_retry.restart();
        m_driver->dropAddress();
        break;
    }
}
