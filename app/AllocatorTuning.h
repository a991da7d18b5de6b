#pragma once

// How the client's allocator keeps memory (app/main.cpp sets it up first thing, before any other
// thread; the client hands back what it freed once its first screen has settled, app/ClientMain.cpp).
//
// By default each thread gets an arena of its own (up to eight a core), and an arena keeps what was
// freed in it: the start's workers (pictures decoded and blurred, replies read, the launch's loads)
// left megabytes behind in arenas that seldom allocate again. The workers share one arena beside
// the main thread's. Blocks of 256 KiB and more
// (decoded pictures, their scaled and blurred copies) are mapped on their own and go back to the
// system whole when freed, instead of raising the threshold for mapping as each is freed (glibc's
// default) until the next ones land on the heaps, where freed space stays.

#include <chrono>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace launch {

// How long after the first frame the home screen is taken to have settled: its replies read, its
// pictures downloaded, decoded and blurred.
constexpr std::chrono::seconds kSettleAfterFirstFrame{10};

inline void tuneAllocator() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

// Hands the free pages the arenas hold back to the system.
inline void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace launch
