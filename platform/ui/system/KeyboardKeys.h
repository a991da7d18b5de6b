#pragma once

#include "platform/ui/system/SystemKeyboard.h"

#include <QRectF>
#include <QString>

#include <vector>

// The emulated keyboard's keys, worked out from what it shows without any widget: which keys a
// layout has, where each lies on the panel, and what each types.
namespace ui {

struct Key {
    enum class Kind { Type, Shift, Delete, Page, Return };
    QString caption;
    int code;
    QString text; // what the key types; empty for keys that type nothing (shift, delete, pages)
    QRectF rect;
    Kind kind = Kind::Type;
    SystemKeyboard::Layout page = SystemKeyboard::Layout::Letters; // where a page key leads
};

// What the keyboard shows for one input: its layout, shift, and its return key.
struct KeyboardState {
    SystemKeyboard::Layout layout = SystemKeyboard::Layout::Letters;
    bool shifted = false;
    Qt::InputMethodHints hints;
    QString returnCaption;
    bool multiLine = false;
};

// The keys of a layout over a panel of the given size: the phone's letter keyboard of four rows with
// its digits and symbols pages, or its number pad of three columns.
std::vector<Key> keysFor(const KeyboardState &state, qreal width, qreal height);

} // namespace ui
