#pragma once

#include "bench/BenchSupport.h"

#include <QProcessEnvironment>
#include <QString>

class SandboxServer;

// The case users live in: the whole client in room 10001 against mpv on the same stream in a
// window of the same size, whole processes, each round in turns and at once. Options:
// --room-seconds S (120 by default, of which the first 3 s, 6 s in landscape, are not measured;
// 600 for the ten-minute visit), --room-rounds N (3), --room-cases A,B (only the cases whose name
// holds A or B, e.g. "375x211" for the portrait room). Each RTMP start waits a pause from
// `rtmpPause` first. Prints CPU and pictures shown per minute and resident memory with the
// machine's load beside each figure, and a verdict per case and way into `goals` (CPU per
// picture shown at most 0.6x mpv's, no failed run; in runs of 240 s and more also every minute
// at most 0.8x mpv's same minute), or a FAIL when it cannot run. --client PROGRAM measures
// another build of the client (here and in the other parts).
void runRoomVisit(int argc, char **argv, SandboxServer &server, const QString &display,
                  const QProcessEnvironment &env, const QString &rtmp720Url, bench::RandomPause &rtmpPause,
                  bench::Goals &goals);

// The room whose stream cannot keep up: room 10001's FLV inline over 64 kbit/s (the stand-in's
// "slow" fault), the whole client against mpv as above (the same options). Goal: the client's CPU a
// minute at most mpv's, both ways, no failed run.
void runStarvedRoom(int argc, char **argv, SandboxServer &server, const QString &display,
                    const QProcessEnvironment &env, bench::RandomPause &rtmpPause, bench::Goals &goals);

// The room whose stream stopped coming: room 10001's FLV inline, stalled by the stand-in after 4 s,
// the whole client against the least Qt program that shows the same (a still picture, a 30x30 icon
// turning 30 steps a second, each step repainting the icon alone: bench/anchors/turning_icon.cpp),
// with mpv on the same stream printed beside. Goal: the client's CPU a minute at most half the
// icon's, both ways, no failed run.
void runStalledRoom(int argc, char **argv, SandboxServer &server, const QString &display,
                    const QProcessEnvironment &env, bench::RandomPause &rtmpPause, bench::Goals &goals);

// The watching reward's cost: the whole client in room 10001 (the stand-in's FLV, inline) with a
// full chat list, the reward claimable (shaking) from the start against the same room without the
// reward, whole processes in turns and at once (each side with a stand-in of its own). Options:
// --reward-seconds S (120, measured from 12 s, once the list is full), --reward-rounds N (6), --reward-lines
// N (60 chat lines). Goal: the claimable reward's CPU at most 1.05x the room's without it, both ways, no
// failed run.
void runRewardRoom(int argc, char **argv, SandboxServer &server, const QString &display,
                   const QProcessEnvironment &env, bench::Goals &goals);
