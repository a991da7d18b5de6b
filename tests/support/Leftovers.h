#pragma once

#include <gtest/gtest.h>

namespace zorvtest {

// Clears what a test can leave behind in the process's shared state after its fixture is gone,
// so that the next test starts as it would alone, from the screens a fresh start shows: alerts
// and sheets still on screen (their handlers, which may point into the finished test, are
// dropped unrun), a room still open, the phone turned, an input still holding the keyboard up.
class LeftoversListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &) override;
};

} // namespace zorvtest
