#pragma once

#include "bench/BenchSupport.h"

#include <QProcessEnvironment>
#include <QString>

class SandboxServer;

// The case users live in: the whole client in room 10001 against mpv on the same stream in a
// window of the same size, whole processes in turns. Options: --room-seconds S (45 by default, of
// which the first 3 s, 6 s in landscape, are not measured; 600 for the ten-minute visit),
// --room-rounds N (1), --room-cases A,B (only the cases whose name holds A or B, e.g. "375x211"
// for the portrait room). Each RTMP start waits a pause from `rtmpPause` first. Prints CPU per
// minute and resident memory with the machine's load beside each figure, and a verdict per case
// into `goals` (CPU at most mpv's, no failed run), or a FAIL when it cannot run.
void runRoomVisit(int argc, char **argv, SandboxServer &server, const QString &display,
                  const QProcessEnvironment &env, const QString &rtmp720Url, bench::RandomPause &rtmpPause,
                  bench::Goals &goals);
