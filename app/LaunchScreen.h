#pragma once

// The launch screen: the picture of the tab shell's first frame, kept from an earlier start, which
// main() shows in a window of its own as soon as the application object is made, while the
// program's own libraries load behind it (as a phone shows an app's launch screen while the app
// starts). The shell, once it has drawn its own first frame in its window at the same place, closes
// it.
//
// The picture is the shell's own drawing (ui::Screen rendered just before its first frame), so what
// the launch screen shows is what the shell draws; it is kept for one build of the program (whose
// phone size is fixed) and one pixel ratio, and made again when either differs. This source is built
// into the program (which writes the picture) and into main()'s executable (which shows it).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

namespace launch {

// <cache folder>/launch-screen (the application's names must be set).
QString snapshotPath();

// What tells one build of the program's library at `libraryPath` from another: its file's device,
// inode, size and change time. 0 when there is no such file.
quint64 buildIdentity(const QString &libraryPath);

// The picture at `path` if it was written by writeSnapshot() for `identity` and is whole, with the
// pixel ratio it was drawn at; a null image otherwise (no file, another build, a short or altered
// file). The image refers to `storage`, which must outlive it.
QImage readSnapshot(const QString &path, quint64 identity, QByteArray *storage);

// Writes `image` for `identity` to `path`, whole or not at all (a new file renamed over the old).
bool writeSnapshot(const QString &path, quint64 identity, const QImage &image);

// The launch screen's window: the picture, at its own size, untouched by input. Closing it (the
// window manager's close button) while the program loads ends the start. Its window role is
// kRole ("launch-screen"), which tells it from the shell's window on the X server.
inline constexpr char kRole[] = "launch-screen";
class LaunchScreen : public QWidget {
public:
    LaunchScreen(QImage picture, QByteArray storage);

    bool wasClosed() const { return m_closed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QByteArray m_storage;
    QImage m_picture;
    bool m_closed = false;
};

// What main() hands the program: the launch screen shown (null when none was), and where and for
// which build the shell's picture is kept, with whether the picture there is current.
struct HandOff {
    LaunchScreen *screen = nullptr;
    QString snapshotPath;
    quint64 identity = 0;
    bool snapshotCurrent = false;
};

} // namespace launch
