#pragma once
// The UI and effect members of the scene-object handle: texts, images, canvases, canvas groups, masks
// and particles of the object and its children.

#include "bindings/core/type.h"
#include "host/object_cache.h"

namespace hbr::bindings {

/// The static SetFont and the instance members of the UI and effect group.
void AddScenoUiMembers(Type<ScenoWrapper>& type);

}  // namespace hbr::bindings
