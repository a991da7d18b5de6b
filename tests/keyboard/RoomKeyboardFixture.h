#pragma once

// The room model's fixture for the keyboards' room tests.

#include "tests/room/RoomFixture.h"

namespace keyboardtest {

class RoomKeyboardFixture : public roomtest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // The room model keeps the time of the last send attempt for the whole program. The room
        // screen test sends on the real clock, which is ahead of every test's manual clock: the
        // next test's first line would count as sent too soon after it.
        roomtest::model().resetSendMarkForTesting();
    }
};

} // namespace keyboardtest
