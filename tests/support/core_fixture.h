#pragma once
// A clean engine for each test: the core types registered, nothing loaded.

#include <gtest/gtest.h>

#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"

namespace test {

class CoreTest : public testing::Test {
protected:
    void SetUp() override { kiln::RegisterCoreTypes(); }
    void TearDown() override {
        kiln::Engine::Shutdown();
        kiln::ProcessStates::DropAll();
    }
    /// Runs whole frames.
    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) kiln::Engine::RunFrame();
    }
};

}  // namespace test
