#pragma once

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"

#include <QObject>
#include <QString>

class RoomPlaybackDriver;

// What the library (or a caller) said with an event of the room's playback.
struct RoomPlaybackSaid {
    bool live = true;                 // Ended: the stream has no duration of its own
    bool bufferEmptiedBefore = false; // Playable: the library's buffer-empty count is not 0
    int state = -1;                   // SetState: the state asked for
    QString words;                    // the words of an answer or error, when it has them
};

// The one owner of a room's playback: the playback state the video shows (the numbered states
// below), what its status box says and whether a tap on it does anything, and every way the
// stream comes back. The player view feeds it the media player's, the address source's and the
// room's events as typed calls, carries out what it asks and draws what it says; its rules are
// one table, step() (situation x event -> next situation, action), so every path is a row.
//
// Only a final answer of the service (121000 ends the broadcast, 121001/121002 leave the room), a
// recording's end, the library's own stop and a reset end the stream's way back. Anything else
// that fails (the link, the stream's data, an answer that is not now) keeps a run of attempts
// going in the stream's rhythm (at once, then 1, 2, 4, 8 s and every 10 s) until the pictures
// come; wherever the status shows a failure, a tap tries at once. The run starts over only once
// the stream has held: a stream that keeps ending is spaced, not fetched in a loop.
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

    enum class Event {
        // The media player (heard only while an address is in use).
        Configured,       // a player was made for the address and prepares it
        HeldForCellular,  // the cellular prompt holds it
        CellularAccepted, // the prompt was accepted
        Prepared,         // the library opened the stream
        PlaybackStopped,
        PlaybackPlaying,
        Stalled,  // the load state's stalled bit
        Playable, // the load state's playable or play-through bit
        Ended,    // the library's end of the stream (live or not: Said)
        UserExited,
        NameNotResolved,  // error -10002
        ConnectionFailed, // error -1004: the stream's link failed
        StreamSilent,     // error -1001: connected, the stream brought nothing for its time-out
        RedirectLoop,     // error -1007: the address sent the reader round until it gave up
        OtherError,       // any other error: the stream's data could not be played
        // The address in use.
        NewAddress,     // an address plays from now on (setVideoURL with one)
        NoAddress,      // the address was dropped (setVideoURL with none)
        RoomHandedOver, // the room's record came: its streams are prepared
        QualitySwitched,
        // The address source's answers to a fetch (ServiceAnswer).
        AddressFetched,  // an address to play
        FetchOutOfReach, // not now: the service could not be reached
        FetchRefused,    // not now: the service's own error (its words shown)
        FetchUnusable,   // not now: nothing in the answer could be played
        FetchEnded,      // final: the broadcast ended
        FetchLeave,      // final: the room is closed or is none
        RetryDue,        // the run's next attempt is due
        // The room's own information (its loader tries again in its own rhythm).
        RoomOpening,    // asked for
        RoomOutOfReach, // not now: its service could not be reached
        RoomRefused,    // not now: refused, or nothing in the answer (its words shown)
        // Shown by a caller (showError): 121000, 121001/121002, or any other error.
        LivingEnded,
        RoomClosed,
        ErrorShown,
        CannotPlay, // the media stack could not be loaded: nothing plays in this process
        // The user and the network.
        Tap, // on the status
        UserPaused,
        UserPlayed,
        NetworkBack, // the probe reports a network
        NetworkLost, // the probe reports none
        SetState,    // a caller's setState (Said::state)
        Held,        // the run's rhythm saw the stream hold (its attempts start over)
        Reset,
    };

    enum class Action {
        None,
        Play,
        Pause,
        ReloadAndPlay,
        Reload,
        PlayFetchedAddress, // an address came while none is in use: it plays as a new one
        PrepareRoom,        // the handed room's streams, prepared (from the cache or by a fetch)
        FetchNow,           // an attempt of the run, at once
        FetchLater,         // the run's next attempt, at its spacing
        Fetch,              // the attempt that was due
        AskRoom,            // the room's own information, at once (the room's loader tries)
        Settle,             // the stream's pictures came again: the run is over once it holds
        EndRun,             // nothing more is fetched
        DropAddress,        // the service's final word: the address goes, nothing more is fetched
    };

    // What the status says beside the state's own words.
    enum class Words {
        Own,             // the state's own ("视频获取失败", "网络异常", ...)
        Service,         // the service's (or the program's) words for an answer that is not now
        NameNotResolved, // "DNS解析失败"
        Final,           // the service's last word: shown without a tap
    };

    // The situation: what the rules read besides the event.
    struct Facts {
        int state = StateStopped; // nothing played yet is stopped, as after a reset
        Words words = Words::Own;
        bool pausedByUser = false;
        bool gettingBack = false;    // a lost stream is being got back, its pictures not yet come
        bool fetching = false;       // an address fetch (or the room's prepare) is in flight
        bool retryPending = false;   // the run's next attempt waits its turn
        bool runStarted = false;     // attempts were made since the stream last held
        bool serviceReached = false; // a fetch of this run was answered by the service
        bool networkKnown = false;   // the probe has reported a network
        bool waitingForRoom = false; // the room's own information is still to come
        bool hasAddress = false;     // an address is in use (the view listens to its player)
        bool streamActive = false;   // the library works on a stream (made, loading or playing)
        friend bool operator==(const Facts &, const Facts &) = default;
    };
    using Said = RoomPlaybackSaid;
    struct Step {
        Facts next;
        Action action = Action::None;
        bool settles = false;    // the stream plays again: the run's attempts are over
        bool takesWords = false; // the status says the words the event came with (Said::words)
    };
    // The table.
    static Step step(const Facts &facts, Event event, const Said &said = {});
    // Whether nothing leads back from here by itself: the broadcast ended, the room was left, the
    // stream stopped (a recording's end, a reset). Every other situation has a way back.
    static bool isFinal(const Facts &facts);

    // What the view lays under the video for a state.
    enum class Layer { Unchanged, Loading, Black };
    static Layer layerFor(int state);

    // What the status box shows: hidden, or an icon with its words under it (refresh: a tap
    // tries; loading: it turns), or large words without an icon (the end, a final word).
    struct Look {
        enum class Icon { None, Refresh, Loading };
        int state = StateStopped;
        bool shown = false;
        Icon icon = Icon::None;
        QString words;
        QString largeWords;
        bool turning = false;
        bool tappable = false;
        friend bool operator==(const Look &, const Look &) = default;
    };
    // The look of a situation; `text` is the words of Service and Final.
    static Look lookFor(int state, Words words, const QString &text = {});
    static Look lookFor(const Facts &facts, const QString &text = {}) {
        return lookFor(facts.state, facts.words, text);
    }
    // The look of the service's last word (the Part's showError).
    static Look finalLook(int state, const QString &text) { return lookFor(state, Words::Final, text); }

    explicit RoomPlayback(RoomPlaybackDriver *driver, QObject *parent = nullptr);

    void handle(Event event, const Said &said = {});
    // The probe's status: 0 not reachable, 1 Wi-Fi, 2 cellular.
    void setNetworkStatus(int status);

    int state() const { return m_facts.state; }
    Look look() const { return lookFor(m_facts, m_words); }
    bool isPauseByUser() const { return m_facts.pausedByUser; }
    bool isFetching() const { return m_facts.fetching; }
    bool isRetryPending() const { return m_retry.isPending(); }
    bool isGettingBack() const { return m_facts.gettingBack; }
    bool isWaitingForRoom() const { return m_facts.waitingForRoom; }
    int networkStatus() const { return m_networkStatus; }
    const RetryRhythm &rhythm() const { return m_retry; }
    // The situation now; the run's attempts as its rhythm counts them.
    Facts facts() const;

