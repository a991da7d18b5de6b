#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The phone's image picker with editing, on a desktop: the photo library is the desktop's file
// chooser (opened without a nested event loop); the picture is cropped to a centred square, scaled
// to at most 1080 pixels a side and encoded as JPEG at quality 20, off the main thread. There is no
// camera on this platform.
namespace ImagePicker {

enum class Source { Camera = 0, PhotoLibrary = 1 };

struct Result {
    bool cancelled = false;
    QString error; // a picture that could not be read
    QByteArray jpeg;
    QImage image; // the picture made back from the JPEG data
};

constexpr int kMaxSide = 1080;
constexpr int kJpegQuality = 20;

bool isSourceTypeAvailable(Source source);

// Where the chooser opens, as a phone's album does on the user's pictures: the pictures folder,
// or the home folder when there is none (never the folder the program was started in).
QString libraryFolder();

// Asks for a picture and answers once on the main thread, unless the context is gone by then.
void pick(Source source, QWidget *parent, QObject *context, std::function<void(const Result &)> done);

// The edit and encoding step, on the calling thread.
Result editedJpeg(const QString &path);

// Tests name the file the chooser would return (empty: the chooser is cancelled).
void setChosenFileForTesting(std::optional<QString> path);

} // namespace ImagePicker
