#pragma once

#include <QProcessEnvironment>
#include <QString>

class SandboxServer;

// The case users live in: the whole client in room 10001 against mpv on the same stream in a
// window of the same size, whole processes in turns. Options: --room-seconds S (60 by default;
// 600 for the ten-minute visit), --room-rounds N (1), --room-cases A,B (only the cases whose name
// holds A or B, e.g. "375x211" for the portrait room). Prints CPU per minute and resident memory
// with the machine's load beside each figure, and a PASS/FAIL line per case (CPU at most mpv's).
// Returns false when a goal failed or a side could not run.
bool runRoomVisit(int argc, char **argv, SandboxServer &server, const QString &display,
                  const QProcessEnvironment &env, const QString &rtmp720Url);
