#pragma once

#include "platform/foundation/RetryRhythm.h"

#include <array>

// Every connection the program gets back after a loss, with the spacing of its attempts and how
// long it must hold before a later loss is a new outage. One table, so the rhythms are read and
// compared in one place (and tested from it).
enum class Connection { Stream, RoomInformation, Chat, Heartbeat, Push, Pictures, ScreenContent };

struct ConnectionRhythm {
    Connection connection;
    const char *name;
    RetryRhythm::Spacing spacing; // seconds before attempt n (from 1) of a run
    double heldSeconds;
};

namespace connection_rhythms {

// A picture that failed is asked for again after 10 s, twice as long after each further
// failure, up to 10 minutes: pictures are many and none is worth a busy link.
inline double pictures(int attempt) {
    double seconds = 10.0;
    for (int i = 1; i < attempt && seconds < 600.0; ++i)
        seconds *= 2;
    return seconds < 600.0 ? seconds : 600.0;
}

// The stream's first attempt after a loss goes at once: a blip of the link costs no wait.
inline const std::array<ConnectionRhythm, 7> &all() {
    static const std::array<ConnectionRhythm, 7> table{{
        {Connection::Stream, "stream", RetryRhythm::doublingFromNow, RetryRhythm::kHeldSeconds},
        {Connection::RoomInformation, "roomInformation", RetryRhythm::doubling, 0.0},
        {Connection::Chat, "chat", RetryRhythm::doubling, RetryRhythm::kHeldSeconds},
        {Connection::Heartbeat, "heartbeat", RetryRhythm::doubling, RetryRhythm::kHeldSeconds},
        {Connection::Push, "push", RetryRhythm::doubling, RetryRhythm::kHeldSeconds},
        {Connection::Pictures, "pictures", pictures, 0.0},
        // What a screen behind the load-status overlay shows: asked for again in the room
        // information's rhythm while the overlay says it failed.
        {Connection::ScreenContent, "screenContent", RetryRhythm::doubling, 0.0},
    }};
    return table;
}

inline const ConnectionRhythm &of(Connection connection) {
    for (const ConnectionRhythm &rhythm : all())
        if (rhythm.connection == connection)
            return rhythm;
    return all().front();
}

} // namespace connection_rhythms