private:
    void run(Action action);

    RoomPlaybackDriver *m_driver;
    Facts m_facts;
    QString m_words; // of Words::Service and Words::Final
    int m_networkStatus = 0;
    RetryRhythm m_retry{this, Connection::Stream};
};

// What the room's playback asks of the player it drives (the player view): the library's calls,
// the address source and the drawing. Everything runs on the main thread; an answer comes back
// as an event of the table (an answer of an ended visit never does).
class RoomPlaybackDriver {
public:
    virtual ~RoomPlaybackDriver() = default;
    virtual void playStream() = 0;
    virtual void pauseStream() = 0;
    // The library reloads the address in use, flushing what it holds.
    virtual void reloadStream() = 0;
    // Empties the address cache and asks for the address anew; an ask still out is superseded
    // (its answer never comes back as an event).
    virtual void fetchAddress() = 0;
    // Prepares the handed room's streams and asks for the chosen quality's address.
    virtual void prepareRoom() = 0;
    // The address a fetch gave plays as the address in use (a player is made for it).
    virtual void playFetchedAddress() = 0;
    // The video shows the look: the status box's icon, words and tap, and the layer under it.
    virtual void show(const RoomPlayback::Look &look) = 0;
    // The service's final word: the address goes.
    virtual void dropAddress() = 0;
    // A tap while the room's information is still to come: the room's loader tries at once.
    virtual void askRoom() = 0;
};
