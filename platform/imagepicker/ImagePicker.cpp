/*
 * Asks for a picture through a file dialog that is opened, not waited for, and brings the answer
 * back through a queued call to the context. pick() takes either the file a test has set or the
 * one chosen in the dialog, and both ways end in deliver(). There an empty path stands for a
 * cancel, while any other path goes to editedJpeg() on a pool thread. The context is held through
 * a QPointer, which is looked at once more just before the callback runs.
 */
#include "platform/imagepicker/ImagePicker.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

namespace ImagePicker {

namespace {

// The outer optional tells whether a test has set an answer at all; pick() reads an inner one
// without a value as an empty path, that is, as a cancel.
std::optional<std::optional<QString>> &testFile() {
    static std::optional<std::optional<QString>> file;
    return file;
}

void deliver(QObject *context, const QString &path, std::function<void(const Result &)> done) {
    QPointer<QObject> guard(context);
    if (path.isEmpty()) {
        Result r;
        r.cancelled = true;
        // Queued although the answer is already known, so that done runs from the event loop and
        // not inside the call to pick().
        QMetaObject::invokeMethod(
            context,
            [guard, done, r] {
                if (guard && done)
                    done(r);
            },
            Qt::QueuedConnection);
        return;
    }
    // Decoding and encoding a camera-sized picture takes long: a worker does it.
    QThreadPool::globalInstance()->start([guard, path, done] {
        const Result r = editedJpeg(path);
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, done, r] {
                if (guard && done)
                    done(r);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

bool isSourceTypeAvailable(Source source) {
    return source == Source::PhotoLibrary;
}

void setChosenFileForTesting(std::optional<QString> path) {
    // No value brings the real chooser back; an empty string is still a value and plays a
    // cancelled chooser.
    if (path)
        testFile() = path;
    else
        testFile().reset();
}

Result editedJpeg(const QString &path) {
    Result r;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that the width, height and crop below are
    // those of the upright picture.
    reader.setAutoTransform(true);
    reader.setAllocationLimit(512); // megabytes; a picture beyond it is refused, not decoded
    QImage image = reader.read();
    if (image.isNull()) {
        r.error = reader.errorString();
        return r;
    }
    // A 4000 x 3000 picture gives a side of 3000, cut from x = 500, y = 0, and is then scaled down
    // to kMaxSide. One of 800 x 600 becomes 600 x 600 and is not enlarged.
    const int side = qMin(image.width(), image.height());
    image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    if (side > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer(&r.jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        r.error = writer.errorString();
        // Bytes written before the failure are dropped, so a result with an error carries neither
        // data nor an image.
        r.jpeg.clear();
        return r;
    }
    r.image = QImage::fromData(r.jpeg, "JPEG");
    return r;
}

QString libraryFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists())
        return pictures;
    return QDir::homePath();
}

void pick(Source source, QWidget *parent, QObject *context, std::function<void(const Result &)> done) {
    if (!isSourceTypeAvailable(source))
        return;
    if (testFile()) {
        deliver(context, testFile()->value_or(QString()), std::move(done));
        return;
    }
    auto *dialog = new QFileDialog(parent, QString(), libraryFolder(),
                                   QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QObject> guard(context);
    // An accepted dialog emits fileSelected and finished; the flag, shared by both slots, keeps
    // the second from reporting a cancel for a file already chosen.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [guard, done, answered](const QString &file) {
                         *answered = true;
                         if (guard)
                             deliver(guard, file, done);
                     });
    QObject::connect(dialog, &QDialog::finished, dialog, [guard, done, answered](int) {
        if (!*answered && guard)
            deliver(guard, QString(), done);
    });
    dialog->open();
}

} // namespace ImagePicker
