#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace zorvtest {

// The permission bits of a file, folder or link itself (a link is not followed); -1 when it is
// not there.
inline int fileMode(const QString &path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Sets the permission bits, as an earlier build or another program may have left them.
inline bool setFileMode(const QString &path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

} // namespace zorvtest
