#pragma once

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"

#include <QObject>

#include <functional>

struct ZVError;

// What the room's playback asks of the player it drives (the player view): the library's calls,
// the address source and the drawing. Everything runs on the main thread.
class RoomPlaybackDriver {
public:
    virtual ~RoomPlaybackDriver() = default;
    virtual void playStream() = 0;
    virtual void pauseStream() = 0;
    // The library reloads the address in use, flushing what it holds.
    virtual void reloadStream() = 0;
    // Empties the address cache and asks for the address anew; the answer comes back through
    // addressFetched, fetchOutOfReach or fetchRefused (an answer of an ended visit never does).
    virtual void fetchAddress() = 0;
    // The video shows the state: the status overlay's text and tap, and the layer under it.
    virtual void show(int state) = 0;
    virtual void showNameNotResolved() = 0;
    // The service refused the address: it is dropped and the service's words shown (121000 ends
    // the broadcast; 121001 and 121002 take the user out of the room).
    virtual void dropAddress(const ZVError &error) = 0;
};

// What the library said with an event: whether the stream is live (with its end), whether its
// buffer had run empty before (with its turning playable).
struct RoomPlaybackSaid {
    bool live = true;
    bool bufferEmptiedBefore = false;
};

// The one owner of a room's playback: the playback state the video shows (the numbered states
// below) and every way the stream comes back. The player view feeds it the media player's events
// as typed calls and draws what it says; its rules are the table in rule() (event x facts ->
// state, action), so every path back is one row.
//
// A stream lost to the network (the library's connection failure, or a live stream that stopped
// coming) says "network failed" and is fetched and loaded again in the stream's rhythm (at once,
// then 1, 2, 4, 8 s and every 10 s), until its pictures come, the service answers with its own
// error, or the room is left; a tap on the status tries at once. The run starts over only once
// the stream has held: a stream that keeps ending is spaced, not fetched in a loop. A recording
// that ends is stopped, and a stream whose data cannot be played has failed, not been lost.
class RoomPlayback : public QObject {
public:
    enum State {
        StateFailed = 0,
        StateNetworkFailed = 1,
        StateLoading = 2,
        StateBuffering = 3,
        StatePlaying = 4,
        StateStopped = 5,
        StateLivingEnded = 6,
        StatePausedByUser = 7
    };
    static constexpr int kUnchanged = -1;

    enum class Event {
        Configured,       // a new address plays
        HeldForCellular,  // the cellular prompt holds it
        CellularAccepted, // the prompt was accepted
        Prepared,         // the library opened the stream
        PlaybackStopped,
        PlaybackPlaying,
        Stalled,  // the load state's stalled bit
        Playable, // the load state's playable or play-through bit
        Ended,    // the library's end of the stream
        UserExited,
        NameNotResolved,  // error -10002
        ConnectionFailed, // error -1004
        OtherError,       // any other error: the data cannot be played
        AddressFetched,   // a fetch gave an address, now in use
        FetchOutOfReach,  // a fetch could not reach the service (or got nothing to play)
        FetchRefused,     // the service answered a fetch with its own error
        RoomOutOfReach,   // the room's own information could not be loaded yet
        Tap,              // on the status
        NetworkBack,      // the network's status changed while a fetch waited its turn
        UserPaused,       // the start button paused
        UserPlayed,       // the start button played
        LivingEnded,      // the end of the broadcast was shown
        Reset,
    };

    enum class Action {
        None,
        Play,
        Pause,
        ReloadAndPlay,
        Reload,
        FetchNow,    // an attempt of the lost stream's run, at once
        FetchLater,  // the next attempt of the run, at its spacing
        FetchAfresh, // a retry of a failed stream (not a recovery)
        AskRoom,     // the room's own information, at once
        WaitForRoom,
        ShowNameNotResolved,
        DropAddress,
        Settle, // the lost stream's pictures came again
        EndRun, // nothing more is fetched
    };

    // What the rules read besides the event.
    struct Facts {
        int state = StateFailed;
        bool pausedByUser = false;
        bool gettingBack = false;  // a lost stream is being got back, its pictures not yet come
        bool fetching = false;     // an address fetch is in flight
        bool retryPending = false; // the next fetch waits its turn
        bool runStarted = false;   // attempts were made since the stream last held
        bool networkKnown = false; // the probe has reported a status
        bool live = true;          // the library calls the stream live (no duration)
        bool waitingForRoom = false;
        bool bufferEmptiedBefore = false; // the library's buffer-empty count is not 0
    };
    struct Rule {
        int state = kUnchanged;
        Action action = Action::None;
        friend bool operator==(const Rule &, const Rule &) = default;
    };
    // The table: what an event does in a situation.
    static Rule rule(const Facts &facts, Event event);

    // What the view lays under the video for a state.
    enum class Layer { Unchanged, Loading, Black };
    static Layer layerFor(int state);

    explicit RoomPlayback(RoomPlaybackDriver *driver, QObject *parent = nullptr);

    using Said = RoomPlaybackSaid;
    void handle(Event event, Said said = {});
    // The service refused a fetch with this error.
    void fetchRefused(const ZVError &error);
    // The room waits for its own information; a tap on the status runs tryNow.
    void waitForRoom(std::function<void()> tryNow);
    // The probe's status: 0 not reachable, 1 Wi-Fi, 2 cellular.
    void setNetworkStatus(int status);
    // A new address (or none) is in use: whatever was being got back is over.
    void newAddress(bool present);
    // Shows a state as it is (the callers' own setState).
    void setState(int state);

    int state() const { return m_state; }
    bool isPauseByUser() const { return m_pausedByUser; }
    bool isFetching() const { return m_fetching; }
    bool isRetryPending() const { return m_retry.isPending(); }
    bool isGettingBack() const { return m_gettingBack; }
    bool isWaitingForRoom() const { return bool(m_roomRetry); }
    int networkStatus() const { return m_networkStatus; }
    const RetryRhythm &rhythm() const { return m_retry; }
    Facts facts(Said said = {}) const;

private:
    void run(Action action);
    void fetch();

    RoomPlaybackDriver *m_driver;
    int m_state = StateFailed;
    bool m_pausedByUser = false;
    bool m_gettingBack = false;
    bool m_fetching = false;
    int m_networkStatus = 0;
    std::function<void()> m_roomRetry;
    RetryRhythm m_retry{this, Connection::Stream};
};
