/*
 * Finds how much of a widget its parents leave to see and what lies over that. stackingOf climbs
 * to the window, clipping the area, noting effects and collecting overlapping later siblings;
 * paintsNothing drops the fully faded ones and coversOpaquely tells whether one hides the rest.
 * When nothing is left inside a parent, the walk ends early with seen false and area empty.
 */
#include "platform/ui/views/Stacking.h"

#include "platform/ui/views/View.h"

#include <QGraphicsEffect>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

// A widget that hides everything under it in `area` (its parent's coordinates).
bool coversOpaquely(const QWidget *w, const QRect &area) {
    // One widget must cover the area alone; two that hide half each do not count.
    if (!w->geometry().contains(area) || detail::presentationAlpha(w) < 1.0)
        return false;
    if (w->testAttribute(Qt::WA_OpaquePaintEvent))
        return true;
    if (w->autoFillBackground() && w->palette().brush(w->backgroundRole()).isOpaque())
        return true;
    const auto *view = qobject_cast<const View *>(w);
    // Rounded corners would let what is underneath show through.
    return view && view->backgroundColor().alpha() == 255 && view->cornerRadius() <= 0;
}

} // namespace

bool paintsNothing(const QWidget *w) {
    const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(w->graphicsEffect());
    return fade && fade->isEnabled() && qFuzzyIsNull(fade->opacity());
}

bool Stacking::coveredFrom(int level) const {
    return std::any_of(over.begin(), over.end(), [level](const Over &o) { return o.level >= level; });
}

Stacking stackingOf(const QWidget *w) {
    Stacking s;
    if (!w || !w->isVisible())
        return s;
    const QWidget *top = w->window();
    const QWindow *handle = top->windowHandle();
    s.shown = !top->isMinimized() && handle && handle->isExposed() && w->updatesEnabled();
    bool faded = false;
    bool hidden = false;
    QRect area = w->rect();
    int level = 0;
    for (const QWidget *c = w;; c = c->parentWidget(), ++level) {
        if (const QGraphicsEffect *effect = c->graphicsEffect(); effect && effect->isEnabled()) {
            s.affected = true;
            faded = faded || detail::presentationAlpha(c) < 0.01;
        }
        // Checked before the parent is used, since a window such as a dialog may have a parent
        // widget without lying inside it.
        if (c->isWindow())
            break;
        const QWidget *parent = c->parentWidget();
        // Now in the parent's coordinates, like the siblings' geometry below. A widget 50 wide at
        // x 80 in a parent 100 wide keeps 20.
        area = area.translated(c->pos()) & parent->rect();
        if (area.isEmpty())
            return s;
        // Qt stacks siblings in the order of their parent's children: those after it lie over it.
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(c) + 1; i < siblings.size(); ++i) {
            auto *sibling = qobject_cast<QWidget *>(siblings.at(i));
            if (!sibling || sibling->isWindow() || !sibling->isVisible() ||
                !sibling->geometry().intersects(area) || paintsNothing(sibling))
                continue;
            s.over.push_back({sibling, level});
            // The loop goes on once hidden is set, so that over still lists the remaining
            // siblings.
            hidden = hidden || coversOpaquely(sibling, area);
        }
    }
    s.area = area;
    s.seen = s.shown && !faded && !hidden;
    return s;
}

} // namespace ui
