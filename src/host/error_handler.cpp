/*
 * Keeps one error panel across scene changes, reports error texts to the trace server and counts
 * background clicks. Awake registers the instance and wires the click handler, three clicks hide
 * the panel, and OnDisable prepares it for its next showing.
 */
#include "host/error_handler.h"

#include <fmt/format.h>

#include "host/running_instance.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/controls/button.h"
#include "res/res_mgr.h"
#include "services/http/http_srv.h"
#include "services/log.h"

namespace hbr {
ErrorHandler* ErrorHandler::Inst() {
    return RunningInstance<ErrorHandler>::Get();
}

void ErrorHandler::SetErrorMsg(const std::string& msg) {
    try {
        Service::HttpSrv::SendSthToSvr("RUNTIME_ERROR", msg);
    } catch (const std::exception& error) {
        // The stack text is the place that caught the failure.
        Log::Line(fmt::format("<color=red>{0}:{1}</color>", error.what(),
                              kiln::StackText(std::source_location::current())));
    }
}

void ErrorHandler::Awake() {
    RunningInstance<ErrorHandler>::Set(this);
    res::ResMgr::DontDestroyOnLoad(sceno());
    if (kiln::Transform* panel = transform().Find("Panel")) panel->Owner()->SetActive(true);
    if (kiln::Transform* background = transform().Find("Panel/Bg"))
        if (auto* button = background->Owner()->GetComponent<kiln::ui::Button>())
            button->onClick.AddListener(this, &ErrorHandler::OnBgClick);
    // The root is hidden last, after its child panel was switched on, so later activating the root
    // alone shows the panel.
    sceno().SetActive(false);
}

void ErrorHandler::OnBgClick() {
    Log::KilnLine("clicked");
    ++clickCnt;
    if (clickCnt > 2) sceno().SetActive(false);
}

void ErrorHandler::OnDisable() {
    // Each hiding restarts the count, so isBgClicked turns false again and the next showing needs
    // three clicks of its own.
    clickCnt = 0;
    // Shown again later, the panel renders on whichever UI camera is current then.
    if (kiln::Camera* camera = res::ResMgr::GetUICam().Raw())
        if (auto* canvas = sceno().GetComponent<kiln::ui::Canvas>()) canvas->SetWorldCamera(camera);
}

}  // namespace hbr
