#include "platform/foundation/FileUtil.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A write keeps its temporary file for milliseconds; one this old was left by a killed process.
constexpr qint64 kStaleTemporaryAge_s = 10;
} // namespace

bool FileUtil::ensurePrivateDir(const QString &path) {
    if (path.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // Every folder made here is the owner's from the start: mkpath would give the parents the
    // usual 0755, and the folders beneath them would be listable by anyone.
    QStringList missing;
    for (QString at = target; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at)
            break;
        at = up;
    }
    for (const QString &dir : std::as_const(missing))
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    const QFileInfo info(target);
    if (!info.isDir())
        return false;
    // A folder an earlier build made open to others is closed now.
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
        QFile::setPermissions(target,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool FileUtil::makeOwnerOnly(const QString &path) {
    if (!QFileInfo::exists(path))
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
}

bool FileUtil::makeTreeOwnerOnly(const QString &root) {
    const auto close = [](const QByteArray &path) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || S_ISLNK(info.st_mode) || !(info.st_mode & 077))
            return true; // gone meanwhile, a link, or closed already
        return ::chmod(path.constData(), S_ISDIR(info.st_mode) ? 0700 : 0600) == 0;
    };
    bool ok = close(QFile::encodeName(root));
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = close(QFile::encodeName(it.next())) && ok;
    return ok;
}

bool FileUtil::writeFileAtomically(const QString &path, const QByteArray &bytes) {
    ensurePrivateDir(QFileInfo(path).absolutePath());
    // A unique temporary name created with mode 0600 from the start: the secret is never
    // readable by others, not even for a moment.
    const QByteArray target = QFile::encodeName(path);
    QByteArray tmpl = target + kTemporarySuffix + "XXXXXX";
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

int FileUtil::removeStaleTemporaries(const QString &path) {
    const QFileInfo target(path);
    const QString name = QRegularExpression::escape(target.fileName());
    static const QString pattern = QStringLiteral("^%1(%2.+|\\.[A-Za-z0-9]{6})$");
    const QRegularExpression temporary(
        pattern.arg(name, QRegularExpression::escape(QLatin1String(kTemporarySuffix))));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporaryAge_s);
    int removed = 0;
    const QFileInfoList entries = target.dir().entryInfoList({target.fileName() + QStringLiteral(".*")},
                                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        if (temporary.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < staleBefore &&
            QFile::remove(entry.absoluteFilePath()))
            ++removed;
    return removed;
}
