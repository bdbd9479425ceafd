/*
 * One component checks the global picture quality against its own threshold on waking and either
 * destroys its object or notes the level. The other takes the follow camera in Start and, in each
 * Update, advances its wave phases and hands them to the shaders as global values.
 */
#include "scene/misc/scene_quality_ctrl.h"

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/shader.h"
#include "scene/camera/camera_follow.h"
#include "services/global/hbr_global.h"

namespace hbr {

void SceneQualityCtrl::Describe(kiln::TypeBuilder<SceneQualityCtrl>& type) {
    type.Field<&SceneQualityCtrl::hideQualityLevel>("hideQualityLevel")
        .Field<&SceneQualityCtrl::curQualityLevel>("curQualityLevel");
}

void SceneQualityCtrl::Awake() {
    OnQualityChange();
}

void SceneQualityCtrl::OnQualityChange() {
    const int quality = HbrGlobal::GetPictureQuality();
    kiln::Sceno& object = sceno();
    // With the default threshold of 2, qualities 0 and 1 remove the object, while 2 and above keep
    // it.
    if (quality < hideQualityLevel) {
        object.SetActive(false);
        kiln::Destroy(&object, 0);
    } else if (quality != curQualityLevel) {
        curQualityLevel = quality;
        if (!object.activeSelf()) object.SetActive(true);
    }
}

namespace Misc {

void MeshTerrainCtrl::Describe(kiln::TypeBuilder<MeshTerrainCtrl>& type) {
    type.Field<&MeshTerrainCtrl::HasGrass>("HasGrass")
        .Field<&MeshTerrainCtrl::WavingSpeed>("WavingSpeed")
        .Field<&MeshTerrainCtrl::WavingSize>("WavingSize")
        .Field<&MeshTerrainCtrl::WavingMount>("WavingMount")
        .Field<&MeshTerrainCtrl::P9WavingParams>("P9WavingParams")
        .Field<&MeshTerrainCtrl::cam>("cam");
}

void MeshTerrainCtrl::Start() {
    // Without a follow camera at this point `cam` keeps the value it had; while it is empty,
    // Update publishes nothing.
    if (CameraFollow* follow = CameraFollow::Instance) cam = &follow->transform();
}

void MeshTerrainCtrl::Update() {
    if (!HasGrass || !cam) return;
    const kiln::Transform& at = *cam;
    kiln::Shader::SetGlobalVector("_P9CamRight", kiln::Vector4(at.right(), 0));
    kiln::Shader::SetGlobalVector("_P9CamUp", kiln::Vector4(at.up(), 0));
    kiln::Shader::SetGlobalVector("_P9CamForward", kiln::Vector4(at.forward(), 0));
    const float frame = kiln::Time::deltaTime();
    // Scaling by frame time makes the pace independent of the frame rate: at the defaults, one
    // second adds 0.005 to x and 0.01 to y. z is overwritten with WavingMount each frame, and w
    // keeps its field value.
    P9WavingParams.x += frame * WavingSpeed * 0.001f;
    P9WavingParams.y += frame * WavingSize * 0.001f;
    P9WavingParams.z = WavingMount;
    kiln::Shader::SetGlobalVector("_WaveAndDistance", P9WavingParams);
}

}  // namespace Misc
}  // namespace hbr
