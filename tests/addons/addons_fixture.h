#pragma once

#include "addons/register_types.h"
#include "core_fixture.h"
#include "kiln/core/time.h"
#include "kiln/render/assets.h"

namespace test {

/// The core and the add-on types, frames of exactly 0.1 s.
class AddonsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        hbr::addons::RegisterTypes();
        kiln::Time::SetFixedFrameTime(0.1f);
    }
};

}  // namespace test
