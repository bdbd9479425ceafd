/*
 * Fills one process-wide table in Init and answers Find from it, so until Init has run every
 * lookup gives null.
 */
#include "res/shader_mgr.h"

#include "kiln/assets/resources.h"
#include "kiln/core/process_state.h"
#include "kiln/render/shader.h"
#include "services/unique_string.h"

namespace hbr::res::ShaderMgr {
namespace {

struct State {
    ShaderTable shaders;
};

ShaderTable& Table() {
    return kiln::ProcessState<State>::Get().shaders;
}

}  // namespace

const ShaderTable& Shaders() {
    return Table();
}

void Init() {
    Init(PreloadShaderPaths);
}

// A further run adds to the table without emptying it; of two shaders whose names differ only in
// case, the later one stays.
void Init(std::span<const std::string_view> paths) {
    for (std::string_view path : paths)
        if (kiln::Ref<kiln::Shader> shader = kiln::Resources::Load<kiln::Shader>(path))
            Table()[UniqueString::ToLower(shader->Name())] = shader;
}

kiln::Shader* Find(std::string_view name) {
    const ShaderTable& shaders = Table();
    const auto found = shaders.find(UniqueString::ToLower(name));
    return found == shaders.end() ? nullptr : found->second.Raw();
}

}  // namespace hbr::res::ShaderMgr
