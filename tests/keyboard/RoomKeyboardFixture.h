#pragma once

// The room model's fixture for the keyboards' room tests.

#include "tests/room/RoomFixture.h"

namespace keyboardtest {

using RoomKeyboardFixture = roomtest::RoomFixture;

} // namespace keyboardtest
