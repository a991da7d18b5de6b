#include "app/LaunchScreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

namespace launch {

namespace {

// The file: this header, then the rows of pixels (RGB32, width * 4 bytes each) as they are in
// memory. It is the program's own cache, read back on the machine that wrote it, so the numbers are
// in the machine's order.
struct Header {
    char magic[8];
    quint64 identity;
    double ratio;     // the device pixel ratio it was drawn at
    qint32 width;     // pixels
    qint32 height;    // pixels
    quint32 checksum; // CRC-32 of the pixels
    quint32 reserved; // 0
};
static_assert(sizeof(Header) == 40);

constexpr char kMagic[8] = {'Z', 'V', 'L', 'N', 'C', 'H', '0', '2'};

// CRC-32 (zlib's, some 0.2 ms for the megabyte of a picture at pixel ratio 1).
quint32 checksumOf(const char *data, qint64 size) {
    return quint32(::crc32_z(::crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data), size_t(size)));
}

bool readFully(int fd, char *into, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, into, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        size -= n;
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The picture's size for `points` at `ratio`, as the shell's grab makes it.
QSize pixelsOf(QSize points, double ratio) {
    return (QSizeF(points) * ratio).toSize();
}

bool ratioKept(double ratio) {
    return std::isfinite(ratio) && ratio >= kMinRatio && ratio <= kMaxRatio;
}

} // namespace

QString snapshotPath() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/launch-screen");
}

quint64 buildIdentity(const QString &libraryPath) {
    struct stat info {};
    if (::stat(QFile::encodeName(libraryPath).constData(), &info) != 0)
        return 0;
    // FNV-1a over the fields.
    quint64 hash = 14695981039346656037ULL;
    for (const quint64 field : {quint64(info.st_dev), quint64(info.st_ino), quint64(info.st_size),
                                quint64(info.st_ctim.tv_sec), quint64(info.st_ctim.tv_nsec)}) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= (field >> (byte * 8)) & 0xff;
            hash *= 1099511628211ULL;
        }
    }
    return hash ? hash : 1;
}

QImage readSnapshot(const QString &path, quint64 identity, QSize points, QByteArray *storage) {
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    // Anything but a plain file is passed over unopened (opening a pipe would wait for a writer, a
    // device could do anything), and a link is not followed, then or at the open.
    if (identity == 0 || ::lstat(name.constData(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return {};
    const FileDescriptor fd(
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    Header header{};
    if (!readFully(fd.get(), reinterpret_cast<char *>(&header), sizeof header) ||
        std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.identity != identity ||
        !ratioKept(header.ratio) || QSize(header.width, header.height) != pixelsOf(points, header.ratio) ||
        header.width <= 0 || header.height <= 0)
        return {};
    const qint64 bytes = qint64(header.width) * 4 * header.height;
    if (info.st_size != qint64(sizeof header) + bytes)
        return {};
    QByteArray data(bytes, Qt::Uninitialized);
    if (!readFully(fd.get(), data.data(), bytes) || checksumOf(data.constData(), bytes) != header.checksum)
        return {};
    *storage = data;
    QImage image(reinterpret_cast<const uchar *>(storage->constData()), header.width, header.height,
                 header.width * 4, QImage::Format_RGB32);
    image.setDevicePixelRatio(header.ratio);
    return image;
}

QByteArray snapshotFile(quint64 identity, const QImage &image) {
    if (image.isNull() || !ratioKept(image.devicePixelRatio()))
        return {};
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.identity = identity;
    header.ratio = image.devicePixelRatio();
    header.width = pixels.width();
    header.height = pixels.height();
    const qsizetype row = qsizetype(pixels.width()) * 4;
    QByteArray file(qsizetype(sizeof header) + row * pixels.height(), Qt::Uninitialized);
    char *at = file.data() + sizeof header;
    for (int y = 0; y < pixels.height(); ++y, at += row)
        std::memcpy(at, pixels.constScanLine(y), size_t(row));
    header.checksum = checksumOf(file.constData() + sizeof header, file.size() - qsizetype(sizeof header));
    std::memcpy(file.data(), &header, sizeof header);
    return file;
}

LaunchScreen::LaunchScreen(QImage picture, QByteArray storage)
    : QWidget(nullptr), m_storage(std::move(storage)), m_picture(std::move(picture)) {
    setWindowTitle(QStringLiteral("Zorv"));
    setWindowRole(QLatin1String(kRole));
    setFixedSize(m_picture.deviceIndependentSize().toSize());
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LaunchScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_picture);
    m_painted = true;
}

void LaunchScreen::closeEvent(QCloseEvent *event) {
    m_closed = true;
    QWidget::closeEvent(event);
}

void readFontConfiguration() {
    FcInit();
}

void prepareShellFonts() {
    // As the shell writes them, and only that (a face's pages load as its glyphs are drawn): its tab
    // titles in the application's font at 10 pixels, its status strip's time in bold at 12
    // (ui::systemFont, ui::boldSystemFont).
    QImage scratch(32, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    for (const auto &[pixels, bold, text] : {std::tuple{10, false, QStringLiteral("首页 栏目 直播 我的")},
                                             std::tuple{12, true, QStringLiteral("0123456789:")}}) {
        QFont font = QApplication::font();
        font.setPixelSize(pixels);
        font.setBold(bold);
        painter.setFont(font);
        painter.drawText(0, 12, text);
    }
}

} // namespace launch
