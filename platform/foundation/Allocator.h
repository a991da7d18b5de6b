#pragma once

// The one owner of how the program's allocator keeps memory: its settings (set once, first thing
// in main, before any other thread) and the one point where freed memory goes back to the system.
//
// By default glibc gives each thread an arena of its own (up to eight a core), and an arena keeps
// what was freed in it: the start's workers (pictures decoded and blurred, replies read, the
// launch's loads) and a room's decoding threads left megabytes behind in arenas that seldom
// allocate again. The worker threads share one arena beside the main thread's. Blocks of the
// threshold and more (decoded pictures and their scaled and blurred copies, a stream's buffers and
// packet queues) are mapped on their own and go back to the system whole when freed; left to
// itself, the allocator raises that threshold each time such a block is freed, until the next
// ones land on the heaps, where freed space stays and fragments.
//
// Header-only for tune(): app/main.cpp calls it before it has loaded the library the rest lives in.

#include <cstdlib> // defines __GLIBC__ on glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace allocator {

// Blocks of this size and more are mapped on their own.
constexpr int kMapThreshold = 256 * 1024;
// Arenas: the main thread's and one that every other thread shares.
constexpr int kArenas = 2;

inline void tune() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
#endif
}

// Much was freed (the first screen settled, a room's session was joined): the free pages the arenas
// hold go back to the system two seconds after the last such news (not while the next room is
// starting), on a thread of the allocator's own. May be called from any thread.
void releaseFreedMemorySoon();

} // namespace allocator
