/*
 * Keeps one current drawing level in process state and hands its detail limit to Shader, with the
 * indices passed in clamped to a fixed table of levels.
 */
#include "kiln/render/quality_settings.h"

#include <algorithm>
#include <array>

#include "kiln/core/process_state.h"
#include "kiln/render/shader.h"

namespace kiln::QualitySettings {
namespace {

struct Level {
    const char* name;
    int maximumLOD;
};
// Lowest first, since callers use the index. A limit of 200 leaves out passes whose lod is above
// 200; -1 sets no limit.
constexpr std::array<Level, 3> levels{{{"Low", 100}, {"Medium", 200}, {"High", -1}}};

struct Current {
    int level = static_cast<int>(levels.size()) - 1;
};

int Clamped(int level) {
    return std::clamp(level, 0, static_cast<int>(levels.size()) - 1);
}

}  // namespace

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Level& level : levels) list.emplace_back(level.name);
        return list;
    }();
    return names;
}

int GetQualityLevel() {
    return ProcessState<Current>::Get().level;
}

void SetQualityLevel(int level) {
    level = Clamped(level);
    ProcessState<Current>::Get().level = level;
    Shader::SetGlobalMaximumLOD(MaximumLODOf(level));
}

int MaximumLODOf(int level) {
    return levels[static_cast<std::size_t>(Clamped(level))].maximumLOD;
}

}  // namespace kiln::QualitySettings
