#include "platform/foundation/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool FileUtil::ensurePrivateDir(const QString &path) {
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool FileUtil::makeOwnerOnly(const QString &path) {
    if (!QFileInfo::exists(path))
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
}

bool FileUtil::writeFileAtomically(const QString &path, const QByteArray &bytes) {
    ensurePrivateDir(QFileInfo(path).absolutePath());
    // A unique temporary name created with mode 0600 from the start: the secret is never
    // readable by others, not even for a moment.
    const QByteArray target = QFile::encodeName(path);
    QByteArray tmpl = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // mkstemp creates the file with mode 0600
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += n;
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmpl.constData(), target.constData()) != 0) {
        ::unlink(tmpl.constData());
        return false;
    }
    return true;
}
