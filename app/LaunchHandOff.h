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
// kept is not current, and closes the launch screen when the shell's first frame is out. From then
// on a login or a logout outdates the picture (launchPictureOutdated()).
void takeOverFromLaunchScreen(QWidget *shell, const HandOff &handOff);

// What the shell's first frame shows changed since the take-over (the user, the red dot over
// "我的"): the kept picture would show the next start what is no longer so, a logged-out user's dot
// say. It is removed on a worker, after any write of this run (a write still waiting writes
// nothing), and the next start, finding none, keeps a picture of its own first frame.
void launchPictureOutdated();

} // namespace launch
