#pragma once

#include <QByteArray>
#include <QString>

namespace FileUtil {
// What temporary files beside a file are called: "<name>.tmp-XXXXXX".
inline constexpr char kTemporarySuffix[] = ".tmp-";

// Makes the folder the owner's alone: created (with any missing parents) mode 0700, or, when it
// is there already, closed to others. Parents that exist are left as they are.
bool ensurePrivateDir(const QString &path);
// Sets the file's mode to 0600 when it exists.
bool makeOwnerOnly(const QString &path);
// Closes a folder and everything beneath it to others, as an earlier build may have left them:
// folders 0700, files 0600 (only those open to group or others are changed; links are neither
// changed nor followed). Walks the whole tree: call it off the main thread. True when nothing
// was left open (a folder that is not there counts as closed).
bool makeTreeOwnerOnly(const QString &root);
// Writes the bytes to a temporary file beside `path`, mode 0600, then renames it into place:
// a crash leaves the old file or the new one, never a half-written one.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);
// Removes the temporary files a killed writer left beside `path` ("<name>.tmp-*", and the
// "<name>.XXXXXX" ones of Qt's safe writes) once they are older than any live write takes;
// answers how many went.
int removeStaleTemporaries(const QString &path);
} // namespace FileUtil
