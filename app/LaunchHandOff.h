#pragma once

// The shell taking over from the launch screen (app/LaunchScreen.h) at the end of the launch.

#include <QImage>

class QWidget;

namespace launch {

struct HandOff;

// Before the shell is shown: it opens where the launch screen is, over it.
void placeShellAtLaunchScreen(const HandOff &handOff);

// `shell` drawn as its first frame will be, without the phone's status strip (its time is the
// phone's, not the app's): the next start's launch screen.
QImage shellPicture(QWidget *shell);

// Once the shell is shown: keeps its picture for the next start (written on a worker) when the one
// kept is not current, and closes the launch screen when the shell's first frame is out.
void takeOverFromLaunchScreen(QWidget *shell, const HandOff &handOff);

} // namespace launch
