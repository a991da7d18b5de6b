#pragma once

// The launch screen: the picture of the tab shell's first frame, kept from an earlier start, which
// main() shows in a window of its own as soon as the application object is made, while the
// program's own libraries load behind it (as a phone shows an app's launch screen while the app
// starts). The shell, once it has drawn its own first frame in its window at the same place, closes
// it.
//
// The picture is the shell's own drawing (ui::Screen rendered just before its first frame), so what
// the launch screen shows is what the shell draws; it is kept for one build of the program (whose
// phone size is fixed) and one pixel ratio, and made again when either differs. This source is in a
// library of its own (libzorvlaunch), linked by main()'s executable (which reads and shows the
// picture) and by the program (which writes it, app/LaunchHandOff.h).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

namespace launch {

// The shell's size in points at its first frame: the phone's portrait screen
// (ui::Screen::portraitSize() of the client, which sets no other).
inline constexpr QSize kPoints(375, 667);

// The pixel ratios a picture is kept for. Beyond the highest, a start goes without a launch screen:
// a picture's size is bounded before anything but its header is read.
inline constexpr qreal kMinRatio = 0.5;
inline constexpr qreal kMaxRatio = 4;

// <cache folder>/launch-screen (the application's names must be set).
QString snapshotPath();

// What tells one build of the program's library at `libraryPath` from another: its file's device,
// inode, size and change time. 0 when there is no such file.
quint64 buildIdentity(const QString &libraryPath);

// The picture at `path` if it was kept for `identity`, is of the size the launch screen asks for
// (`points` times the pixel ratio it was drawn at) and whole (its checksum holds), with that pixel
// ratio; a null image otherwise. Only a plain file is read, never through a link, and nothing else
// there is opened (a pipe would block the start). The image refers to `storage`, which must outlive
// it.
QImage readSnapshot(const QString &path, quint64 identity, QSize points, QByteArray *storage);

// The file readSnapshot() reads back: `image` kept for `identity`. Empty for a pixel ratio outside
// kMinRatio..kMaxRatio.
QByteArray snapshotFile(quint64 identity, const QImage &image);

// The launch screen's window: the picture, at its own size, untouched by input. Closing it (the
// window manager's close button) while the program loads ends the start. Its window role is
// kRole ("launch-screen"), which tells it from the shell's window on the X server.
inline constexpr char kRole[] = "launch-screen";
class LaunchScreen : public QWidget {
public:
    LaunchScreen(QImage picture, QByteArray storage);

    bool wasClosed() const { return m_closed; }
    // Whether it has drawn its picture once.
    bool painted() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QByteArray m_storage;
    QImage m_picture;
    bool m_closed = false;
    bool m_painted = false;
};

// Reads fontconfig's configuration and the caches of the installed fonts, which Qt's font database
// asks for at the first text drawn: on any thread, also before the application object exists.
void readFontConfiguration();

// Sets Qt's font database up and loads the faces the shell's first frame writes with (its tab
// titles and status strip: the application's font, Chinese, regular and bold), by drawing such
// text into a scratch picture: on a thread beside the shell's making, or while the main thread
// waits for the program behind a launch screen, instead of at the shell's first frame.
void prepareShellFonts();

// What main() hands the program: the launch screen shown (null when none was), and where and for
// which build the shell's picture is kept, with whether the picture there is current.
struct HandOff {
    LaunchScreen *screen = nullptr;
    QString snapshotPath;
    quint64 identity = 0;
    bool snapshotCurrent = false;
};

} // namespace launch
