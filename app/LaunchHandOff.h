#pragma once

// The shell taking over from the launch screen (app/LaunchScreen.h) at the end of the launch.

#include <QImage>
#include <QString>

class QWidget;

namespace launch {

struct HandOff;

// Keeps `image` for `identity` at `path` (readSnapshot() reads it back), replacing whatever is
// there: the file is written anew beside it, mode 0600, in a folder of mode 0700, and renamed over
// the entry itself (a link there is replaced, never written through). False when nothing was kept.
bool writeSnapshot(const QString &path, quint64 identity, const QImage &image);

// Before the shell is shown: it opens where the launch screen is, over it.
void placeShellAtLaunchScreen(const HandOff &handOff);

// `shell` drawn as its first frame will be, without the phone's status strip (its time is the
// phone's, not the app's): the next start's launch screen.
QImage shellPicture(QWidget *shell);

// Once the shell is shown: keeps its picture for the next start (written on a worker) when the one
// kept is not current, and closes the launch screen when the shell's first frame is out.
void takeOverFromLaunchScreen(QWidget *shell, const HandOff &handOff);

} // namespace launch
