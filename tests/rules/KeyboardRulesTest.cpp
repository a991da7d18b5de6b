// The keyboards' rules without a keyboard on screen: how a frame change moves the chat
// keyboards, and the emulated keyboard's keys for each layout.
#include "interaction/keyboard/KeyboardFrameChange.h"
#include "platform/ui/system/KeyboardKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

// The top edge decides the direction. 667 is the screen's height, and 451 + 216 = 667 is a
// keyboard standing on its bottom edge. Rising needs a higher end and a height to start from. A
// move down counts as Leaving only when it is animated and reaches the edge, whereas with duration
// 0 any move down is DroppingAtOnce.
TEST(KeyboardFrameChangeRule, MovesByWhereTheKeyboardStartsAndEnds) {
    using Move = KeyboardFrameChange::Move;
    struct Row {
        const char *what;
        QRectF begin, end;
        double duration;
        Move move;
    } rows[] = {
        {"comes up", {0, 667, 375, 216}, {0, 451, 375, 216}, 0.25, Move::Rising},
        {"grows taller", {0, 451, 375, 216}, {0, 400, 375, 267}, 0.25, Move::Rising},
        {"no height before: not rising", {0, 667, 375, 0}, {0, 451, 375, 216}, 0.25, Move::None},
        {"leaves below the screen", {0, 451, 375, 216}, {0, 667, 375, 216}, 0.25, Move::Leaving},
        {"drops at once", {0, 451, 375, 216}, {0, 667, 375, 216}, 0, Move::DroppingAtOnce},
        {"drops at once, not to the edge", {0, 400, 375, 216}, {0, 451, 375, 216}, 0, Move::DroppingAtOnce},
        {"moves down animated, not to the edge", {0, 400, 375, 216}, {0, 451, 375, 216}, 0.25, Move::None},
        {"stays", {0, 451, 375, 216}, {0, 451, 375, 216}, 0.25, Move::None},
    };
    for (const Row &row : rows) {
        KeyboardFrameChange change;
        change.begin = row.begin;
        change.end = row.end;
        change.duration = row.duration;
        EXPECT_EQ(change.move(667), row.move) << row.what;
    }
}

namespace {

// The pointer leads into the caller's vector, so that vector must outlive it and stay unchanged.
// Null means that no key has the caption.
const ui::Key *keyCaptioned(const std::vector<ui::Key> &keys, const QString &caption) {
    const auto it =
        std::find_if(keys.begin(), keys.end(), [&](const ui::Key &k) { return k.caption == caption; });
    return it == keys.end() ? nullptr : &*it;
}

} // namespace

TEST(KeyboardKeys, EachLayoutTilesThePanelAndLeadsToTheOthers) {
    using Layout = ui::SystemKeyboard::Layout;
    const qreal w = 375, h = 216;
    struct Row {
        Layout layout;
        Qt::InputMethodHints hints;
        size_t count;
        const char *pageKey; // the key that leaves this page ("" for none)
        Layout leadsTo;
    } rows[] = {
        {Layout::Letters, {}, 33, "123", Layout::Digits},
        {Layout::Digits, {}, 30, "#+=", Layout::Symbols},
        {Layout::Symbols, {}, 30, "ABC", Layout::Letters},
        {Layout::NumberPad, Qt::ImhDigitsOnly, 12, "", Layout::Letters},
    };
    for (const Row &row : rows) {
        ui::KeyboardState state;
        state.layout = row.layout;
        state.hints = row.hints;
        // The caption is set by the test so that the return key can be found by it below. Its kind
        // is then checked separately.
        state.returnCaption = QStringLiteral("完成");
        const std::vector<ui::Key> keys = ui::keysFor(state, w, h);
        EXPECT_EQ(keys.size(), row.count) << int(row.layout);
        // Both geometry checks allow shared edges: contains() accepts a key that touches the
        // panel's border, and intersects() is false for two keys that merely touch. Neighbours may
        // therefore tile without gaps. Every pair is compared once, which for the 33 letter keys
        // makes 528 pairs.
        for (const ui::Key &k : keys)
            EXPECT_TRUE(QRectF(0, 0, w, h).contains(k.rect)) << qPrintable(k.caption);
        for (size_t i = 0; i < keys.size(); ++i)
            for (size_t j = i + 1; j < keys.size(); ++j)
                EXPECT_FALSE(keys[i].rect.intersects(keys[j].rect))
                    << qPrintable(keys[i].caption) << " over " << qPrintable(keys[j].caption);
        EXPECT_NE(keyCaptioned(keys, QStringLiteral("⌫")), nullptr);
        const ui::Key *ret = keyCaptioned(keys, QStringLiteral("完成"));
        // ASSERT and not EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(ret, nullptr) << int(row.layout);
        EXPECT_EQ(ret->kind, ui::Key::Kind::Return);
        // A layout without a page key skips this check, so the leadsTo value in its row is never
        // compared.
        if (*row.pageKey) {
            const ui::Key *page = keyCaptioned(keys, QString::fromUtf8(row.pageKey));
            ASSERT_NE(page, nullptr) << row.pageKey;
            EXPECT_EQ(page->page, row.leadsTo);
        }
    }
}

