/*
 * Hands the text of each clip event it receives, copied into a string of its own, to EventCenter
 * unchanged.
 */
#include "scene/anim/anim_event_handler.h"

#include <string>

#include "services/events/event_center.h"

namespace hbr {

void AnimEventHandler::Describe(kiln::TypeBuilder<AnimEventHandler>& type) {
    type.Message<&AnimEventHandler::OnAnimEvent>("OnAnimEvent");
}

void AnimEventHandler::OnAnimEvent(std::string_view text) {
    EventCenter::AddAnimFrameEvent(std::string(text));
}

}  // namespace hbr
