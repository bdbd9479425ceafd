// The blurred capture for the scripts, on hbr.CameraCaptureCtrl.Instance.

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "kiln/ui/image.h"
#include "scene/camera/camera_capture_ctrl.h"

namespace hbr::bindings {
namespace {

// The static pointer is read when this runs, not when the type is registered, so the result
// follows whatever Instance holds at that moment. A null Instance is handed on as null, with no
// exception from here.
CameraCaptureCtrl* Current() {
    return CameraCaptureCtrl::Instance;
}

}  // namespace

// Instance is bound with a getter alone, so no setter is offered for it, while the blur settings
// are bound straight to the component's fields.
void Lua_hbr_CameraCaptureCtrl::reg(lua_State* L) {
    using C = CameraCaptureCtrl;
    Type<C>(L, "hbr.CameraCaptureCtrl")
        .Method<&C::BeginCapture>("BeginCapture")
        .Method<&C::TriggerLoadMtl>("TriggerLoadMtl")
        .Method<&C::DoCaptureAndBlur>("DoCaptureAndBlur")
        .Method<&C::ReleaseCapturedTex>("ReleaseCapturedTex")
        .Method<&C::ApplyCaptureTex>("ApplyCaptureTex")
        .Property<&C::blurNotSupport>("blurNotSupport")
        .Property<&C::doBlur>("doBlur")
        .Property<&C::captureTarget>("captureTarget")
        .Property<&C::DownSampleNum>("DownSampleNum")
        .Property<&C::BlurSpreadSize>("BlurSpreadSize")
        .Property<&C::BlurIterations>("BlurIterations")
        .StaticProperty<&Current>("Instance")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