TEST(KeyboardKeys, ShiftTypesCapitalsAndNumericHintsTakeTheFreeCorner) {
    ui::KeyboardState state;
    state.shifted = true;
    const std::vector<ui::Key> upper = ui::keysFor(state, 375, 216);
    const ui::Key *q = keyCaptioned(upper, QStringLiteral("Q"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text, QStringLiteral("Q"));
    // The key code names the key and not the character, so shift changes caption and text while
    // the code stays Key_Q.
    EXPECT_EQ(q->code, int(Qt::Key_Q));

    // Starting from a fresh state also clears the shift set above.
    state = {};
    state.layout = ui::SystemKeyboard::Layout::NumberPad;
    state.returnCaption = QStringLiteral("下一项");
    struct Row {
        Qt::InputMethodHints hints;
        const char *corner;
    } rows[] = {
        {Qt::ImhDigitsOnly, "下一项"},
        {Qt::ImhFormattedNumbersOnly, "."},
        {Qt::ImhDialableCharactersOnly, "+"},
    };
    for (const Row &row : rows) {
        state.hints = row.hints;
        const std::vector<ui::Key> keys = ui::keysFor(state, 375, 216);
        const ui::Key *corner = keyCaptioned(keys, QString::fromUtf8(row.corner));
        ASSERT_NE(corner, nullptr) << row.corner;
        // The pad is 3 columns by 4 rows, so a key is 375 / 3 = 125 wide and 216 / 4 = 54 high.
        // The free corner is bottom left, at y = 3 * 54 = 162. The hints change what stands there,
        // not where it is.
        EXPECT_EQ(corner->rect, QRectF(0, 162, 125, 54)) << row.corner;
    }
}

// When input events were made, learnt from their stamps on the window system's own clock: the
// smallest gap between handling and stamp is the clocks' offset; an event with a larger one waited.
TEST(InputEventTimes, AnEventThatWaitedWasMadeBeforeItWasHandled) {
    // One object sees all the rows, so their order matters. The first event sets the gap at 100.0
    // - 9000.0 = -8900.0 s. The third has -8899.6, which is 0.4 more, so it was made at 100.7. In
    // the last row the old gap of 4.6 would give 30.5 + 4.6 = 35.1. It was learnt 35 s earlier and
    // no longer counts, so the answer is 40.0.
    ui::InputEventTimes times;
    const struct {
        const char *what;
        quint64 stampMs;
        double handledAt, madeAt;
    } events[] = {
        {"the first event tells the offset", 9'000'000, 100.0, 100.0},
        {"handled as soon as made", 9'000'500, 100.5, 100.5},
        {"waited 0.4 s behind a busy thread", 9'000'700, 101.1, 100.7},
        {"a smaller gap is the better offset", 9'001'500, 101.4, 101.4},
        {"and counts from then on", 9'001'600, 101.6, 101.5},
        {"stamps that wrapped are another clock", 200, 102.0, 102.0},
        {"learnt afresh", 300, 102.3, 102.1},
        {"our clock going back is another clock too", 400, 5.0, 5.0},
        {"gaps learnt over 30 s ago are forgotten", 30'500, 40.0, 40.0},
    };
    for (const auto &e : events)
        EXPECT_NEAR(times.madeAt(e.stampMs, e.handledAt), e.madeAt, 1e-9) << e.what;
}

TEST(InputEventTimes, ReplacedKeysTakePressesMadeOnceTheyHadBeenInSightAWhile) {
    // The first time is when the press was made, the second when the keys were replaced. A press
    // made before the change, or less than the settling time after it, is not for the new keys.
    // One made exactly at the settling time is.
    EXPECT_FALSE(ui::pressTakesReplacedKeys(9.9, 10.0));
    EXPECT_FALSE(ui::pressTakesReplacedKeys(10.299, 10.0));
    EXPECT_TRUE(ui::pressTakesReplacedKeys(10.0 + ui::SystemKeyboard::kKeysSettleSeconds, 10.0));
    EXPECT_TRUE(ui::pressTakesReplacedKeys(12.0, 10.0));
}
