/*
 * Checks which component SingletonComponent reports as its instance when a second one wakes, when
 * a restart is under way, when the holder is destroyed and when a component refuses to wake. Two
 * small components count their wake and destroy hooks into Counts owned by the fixture, and the
 * fixture collects error messages from the log. Each test builds objects, runs a frame after
 * destroying one, then compares the instance, the counts and the errors.
 */
#include "services/scene/singleton_component.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "services/scene/restart_state.h"

namespace hbr {
namespace {

struct Counts {
    int awoken = 0;
    int destroyed = 0;
};

class Manager : public SingletonComponent<Manager> {
public:
    // Must be set before the component wakes, since both hooks go through it unchecked.
    Counts* counts = nullptr;

protected:
    void MyAwake() override { ++counts->awoken; }
    void MyDestroy() override { ++counts->destroyed; }
};

/// Declines to wake.
class Shy : public SingletonComponent<Shy> {
public:
    // Static, so that it can be set before a component exists; a test sets it before adding a Shy.
    static inline Counts* counts = nullptr;

protected:
    bool PreAwake() override { return false; }
    void MyAwake() override { ++counts->awoken; }
    void MyDestroy() override { ++counts->destroyed; }
};

class SingletonComponentTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Comes after CoreTest::SetUp, which registers the core types that these registrations
        // build on.
        kiln::Types::Register<Manager, kiln::ScriptComponent>();
        kiln::Types::Register<Shy, kiln::ScriptComponent>();
        kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType type) {
            if (type == kiln::LogType::Error) errors.emplace_back(message);
        });
    }

    /// A Manager woken on a new object; its counts are set before it wakes.
    Manager* AddManager(const std::string& name, Counts& counts) {
        auto* object = new kiln::Sceno(name);
        // An inactive object holds back the wake that AddComponent would otherwise cause, which
        // leaves room to set counts; switching the object on then runs MyAwake.
        object->SetActive(false);
        auto* manager = object->AddComponent<Manager>();
        manager->counts = &counts;
        object->SetActive(true);
        return manager;
    }

    std::vector<std::string> errors;
    // Here, not in a test's body: the components still live while the engine shuts down.
    Counts first, second;
};

TEST_F(SingletonComponentTest, ASecondOneIsDisabledAndNamedInTheLog) {
    Manager* instance = AddManager("first", first);
    EXPECT_EQ(Manager::Instance(), instance);
    EXPECT_EQ(first.awoken, 1);

    Manager* duplicate = AddManager("second", second);
    EXPECT_EQ(Manager::Instance(), instance);
    EXPECT_FALSE(duplicate->enabled());
    EXPECT_TRUE(instance->enabled());
    EXPECT_EQ(second.awoken, 0);
    ASSERT_EQ(errors.size(), 1u);
    // The logged text ends with the name of the object that holds the rejected component, here
    // "second", not that of the instance.
    EXPECT_NE(errors[0].find("\t单件组件已存在！Manager / Manager / second"), std::string::npos) << errors[0];
    // The first tab at index 19 means that 19 characters precede it: a four-digit year, five
    // two-digit fields and five separators.
    EXPECT_EQ(errors[0].find("\t"), 19u) << "starts with the date and time: " << errors[0];
}

TEST_F(SingletonComponentTest, DuringARestartTheNewcomerTakesOver) {
    Manager* old = AddManager("first", first);
    RestartState::Get().RestartFlag = true;
    Manager* newcomer = AddManager("second", second);
    EXPECT_EQ(Manager::Instance(), newcomer);
    EXPECT_EQ(second.awoken, 1);
    // Unlike the duplicate in an ordinary run, the replaced component is not disabled, and no
    // error is logged.
    EXPECT_TRUE(old->enabled());
    EXPECT_TRUE(errors.empty());

    // The old one going does not clear the newcomer's place, but still cleans up after itself.
    kiln::Destroy(&old->sceno());
    Frames();
    EXPECT_EQ(Manager::Instance(), newcomer);
    EXPECT_EQ(first.destroyed, 1);
}

TEST_F(SingletonComponentTest, TheInstanceGoesWithItsComponentAndCheckExistSaysSo) {
    Manager* instance = AddManager("first", first);
    EXPECT_TRUE(Manager::CheckExist());
    kiln::Destroy(&instance->sceno());
    Frames();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(first.destroyed, 1);
    EXPECT_FALSE(Manager::CheckExist());
    // Exactly one error is expected over both CheckExist calls, and it names the missing type.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\t找不到！Manager"), std::string::npos) << errors[0];

    Manager* next = AddManager("next", second);  // The place is free again.
    EXPECT_EQ(Manager::Instance(), next);
}

TEST_F(SingletonComponentTest, OneThatDeclinesToWakeIsNeverTheInstanceButStillCleansUp) {
    Shy::counts = &first;
    auto* object = new kiln::Sceno("shy");
    // Added to an active object, so waking is tried at once; the null instance and zero count show
    // the refusal, not a delay.
    object->AddComponent<Shy>();
    EXPECT_EQ(Shy::Instance(), nullptr);
    EXPECT_EQ(first.awoken, 0);
    kiln::Destroy(object);
    Frames();
    EXPECT_EQ(first.destroyed, 1);
}

}  // namespace
}  // namespace hbr
