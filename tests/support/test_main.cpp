#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kiln/core/process_state.h"

namespace {

/// Drops all process-wide state after each test, so that no test sees what another left behind.
class CleanProcess : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { kiln::ProcessStates::DropAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CleanProcess);
    return RUN_ALL_TESTS();
}
