#pragma once

namespace zorvtest {

// Lets the shared picture loader finish what it is downloading, decoding and writing, then
// empties its memory and disk caches; false when that took longer than `timeoutMs`. The shared
// loader lives as long as the program, in the folder of the test that made it, so pictures an
// earlier test loaded are still there (and count in its size) unless a test starts with this.
bool emptySharedPictureCache(int timeoutMs = 10000);

// Waits until the API client's replies are handled, the shared picture loader has handed out
// every picture it was asked for and the blur worker is idle, then runs what they posted: the
// screen shows what its answers and pictures make of it. False when that took longer than
// `timeoutMs`.
bool picturesArrived(int timeoutMs = 10000);

} // namespace zorvtest
