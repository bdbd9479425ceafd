#pragma once
// Helpers for the scripts around the skeletal-animation package: UI objects that show a posed skeleton
// from a skeleton data asset, the duration of a named skeletal animation, and releasing the data that an
// object's asset read.

#include <string_view>

#include "kiln/core/sceno.h"

namespace hbr::SkeltaUtils {

/// A new object on the "UI" layer with a rect transform, showing the skeleton of the resource manager's
/// skeleton data asset of key `path` (ResMgr::GetCommonAsset: loaded before) posed one second in; a child of
/// `parent` (keeping its local placement) when one is given. Null for a path that holds no valid skeleton
/// data. Failures while initialising reach the caller.
kiln::Sceno* LoadSkelta(std::string_view path, kiln::Sceno* parent);
/// Drops the skeleton data that the object's skeletal animation read; the object stays.
void DestroySkelta(kiln::Sceno* object);
/// Seconds of the object's skeletal animation of that name; -1 without skeletal animation or such a name.
float GetDuration(kiln::Sceno* object, std::string_view name);

}  // namespace hbr::SkeltaUtils
