#pragma once
// Quality levels: named sets of drawing settings, lowest first, one of them current. A level sets the
// shaders' global maximum level of detail, so the costlier passes of the game's shaders are left out
// on the lower levels.

#include <string>
#include <vector>

namespace kiln::QualitySettings {

/// "Low", "Medium", "High".
const std::vector<std::string>& Names();
/// The current level, an index into Names(); the highest at start.
int GetQualityLevel();
/// Makes `level` (clamped to the levels there are) current and applies its settings. A later
/// Shader::SetGlobalMaximumLOD overrides the level's until the next switch.
void SetQualityLevel(int level);
/// The maximum level of detail that `level` gives the shaders; negative for none.
int MaximumLODOf(int level);

}  // namespace kiln::QualitySettings
