#pragma once

#include <QRect>

#include <vector>

class QWidget;

namespace ui {

// Where a widget stands among the widgets of its window, found in one walk up its parents. It is
// the one answer to "can it be seen" (an animation stands still for nobody), "may it draw straight
// into the window" (nothing but Qt knows what an effect or a widget over it does to its pixels)
// and "what lies over it" (the video keeps its own siblings over it as pictures).
struct Stacking {
    // A widget stacked over it: a later sibling of it (level 0), of its parent (level 1), and so
    // on up to the window, overlapping the part of it inside its parents (one faded out all the
    // way paints nothing there and is not among them).
    struct Over {
        QWidget *widget;
        int level;
    };

    bool shown = false;    // visible, updates on, in a window that is on the screen
    bool seen = false;     // shown, not faded out, some of it inside its parents and not wholly
                           // under a widget that paints an opaque background
    bool affected = false; // an effect (a fade, a shadow) lies on it or on a parent
    QRect area;            // the part of it inside its parents, in the window's coordinates
    std::vector<Over> over;

    // Whether something lies over it from level `level` up (0: anything at all).
    bool coveredFrom(int level) const;
    // Whether it may draw straight into the window, as what lies over it from level `level` up
    // allows: shown, unaffected and uncovered there.
    bool drawableFrom(int level) const { return shown && !affected && !coveredFrom(level); }
};

Stacking stackingOf(const QWidget *w);

// A widget faded out all the way: Qt's opacity effect then draws nothing of it nor of its
// children, so it lies over nothing (it is back among what covers others as soon as it fades in).
bool paintsNothing(const QWidget *w);

} // namespace ui
