#include "app/LaunchScreen.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstring>
#include <sys/stat.h>

namespace launch {

namespace {

// The file: this header, then the rows of pixels (RGB32) as they are in memory. It is the program's
// own cache, read back on the machine that wrote it, so the numbers are in the machine's order.
struct Header {
    char magic[8];
    quint64 identity;
    qint32 width;        // pixels
    qint32 height;       // pixels
    qint32 bytesPerLine; // width * 4
    qint32 ratioMilli;   // the device pixel ratio, times 1000
};
static_assert(sizeof(Header) == 32);

constexpr char kMagic[8] = {'Z', 'V', 'L', 'N', 'C', 'H', '0', '1'};
constexpr qint32 kMaxSide = 8192;

qint32 milli(qreal ratio) {
    return qint32(qRound(ratio * 1000));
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

QImage readSnapshot(const QString &path, quint64 identity, QByteArray *storage) {
    QFile file(path);
    if (identity == 0 || !file.open(QIODevice::ReadOnly))
        return {};
    Header header{};
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header) ||
        std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.identity != identity ||
        header.ratioMilli < 250 || header.ratioMilli > 16000 || header.width <= 0 || header.height <= 0 ||
        header.width > kMaxSide || header.height > kMaxSide || header.bytesPerLine != header.width * 4)
        return {};
    const qint64 pixels = qint64(header.bytesPerLine) * header.height;
    if (file.size() != qint64(sizeof header) + pixels)
        return {};
    QByteArray data(pixels, Qt::Uninitialized);
    if (file.read(data.data(), pixels) != pixels)
        return {};
    *storage = data;
    QImage image(reinterpret_cast<const uchar *>(storage->constData()), header.width, header.height,
                 header.bytesPerLine, QImage::Format_RGB32);
    image.setDevicePixelRatio(header.ratioMilli / 1000.0);
    return image;
}

bool writeSnapshot(const QString &path, quint64 identity, const QImage &image) {
    if (identity == 0 || image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide)
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.identity = identity;
    header.width = pixels.width();
    header.height = pixels.height();
    header.bytesPerLine = pixels.width() * 4;
    header.ratioMilli = milli(image.devicePixelRatio());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reinterpret_cast<const char *>(&header), sizeof header);
    for (int y = 0; y < pixels.height(); ++y)
        file.write(reinterpret_cast<const char *>(pixels.constScanLine(y)), header.bytesPerLine);
    return file.commit();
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
}

void LaunchScreen::closeEvent(QCloseEvent *event) {
    m_closed = true;
    QWidget::closeEvent(event);
}

} // namespace launch
