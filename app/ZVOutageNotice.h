#pragma once

#include "platform/foundation/TellOnce.h"

class RetryRhythm;
struct ZVError;

// The one notice of an outage of the service for the whole app. Every connection that finds the
// service out of reach reports it here at each failed try: the first report of an outage shows
// the toast, and the later ones, whichever connection or room they come from, stay quiet while
// the outage lasts: until the service answers anything, to any request (over(), called where
// every HTTP answer passes, in ZVHTTPAPIManager, and by the chat as it joins its room), or until
// no connection has found the service away for kQuietSeconds (far longer than the longest spacing
// of the connections' rhythms, so a long outage stays one). A failure that is the service's own answer (a
// refusal) is no outage: it is told once in the run of the connection it came to, and not again where the
// error reaction just showed the same words (ZVErrorHandler::takeWords).
class ZVOutageNotice {
public:
    static constexpr double kQuietSeconds = 60.0;

    static ZVOutageNotice &shared();

    // A failed attempt of a connection whose run of attempts is `run`; true when it was told.
    bool tell(const ZVError &error, RetryRhythm &run);
    // The service answered: the next failure to reach it is a new outage.
    void over();
    // An outage was told and still lasts.
    bool isTold() const;

private:
    ZVOutageNotice() = default;

    TellOnce m_outage{kQuietSeconds};
};
