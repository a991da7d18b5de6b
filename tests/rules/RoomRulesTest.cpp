// The room's pure rules: the chat list's scrolling and the texts filled with viewers' values.
#include "room/RoomText.h"
#include "room/ZVLivingRoomScrolling.h"

#include <gtest/gtest.h>

// The scrolling rule, as a table.
TEST(RoomScrolling, CountsLinesWhileReadingAndFollowsTheEndOtherwise) {
    struct Row {
        const char *what;
        // In row order: content height, list height, scroll offset, lines just added, screen mode,
        // unread count so far. The end lies at 1000 - 300 = 700, so offset 640 is 60 points above
        // it and still follows, while 639 is 61 above and counts.
        ZVLivingRoomScrolling::Input in;
        // Following the end resets the count, so 3 becomes 0; otherwise the new lines are added to
        // it, as in 2 + 30 = 32.
        qint64 unread;
        bool button;
        bool scroll;
    } rows[] = {
        {"at the end", {1000, 300, 700, 1, 1, 0}, 0, false, true},
        {"at the end: many lines at once", {1000, 300, 700, 30, 1, 0}, 0, false, true},
        {"60 points above the end", {1000, 300, 640, 1, 1, 3}, 0, false, true},
        {"61 points above: counted", {1000, 300, 639, 1, 1, 0}, 1, true, false},
        {"the next line counts on", {1000, 300, 639, 1, 1, 1}, 2, true, false},
        {"many lines at once count each", {1000, 300, 639, 30, 1, 2}, 32, true, false},
        {"landscape: counted, no button", {1000, 300, 0, 1, 2, 0}, 1, false, false},
        {"full portrait: no button", {1000, 300, 0, 1, 3, 4}, 5, false, false},
        {"scrolling stopped above: no new count", {1000, 300, 0, 0, 1, 2}, 2, true, false},
        {"content shorter than the list", {200, 300, 0, 1, 1, 2}, 0, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto out = ZVLivingRoomScrolling::decide(row.in);
        EXPECT_EQ(out.unread, row.unread);
        EXPECT_EQ(out.showButton, row.button);
        EXPECT_EQ(out.scrollToEnd, row.scroll);
    }
}

// Inserted values are not scanned again: the "%@" inside the first value stays as text, and the
// second value goes to the format's own second mark. A mark without a value becomes empty, and a
// value without a mark is dropped.
TEST(RoomTextTest, FillsEachMarkOnceAndNeverReadsValuesAsFormats) {
    struct Row {
        QString format;
        QStringList values;
        QString expected;
    } rows[] = {
        {"@%@ %@", {"凌霜", "hi"}, "@凌霜 hi"},
        {"@%@ %@", {"%@%1", "%@ <b>x</b>"}, "@%@%1 %@ <b>x</b>"},
        {"欢迎加入%@的直播间", {"%2"}, "欢迎加入%2的直播间"},
        {"%@和%@", {"一"}, "一和"},
        {"没有标记", {"x"}, "没有标记"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RoomText::fill(row.format, row.values), row.expected) << row.format.toStdString();
}
