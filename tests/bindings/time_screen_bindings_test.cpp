// The game's time figures in one call and the device's own screen size.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/application.h"
#include "kiln/core/time.h"
#include "vm_fixture.h"

namespace {

class TimeScreenBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
    }
};

TEST_F(TimeScreenBindingsTest, GetTimeInfoFillsTheTableWithTheEightFigures) {
    // A fixed frame time makes the frame figures predictable however long the frames really take;
    // the sleep below moves the real clock alone.
    kiln::Time::SetFixedFrameTime(0.05f);
    kiln::Time::SetFixedDeltaTime(0.025f);
    Frames(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The table starts with one entry and ends with eight, so slot 1 is overwritten rather than
    // kept; the call itself returns no values.
    EXPECT_EQ(Run("KilnEngine.Time.SetTimeScale(0.5) t = {'keep'} "
                  "return select('#', KilnEngine.Time.GetTimeInfo(t)), #t"),
              "0 8");
    // Read after the call, so it is an upper bound for t[7]; the 1e-3 below covers the six
    // decimals that to_string keeps.
    const double realTime = kiln::Time::realtimeSinceStartup();
    // The odd decimals are floats widened to Lua's doubles: 0.05f prints as 0.050000000745058,
    // while 0.5 is exact.
    EXPECT_EQ(Run("return t[1] == KilnEngine.Time.time, t[2], t[3] == KilnEngine.Time.fixedTime, t[4], t[5], "
                  "math.type(t[6]), t[6] == KilnEngine.Time.frameCount"),
              "true 0.050000000745058 true 0.025000000372529 0.5 integer true");
    EXPECT_EQ(Run("return t[1] > 0, t[7] > 0 and t[7] <= " + std::to_string(realTime + 1e-3)), "true true");
    // The wall clock since the registration: at least the 30 ms slept, fractions kept.
    EXPECT_EQ(Run("return math.type(t[8]), t[8] >= 0.03 and t[8] < 60"), "float true");
    EXPECT_EQ(kiln::Time::timeScale(), 0.5f);

    // Without a table there is nothing to fill, so the call reports once and still returns
    // nothing.
    EXPECT_EQ(Run("return select('#', KilnEngine.Time.GetTimeInfo())"), "0");
    EXPECT_EQ(Logged("the time figures go into a table at 1"), 1);
}

TEST_F(TimeScreenBindingsTest, TheDefaultResolutionIsTheDevicesOwnSize) {
    kiln::Screen::SetSize(1920, 1080);
    EXPECT_EQ(Run("return KilnEngine.Screen.GetDefaultResolution()"), "1920 1080");
    kiln::Screen::SetSize(960, 540);  // The game lowered the resolution; the device's size stays.
    EXPECT_EQ(Run("return KilnEngine.Screen.GetDefaultResolution()"), "1920 1080");
    EXPECT_EQ(Run("return KilnEngine.Screen.width"), "960");
}

}  // namespace
