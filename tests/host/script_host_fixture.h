#pragma once
// A game scene with a stage manager, its scripts in a developer folder or in script packages, and the
// real log file.

#include <fstream>
#include <map>
#include <string>

#include "../support/core_fixture.h"
#include "../support/log_capture.h"
#include "../support/temp_folder.h"
#include "bindings/core/lua_object.h"
#include "bindings/engine/registrations.h"
#include "bindings/host/lua_luasvr.h"
#include "host/lua_svr.h"
#include "host/register_types.h"
#include "host/stage_mgr.h"
#include "kiln/core/sceno.h"
#include "native/gnback/package_writer.h"
#include "services/global/hbr_global.h"
#include "services/register_types.h"

namespace hbr::test {

class ScriptHost : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterServicesTypes();
        RegisterHostTypes();
        ScriptServerSettings& settings = ScriptServerSettings::Get();
        settings.registrations.init = {&bindings::LuaObject::init};
        settings.registrations.manually = {&bindings::BindEngineObjects, &bindings::Lua_Tarn_LuaSvr::reg};
        log.emplace();
    }
    void TearDown() override {
        log.reset();
        CoreTest::TearDown();
    }

    /// Scripts of the developer folder, by module path ("lib/util.lua").
    void DeveloperScripts(const std::map<std::string, std::string>& files) {
        for (const auto& [path, text] : files) {
            const auto file = folder.Path() / "LuaScript" / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << text;
        }
        HbrGlobal::State().LuaScriptDataPath = (folder.Path() / "LuaScript").string();
        HbrGlobal::State().IsPackedScript = false;
    }

    /// Writes a script package and answers its path.
    std::string Package(const std::string& name, const vq::gnb::PackageSource& source) {
        const auto bytes = vq::gnb::WritePackage(source);
        const auto file = folder.Path() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

    /// Packed scripts from these package files, base first.
    static void UsePackages(std::vector<std::string> files) {
        HbrGlobal::State().LuaScriptDataPath.reset();
        HbrGlobal::State().IsPackedScript = true;
        HbrGlobal::State().scriptData = std::move(files);
    }

    /// The stage manager of a new game scene, on module "main"; it starts on the next frame.
    StageMgr* Stage() {
        auto* sceno = kiln::New<kiln::Sceno>("StageMgr").Raw();
        auto* stage = sceno->AddComponent<StageMgr>();
        stage->startScript = "main";
        return stage;
    }

    /// Closes the log and answers the whole file.
    std::string LogText() { return log->Text(); }

    TempFolder folder;
    std::optional<LogCapture> log;
};

/// Scripts that log every entry call as "call <name> <values>".
inline const char* recordingMain = R"(
function hbr_lua_init(ctx, flag) log('call init', type(ctx), flag) end
function hbr_lua_update(dt) log('call update', math.type(dt)) end
function hbr_lua_late_update(...) log('call late', select('#', ...)) end
function hbr_lua_notify(...) log('call notify', ...) end
function hbr_lua_destroy() log('call destroy') end
function hbr_lua_on_error(text) log('call on_error', text) end
function hbr_lua_on_hostside_error(text) log('call on_hostside_error', text) end
)";

/// Counts the occurrences of `part` in `text`.
inline int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace hbr::test
