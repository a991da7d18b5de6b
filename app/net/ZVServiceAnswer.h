#pragma once

#include <QString>

struct ZVError;

// What the service's answer to a room's request means for the room: the one place where the
// answers for the stream's address and for the room's information (and the outages the app tells
// of) are told apart. A new kind of answer is added here, and its way back in RoomPlayback's
// table (player/RoomPlayback.h).
//
//   Usable      what was asked for (an address to play, the room's information)
//   Ended       final: 121000, the broadcast is over
//   LeaveRoom   final: 121001 or 121002, the room is closed or is none
//   OutOfReach  not now: the service could not be reached (no connection, reset, silent, or
//               the gateway in front of it answered for it)
//   Refused     not now: the service answered with an error of its own (its words are shown)
//   Unusable    not now: an answer that cannot be read or holds nothing to play
//
// A final answer ends the room's way back; an answer that is not now never does.
enum class ServiceAnswer { Usable, Ended, LeaveRoom, OutOfReach, Refused, Unusable };

namespace service_answer {

inline constexpr long long kLivingEndCode = 121000;
inline constexpr long long kRoomClosedCode = 121001;
inline constexpr long long kNoSuchRoomCode = 121002;
// The code of the client's own verdict on an answer it cannot use (no data, no playable
// address, no room in it), in a domain of the client's own.
inline constexpr long long kUnusableCode = -1;

// The kind of an answer that came as an error.
ServiceAnswer of(const ZVError &error);

// What the user is told of an error answer: the service's own words, "网络异常，请稍后重试" only
// when the service could not be reached, and for an answer that could not be read that it came
// broken.
QString wordsFor(const ZVError &error);

inline bool isFinal(ServiceAnswer answer) {
    return answer == ServiceAnswer::Ended || answer == ServiceAnswer::LeaveRoom;
}

} // namespace service_answer
