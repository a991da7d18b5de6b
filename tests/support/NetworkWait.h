#pragma once

namespace zorvtest {

// Waits (up to `timeoutMs`) until every request the client's API manager sent has had its reply
// handed to its caller, then runs what that posted. Use it after the stand-in has logged a
// request, instead of guessing how long the reply takes to arrive.
bool repliesHandled(int timeoutMs = 10000);

} // namespace zorvtest
