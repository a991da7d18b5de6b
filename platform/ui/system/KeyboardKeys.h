#pragma once

#include "platform/ui/system/SystemKeyboard.h"

#include <QRectF>
#include <QString>

#include <deque>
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

// When input events were made, on the program's monotonic clock (seconds). The window system stamps
// each event on a clock of its own (QInputEvent::timestamp(), milliseconds), which need not be
// ours; how the two stand is learnt from the events themselves. An event is handled at the earliest
// as it is made, so over the recent events the smallest gap between handling and stamp is the
// clocks' offset, and an event whose gap is larger waited that much longer behind a busy main
// thread.
class InputEventTimes {
public:
    // Gaps are learnt from the events handled within this long, the last kKept of them.
    static constexpr double kLearnSeconds = 30;
    static constexpr size_t kKept = 32;
    // A gap this much larger than the smallest is no wait but another clock (the stamps wrapped,
    // or another device stamps them): the learning starts over from it.
    static constexpr double kLongestWaitSeconds = 10;

    // Notes an event stamped `stampMs` that is being handled at `handledAt`, and gives the moment
    // it was made (never later than `handledAt`).
    double madeAt(quint64 stampMs, double handledAt);

private:
    struct Seen {
        double handledAt;
        double gap; // handling time less the stamp
    };
    std::deque<Seen> m_seen;
};

// Whether a press made at `madeAt` counts on keys that came into sight at `shownAt` (both on the
// program's clock) in place of another input's keys: the finger was aimed at what it saw, and keys
// count once they have been in sight for SystemKeyboard::kKeysSettleSeconds.
bool pressTakesReplacedKeys(double madeAt, double shownAt);

} // namespace ui
