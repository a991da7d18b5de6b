#pragma once

#include <QtGlobal>

class QWidget;

namespace ui {

// Whether the window's busiest parts (a video's pictures and what lies over them, the steps of
// what moves on its own) may be drawn straight into the window's buffer beside Qt's own repaint,
// and how often a drawer had to leave its draw to Qt, and why.
//
// Decided once, at the first question: off with ZORV_DRAW_THROUGH_QT=1 (everything is painted
// through Qt, as any widget), and off on a platform whose window buffer is not known to hold what
// Qt painted as a plain picture (only X11 and the offscreen platform are). Each draw further needs
// a window that Qt sends to the screen from that picture as it stands (`admits`). Every fallback
// is right by itself: the drawer asks Qt for a repaint, which paints all that lies there.
//
// With ZORV_DRAWING_COUNTS=FILE the counts live in that file (a `Counts`, written as they change),
// so that a benchmark reads them from a client it measures, however the client ends.
class StraightDrawing {
public:
    enum class Fallback : int {
        SwitchedOff,    // ZORV_DRAW_THROUGH_QT
        Unsupported,    // a platform or a window buffer the straight draws do not know
        NotShown,       // hidden, updates off, nothing to show yet, or its window not on the screen
        NotPaintedHere, // moved, resized or clipped anew since Qt last painted it: Qt's repaint is due
        CoverMoving,    // Qt painted over it by itself lately (a fade): the picture goes with Qt's pass
        Covered,        // something it does not draw itself lies over it
        Affected,       // an effect (a fade, a shadow) on it or on the way up
        PictureUnder,   // a step over a picture that changed since Qt painted under it
        NothingKept,    // a step whose background Qt has not painted whole yet
        Count
    };
    static constexpr int kFallbacks = int(Fallback::Count);

    struct Counts {
        quint64 magic;   // kCountsMagic once written
        qint64 drawn;    // draws straight into the window's buffer
        qint64 unwaited; // of those, draws that skipped the buffer's wait for the X server
        qint64 fallbacks[kFallbacks];
        qint64 putByWorker; // a mover's steps put from the worker's thread (StepWorker), atomically
        qint64 copied; // of the draws, those copied into the buffer with no painter (a picture's own look
                       // and the kept cover over it)
        qint64 picturesByWorker; // a video's pictures put from the decoder's thread (StepWorker), atomically
    };
    static constexpr quint64 kCountsMagic = 0x7a6f7276'64726177; // "zorvdraw"

    static bool isOn();
    // Whether a draw straight into `top`'s buffer may be made now, counting why not: the drawing
    // on, and a window whose buffer Qt sends to the screen as the picture it is. A window with a
    // widget drawn through OpenGL in it (a web view) is composed by Qt from textures instead, and
    // what is written into its buffer shows only with Qt's next pass.
    static bool admits(const QWidget *top);
    static const char *name(Fallback why);

    static void countDrawn(bool unwaited);
    static void countCopied();
    // A step the worker put (any thread), and their count.
    static void countPutByWorker();
    static qint64 putByWorker();
    // A picture the worker put (any thread), and their count.
    static void countPictureByWorker();
    static qint64 picturesByWorker();
    // Counts a fallback and returns false, for `return fellBack(...)`.
    static bool fellBack(Fallback why);
    static const Counts &counts();
};

} // namespace ui
