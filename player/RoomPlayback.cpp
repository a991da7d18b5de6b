#include "player/RoomPlayback.h"

#include "app/net/ZVError.h"

#include <utility>

RoomPlayback::Rule RoomPlayback::rule(const Facts &f, Event event) {
    using E = Event;
    using A = Action;
    switch (event) {
    case E::Configured:
        return {StateLoading, A::Play};
    case E::HeldForCellular:
        return {StatePausedByUser, A::Pause};
    case E::CellularAccepted:
        return {StateLoading, A::ReloadAndPlay};
    case E::Prepared:
        if (f.pausedByUser)
            return {StatePausedByUser, A::Pause};
        // A lost stream is back once its pictures come again (Playable): an open alone may
        // bring no picture before it fails again, and meanwhile the video keeps saying so.
        return {f.gettingBack ? kUnchanged : StatePlaying, A::Play};
    case E::PlaybackStopped:
        return {StateStopped, A::None};
    case E::PlaybackPlaying:
        return {f.gettingBack ? kUnchanged : StatePlaying, A::None};
    case E::Stalled:
        return {StateBuffering, A::None};
    case E::Playable:
        if (f.gettingBack)
            return {f.pausedByUser ? kUnchanged : StatePlaying, A::Settle};
        return {f.bufferEmptiedBefore ? StatePlaying : kUnchanged, A::None};
    case E::Ended:
        // A live stream has no end of its own: it stopped coming (a playlist that could not be
        // reloaded, a connection closed cleanly), and only the service can say the broadcast
        // ended, so it is got back as a lost one. A recording's end is the end.
        if (f.live)
            return rule(f, E::ConnectionFailed);
        return {StateStopped, A::EndRun};
    case E::UserExited:
        return {StateStopped, A::None};
    case E::NameNotResolved:
        return {kUnchanged, A::ShowNameNotResolved};
    case E::ConnectionFailed:
        if (f.fetching || f.retryPending)
            return {StateNetworkFailed, A::None}; // one fetch at a time
        // Without a network, or lost again before it held, the next fetch waits its turn; the
        // first loss of a stream that held is fetched at once.
        if (!f.networkKnown || f.runStarted)
            return {StateNetworkFailed, A::FetchLater};
        return {StateNetworkFailed, A::FetchNow};
    case E::OtherError:
        return {StateFailed, A::EndRun};
    case E::AddressFetched:
        // A lost stream coming back buffers (the last picture stays under the spinner); a retry
        // after a failure loads afresh.
        return {f.gettingBack ? StateBuffering : StateLoading, A::Reload};
    case E::FetchOutOfReach:
        return {StateNetworkFailed, A::FetchLater};
    case E::FetchRefused:
        return {kUnchanged, A::DropAddress};
    case E::RoomOutOfReach:
        return {StateNetworkFailed, A::WaitForRoom};
    case E::Tap:
        if (f.state == StateNetworkFailed && f.waitingForRoom)
            return {kUnchanged, A::AskRoom}; // the room itself is still to be loaded
        if (f.fetching)
            return {};
        if (f.state == StateFailed)
            return {kUnchanged, A::FetchAfresh};
        if (f.state == StateNetworkFailed)
            return {kUnchanged, A::FetchNow}; // the address may have moved while away
        return {};
    case E::NetworkBack:
        return {kUnchanged, f.retryPending ? A::FetchNow : A::None};
    case E::UserPaused:
        return {f.state == StatePlaying ? StatePausedByUser : kUnchanged, A::Pause};
    case E::UserPlayed:
        return {f.state == StatePausedByUser ? StatePlaying : kUnchanged, A::Play};
    case E::LivingEnded:
        return {StateLivingEnded, A::EndRun};
    case E::Reset:
        return {StateStopped, A::EndRun};
    }
    return {};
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

RoomPlayback::RoomPlayback(RoomPlaybackDriver *driver, QObject *parent) : QObject(parent), m_driver(driver) {}

RoomPlayback::Facts RoomPlayback::facts(Said said) const {
    Facts f;
    f.state = m_state;
    f.pausedByUser = m_pausedByUser;
    f.gettingBack = m_gettingBack;
    f.fetching = m_fetching;
    f.retryPending = m_retry.isPending();
    f.runStarted = m_retry.attempts() > 0;
    f.networkKnown = m_networkStatus != 0;
    f.live = said.live;
    f.waitingForRoom = bool(m_roomRetry);
    f.bufferEmptiedBefore = said.bufferEmptiedBefore;
    return f;
}

void RoomPlayback::handle(Event event, Said said) {
    switch (event) {
    case Event::Configured:
    case Event::CellularAccepted:
    case Event::UserPlayed:
        m_pausedByUser = false;
        break;
    case Event::HeldForCellular:
    case Event::UserPaused:
        m_pausedByUser = true;
        break;
    case Event::AddressFetched:
    case Event::FetchOutOfReach:
    case Event::FetchRefused:
        m_fetching = false;
        break;
    case Event::Reset:
        m_fetching = false;
        m_roomRetry = nullptr;
        break;
    default:
        break;
    }
    const Rule r = rule(facts(said), event);
    if (r.state != kUnchanged)
        setState(r.state);
    run(r.action);
}

void RoomPlayback::fetchRefused(const ZVError &error) {
    handle(Event::FetchRefused);
    m_driver->dropAddress(error);
}

void RoomPlayback::waitForRoom(std::function<void()> tryNow) {
    m_roomRetry = std::move(tryNow);
    handle(Event::RoomOutOfReach);
}

void RoomPlayback::setNetworkStatus(int status) {
    if (status == m_networkStatus)
        return;
    m_networkStatus = status;
    if (status != 0)
        handle(Event::NetworkBack);
}

void RoomPlayback::newAddress(bool present) {
    m_retry.restart();
    m_gettingBack = false;
    m_fetching = false;
    if (present)
        m_roomRetry = nullptr;
}

void RoomPlayback::setState(int state) {
    m_state = state;
    m_driver->show(state);
}

void RoomPlayback::fetch() {
    m_fetching = true;
    m_driver->fetchAddress();
}

void RoomPlayback::run(Action action) {
    switch (action) {
    case Action::None:
    case Action::WaitForRoom:
    case Action::DropAddress: // the driver is told with the error (fetchRefused)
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
    case Action::FetchNow:
        m_gettingBack = true;
        m_retry.begin();
        fetch();
        break;
    case Action::FetchLater:
        m_gettingBack = true;
        m_retry.failed();
        m_retry.schedule([this] {
            if (!m_fetching)
                fetch();
        });
        break;
    case Action::FetchAfresh:
        fetch();
        break;
    case Action::AskRoom:
        if (const auto tryNow = m_roomRetry)
            tryNow();
        break;
    case Action::ShowNameNotResolved:
        m_driver->showNameNotResolved();
        break;
    case Action::Settle:
        m_gettingBack = false;
        m_retry.succeeded();
        break;
    case Action::EndRun:
        m_gettingBack = false;
        m_retry.restart();
        break;
    }
}
