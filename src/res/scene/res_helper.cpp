/*
 * Both components act once and then remove only themselves: their objects live on, and what they
 * handed over is read from ResMgr's shared state, as SpriteAtlas does with SprProxy.
 */
#include "res/scene/res_helper.h"

#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/render/camera.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "res/res_mgr.h"

namespace hbr::res {

void ResHelper::Describe(kiln::TypeBuilder<ResHelper>& type) {
    type.Field<&ResHelper::UICamera>("UICamera").Field<&ResHelper::SpriteProxy>("SpriteProxy");
}

void ResHelper::Start() {
    ResMgr::State& state = ResMgr::Get();
    state.UICam = UICamera;
    state.SprProxy = SpriteProxy;
    // Without an object "StartQuinode" progressUI keeps its value; if the object is there but has
    // no such script component, progressUI becomes null.
    if (kiln::Sceno* loading = kiln::Sceno::Find("StartQuinode"))
        state.progressUI = dynamic_cast<kiln::ScriptComponent*>(loading->GetComponent("ResProgress"));
    kiln::Sceno& own = sceno();
    ResMgr::AddPreloadRes(own);
    if (UICamera) ResMgr::DontDestroyOnLoad(UICamera->sceno());
    ResMgr::DontDestroyOnLoad(own);
    own.SetActive(false);
    kiln::Destroy(this);
}

void DontDestroyOnLoad::Describe(kiln::TypeBuilder<DontDestroyOnLoad>& type) {
    type.Field<&DontDestroyOnLoad::ignoreRestart>("ignoreRestart");
}

void DontDestroyOnLoad::Awake() {
    // An object with ignoreRestart still outlives its scene but is not entered among the immortal
    // ones.
    if (!ignoreRestart) ResMgr::AddImmortalObject(sceno());
    kiln::Scenes::DontDestroyOnLoad(sceno());
    kiln::Destroy(this);
}

}  // namespace hbr::res
