#pragma once
// Where a camera's picture goes besides its own target.
//
// SceneImage draws its camera into a render texture of its own (a temporary of the pool, held while the
// component lives) that UI images can show. ExploreOutput copies a picture that the scripts give it to
// the screen once its camera has drawn.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/render/camera.h"
#include "kiln/render/texture.h"

namespace hbr::Misc {

class SceneImage : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SceneImage>& type);

    std::int32_t width = 0;  ///< Pixels; set in the scene.
    std::int32_t height = 0;
    kiln::Ref<kiln::RenderTexture> target;

    /// The UI image on `obj` shows `target`: its sprite is cleared and its material's "_MainTex" set. An
    /// image on the shared UI material gets a material of its own first, so that no other image changes.
    void ApplyImg(kiln::Sceno& obj);

private:
    /// Without a target set in the scene, takes a temporary of width by height with a 24-bit depth
    /// buffer and makes it the camera's target.
    void Start() override;
    void OnDestroy() override;
    bool temporary = false;  ///< `target` came from the pool.
};

}  // namespace hbr::Misc

namespace hbr {

class ExploreOutput : public kiln::CameraPostRender {
public:
    static void Describe(kiln::TypeBuilder<ExploreOutput>& type);

    kiln::Ref<kiln::RenderTexture> colorRT;  ///< Copied over the whole screen.
    kiln::Ref<kiln::RenderTexture> depthRT;  ///< Kept for the scripts.

    void OnPostRender() override;
};

}  // namespace hbr
