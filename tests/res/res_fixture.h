#pragma once
// A clean engine with the resource types registered, and the engine's messages kept for checks.

#include <memory>
#include <string>
#include <vector>

#include "../support/core_fixture.h"
#include "kiln/core/log_stream.h"
#include "res/register_types.h"

namespace hbr::test {

class ResTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterResTypes();
        listener = kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType) {
            messages.emplace_back(message);
        });
    }
    void TearDown() override {
        kiln::debug::Unsubscribe(listener);
        CoreTest::TearDown();
    }
    /// How many engine messages contain `text`.
    int Logged(const std::string& text) const {
        int count = 0;
        for (const std::string& message : messages) count += message.find(text) != std::string::npos;
        return count;
    }

    std::vector<std::string> messages;
    int listener = 0;
};

}  // namespace hbr::test
