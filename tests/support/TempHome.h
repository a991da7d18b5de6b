#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace zorvtest {

// The temporary home folder of the running test (HOME and the XDG folders point into it,
// and the standard defaults and secret stores use files inside it).
QString homePath();

class TempHomeListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override;
    void OnTestEnd(const ::testing::TestInfo &) override;
};

} // namespace zorvtest
