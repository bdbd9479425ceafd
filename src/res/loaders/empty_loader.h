#pragma once
// The loader of a restart, between clearing the game's loader and the next ResMgr::Init: every request
// is answered with nothing (no event, no callback), and nothing exists.

#include "res/i_loader.h"

namespace hbr::res {

class EmptyLoader final : public ILoader {
public:
    void LoadLevelAsync(std::int32_t, const std::string&, bool) override {}
    void PreloadAssetsAsync(std::int32_t, PathList, bool) override {}
    void OnPreloadDone(PathList, std::int32_t) override {}
    void PreloadAsset(const std::string&, LoadedCallback) override {}
    void LoadSync(const std::string&) override {}
    kiln::Ref<kiln::Shader> DoLoadShader(const std::string&, const std::string&) override { return nullptr; }
    bool IsTampletExist(const std::string&) override { return false; }
    bool IsFileExist(const std::string&, const std::string&) override { return false; }
};

}  // namespace hbr::res
