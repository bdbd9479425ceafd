#pragma once
// A script VM with the asset types and the resource manager's types registered, the resource manager's
// binding, and a fixed 30 frames a second, so that a load takes one frame.

#include "bindings/res/registrations.h"
#include "kiln/anim/animation.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/time.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "kiln/ui/register_types.h"
#include "res/register_types.h"
#include "script_fixture.h"

namespace hbr::test {

class ResScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::ui::RegisterUiTypes();
        kiln::RegisterAnimationTypes();
        kiln::RegisterAudioTypes();
        kiln::RegisterAssetTypes();
        RegisterResTypes();
        bindings::Lua_hbr_res_ResMgr::reg(L);
        kiln::Time::SetFixedFrameTime(1.0f / 30);
    }
};

}  // namespace hbr::test
