#include "services/global/main_camera.h"

#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/camera.h"

namespace hbr::HbrGlobal {
namespace {

struct MainCameraCache {
    kiln::Ref<kiln::Sceno> mainCamera;  ///< The object "Main Camera" found last.
};

}  // namespace

kiln::Camera* GetMainCamera() {
    MainCameraCache& cache = kiln::ProcessState<MainCameraCache>::Get();
    if (!cache.mainCamera) {
        cache.mainCamera = kiln::Sceno::Find("Main Camera");
        if (!cache.mainCamera) return nullptr;
        // The scene camera's blit child stands in for it while it is switched on.
        if (kiln::Transform* child = cache.mainCamera->transform().Find("Blt Camera");
            child && child->Owner()->activeSelf())
            return child->Owner()->GetComponent<kiln::Camera>();
    }
    return cache.mainCamera->GetComponent<kiln::Camera>();
}

}  // namespace hbr::HbrGlobal
