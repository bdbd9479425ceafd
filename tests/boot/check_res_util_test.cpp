// The boot's runner of nested routines, driven by the engine's frames.

#include "boot/check_res_util.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"

namespace hbr::test {
namespace {

class Host final : public kiln::ScriptComponent {};

class NestedRunner : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::Types::Register<Host, kiln::ScriptComponent>();
        host = (new kiln::Sceno("Host"))->AddComponent<Host>();
    }
    /// Notes `what` with the frame it happened on.
    void Note(const std::string& what) {
        notes.push_back(what + "@" + std::to_string(kiln::Time::frameCount()));
    }

    kiln::Routine Inner(int frames) {
        Note("inner begins");
        for (int i = 0; i < frames; ++i) co_yield nullptr;
        Note("inner ends");
    }
    kiln::Routine Empty() {
        Note("empty");
        co_return;
    }
    kiln::Routine Outer() {
        Note("outer begins");
        kiln::Routine inner = Inner(2);
        co_yield std::move(inner);
        Note("after inner");
        kiln::Routine empty = Empty();
        co_yield std::move(empty);
        Note("after empty");
    }
    kiln::Routine Failing() {
        Note("failing");
        co_yield nullptr;
        throw std::runtime_error("the manifest is not JSON");
    }
    kiln::Routine OuterOfFailing() {
        kiln::Routine failing = Failing();
        co_yield std::move(failing);
        Note("never");
    }

    Host* host = nullptr;
    std::vector<std::string> notes;
};

TEST_F(NestedRunner, ANestedRoutineRunsToItsEndAndItsProducerGoesOnAFrameLater) {
    Frames();
    const long long f = kiln::Time::frameCount();
    const auto at = [f](const char* what, long long frame) {
        return std::string(what) + "@" + std::to_string(f + frame);
    };
    int errors = 0;
    CheckResUtil::StartThrowableYieldlet(*host, Outer(), [&errors](const std::exception&) { ++errors; });
    Frames(6);
    // The inner routine starts in the same step, waits two frames, and its producer follows one frame
    // after its end; a routine that ends at once holds its producer up for one frame as well.
    EXPECT_EQ(notes,
              (std::vector<std::string>{at("outer begins", 0), at("inner begins", 0), at("inner ends", 2),
                                        at("after inner", 3), at("empty", 3), at("after empty", 4)}));
    EXPECT_EQ(errors, 0);
}

TEST_F(NestedRunner, AnErrorAtAnyDepthReachesTheHandlerOnceAndTheRestIsDropped) {
    std::vector<std::string> errors;
    CheckResUtil::StartThrowableYieldlet(*host, OuterOfFailing(), [&errors](const std::exception& error) {
        errors.emplace_back(error.what());
    });
    Frames(5);
    EXPECT_EQ(errors, std::vector<std::string>{"the manifest is not JSON"});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].starts_with("failing"));
    EXPECT_EQ(kiln::Routines::Count(), 0u) << "the runner has ended";
}

}  // namespace
}  // namespace hbr::test
