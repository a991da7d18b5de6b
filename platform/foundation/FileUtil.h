#pragma once

#include <QByteArray>
#include <QString>

namespace FileUtil {
// Creates the folder (and parents) readable only by its owner when it does not exist yet.
bool ensurePrivateDir(const QString &path);
// Sets the file's mode to 0600 when it exists.
bool makeOwnerOnly(const QString &path);
// Writes the bytes to a temporary file beside `path`, mode 0600, then renames it into place:
// a crash leaves the old file or the new one, never a half-written one.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);
} // namespace FileUtil
