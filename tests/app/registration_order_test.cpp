// The script interface's registrations, in the player's order: each type's table appears in its phase and
// its place, parents before their children.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "app/script_bindings.h"
#include "core_fixture.h"
#include "host/object_cache.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "native/kiln_vq.h"

namespace hbr {
namespace {

/// The dotted paths of every type table reachable from the globals.
std::set<std::string> TypeTables(lua_State* L) {
    // A table that carries __fullname is a type and is listed without looking inside it; a table
    // with no metatable is taken for a namespace and walked. rawget keeps the check off any
    // __index the table may have. package is skipped because package.loaded holds the library
    // tables a second time, and _G because it leads back to the start. seen marks walked
    // namespaces, so cycles end and a namespace reachable by two paths is listed under one of
    // them.
    static const char* const walk = R"(
        local found, seen = {}, {}
        local function walk(t, prefix, depth)
            if depth > 8 or seen[t] then return end
            seen[t] = true
            for key, value in pairs(t) do
                if type(key) == "string" and type(value) == "table" and key ~= "_G" and key ~= "package" then
                    if rawget(value, "__fullname") ~= nil then
                        found[#found + 1] = prefix .. key
                    elseif getmetatable(value) == nil then
                        walk(value, prefix .. key .. ".", depth + 1)
                    end
                end
            end
        end
        walk(_G, "", 0)
        return table.concat(found, "\n"))";
    std::set<std::string> paths;
    if (luaL_dostring(L, walk) != LUA_OK) return paths;
    // Copied into a std::string before the pop, since Lua may collect its own string once it is
    // off the stack. With no types found the text is empty and the loop below does not run.
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        paths.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

// Holds one Lua state per test, shared by the phases run in it. Run reports only what is new in
// that state, so the phases have to be run in the player's order.
class RegistrationOrder : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        app::RegisterAllTypes();
        L = pluaX_newstate();
        luaL_openlibs(L);
        ObjectCache::make(L);
    }
    void TearDown() override {
        // The cache is dropped while its state is still open; L may not be used after lua_close.
        ObjectCache::drop(L);
        lua_close(L);
        CoreTest::TearDown();
    }
    /// Runs the registrations one by one and lists, for each, the type tables it made.
    std::vector<std::vector<std::string>> Run(const std::vector<ScriptRegistration>& phase) {
        std::vector<std::vector<std::string>> groups;
        // Each registration is judged by the difference between two walks. A path that was there
        // before does not count as made, and a registration that adds no table leaves no group.
        std::set<std::string> before = TypeTables(L);
        for (ScriptRegistration registration : phase) {
            registration(L);
            std::set<std::string> after = TypeTables(L);
            std::vector<std::string> made;
            // The set is sorted, so the paths of a group come out in alphabetical order, which
            // says nothing about the order they were made in.
            for (const std::string& path : after)
                if (!before.count(path)) made.push_back(path);
            if (!made.empty()) groups.push_back(std::move(made));
            before = std::move(after);
        }
        return groups;
    }
    lua_State* L = nullptr;
};

/// The system's own types, and the package and engine types among them, in their fixed order.
const std::vector<std::string> ownTypes = {
    "hbr.res.ResMgr", "AnimCurveHolder", "hbr.AudioListenerCtrl", "Underline", "hbr.Misc.TweenWrapper",
    "hbr.ErrorHandler", "hbr.KilnEventListener", "hbr.AnimEventReceiver", "hbr.InputMgr", "hbr.CameraFollow",
    "hbr.EffectProxy", "hbr.GameStat", "hbr.ui.SpriteAtlas", "Finger", "Gesture", "hbr.R5MaterialEffectMgr",
    "hbr.UIFollowMgr", "hbr.R5BaTiEffect", "hbr.R5HitEffect", "hbr.KilnLib", "RotateWeapon",
    "DragEventR5.DragEvent", "LongTap", "ChatBtnPos", "AllowScroll", "hbr.ui.CalTextWidth",
    "hbr.ui.VerScrollCtrl", "hbr.ui.HorScrollCtrl", "hbr.ui.CollectClk", "hbr.ui.AggregateClk",
    "hbr.ui.VoiceChat", "hbr.VoiceWrapper", "Game.UI.UIComponent.KComponentUtility",
    "Game.UI.UIComponent.KButton", "Game.UI.UIComponent.KShrinkableButton", "Game.UI.UIComponent.KToggle",
    "Game.UI.UIComponent.KToggleGroup", "Game.UI.UIComponent.KContainer", "Game.UI.TextWrapper",
    "Game.UI.ImageWrapper", "hbr.ui.ImageLoader2", "SkillJoystick", "SkillDir3", "UiMsgHelp",
    "Game.UI.ImageNoTex", "Game.UI.UIComponent.KList", "Game.UI.UIComponent.KListItemBase",
    "Game.UI.UIComponent.KListItem", "Game.UI.UIComponent.KSlider", "Game.UI.UIComponent.KScrollView",
    "Game.UI.UIComponent.KScrollPage", "Game.UI.UIComponent.KProgressBar", "Game.UI.UIComponent.KParticle",
    "hbr.ui.RectTransformHelper", "Game.UI.UIComponent.StateChangeable", "Game.UI.UIComponent.StateImage",
    "hbr.CameraCaptureCtrl", "hbr.SkeltaUtils", "Skelta.SkeltaAnimation", "KilnEngine.ParticleSystem",
    "KilnEngine.ParticleSystemRenderer",
    // The label's geometry lists cross as handles of their own, made with it.
    "QNBetterList.Vector3", "QNBetterList.Vector2", "QNBetterList.Color", "QNLabel", "hbr.res.ResProgress",
    "hbr.Misc.FollowSth", "ClipMask", "StateMachine.MachineComponent", "StateMachine.Machine",
    "StateMachine.VariableSet", "StateMachine.ScenoVariable", "StateMachine.ObjectVariable",
    "StateMachine.FloatVariable", "StateMachine.MachineDebugOverlay", "AnimationCollector", "CinemaPlayTool",
    "StateMachineAssist", "BlendLightmap", "hbr.LightmapUtils", "DefaultLightmapPath", "ExploreOutput",
    "hbr.CommonHelper", "hbr.Billboard", "CameraPlugin", "hbr.ZoneMgr", "RotateThis"};

/// The hand-written registrations that come before the engine's, in their order.
const std::vector<std::string> manualTypes = {"KilnEngine.Vector2",
                                              "KilnEngine.Vector3",
                                              "KilnEngine.Object",
                                              "KilnEngine.Sceno",
                                              "KilnEngine.Behaviour",
                                              "hbr.EventCenter",
                                              "hbr.CameraShake",
                                              "hbr.Global",
                                              "hbr.ObjMoveMgr",
                                              "VextJoystick",
                                              "hbr.Service.HttpSrv",
                                              "Tarn.LuaSvr",
                                              "hbr.Utils",
                                              "hbr.Misc.P9PathFinder",
                                              "hbr.SceneImage",
                                              "QNText.Tokenizer",
                                              "SpriteAtlasProxy"};

/// Whether the registrations' tables come in `expected`'s order. A registration that makes several
/// tables is checked as a group: its tables must be the next ones of the list, in any order.
void ExpectOrder(const std::vector<std::vector<std::string>>& groups,
                 const std::vector<std::string>& expected) {
    // Counts the places of expected already matched. With expected A, B, C and groups {A}, {C, B}
    // it goes from 0 to 1 to 3; groups {B}, {A, C} fail at place 1.
    std::size_t next = 0;
    for (const std::vector<std::string>& group : groups) {
        // Checked first so that the slice below stays inside the list. A failed ASSERT leaves only
        // this helper, and the test goes on. front() is valid because Run keeps no empty group.
        ASSERT_LE(next + group.size(), expected.size()) << "more tables than listed, from " << group.front();
        const std::set<std::string> made(group.begin(), group.end());
        const std::set<std::string> listed(expected.begin() + static_cast<long>(next),
                                           expected.begin() + static_cast<long>(next + group.size()));
        ASSERT_EQ(made, listed) << "at place " << next + 1 << " of the list";
        next += group.size();
    }
    // expected[next] is read only when the check fails, and next is then below the size, so the
    // index is in range.
    EXPECT_EQ(next, expected.size()) << "listed but not registered, from " << expected[next];
}

TEST_F(RegistrationOrder, EveryTableComesInItsPhaseAndPlace) {
    const ScriptRegistrations phases = app::ScriptBindings();
    EXPECT_TRUE(Run(phases.init).empty());
    // Runs before the engine's phase, so KilnEngine.Vector2 and the other engine paths in
    // manualTypes count as made here and not in the engine's first group.
    std::vector<std::vector<std::string>> manual = Run(phases.manually);
    std::vector<std::vector<std::string>> kiln = Run(phases.kiln);
    // The engine's own types come first, from one registration, all under the engine's path.
    ASSERT_FALSE(kiln.empty());
    for (const std::string& path : kiln.front()) EXPECT_EQ(path.rfind("KilnEngine.", 0), 0u) << path;
    // The first group is checked by prefix alone and then removed, since ownTypes starts after it.
    // KilnEngine.ParticleSystem and KilnEngine.ParticleSystemRenderer are in ownTypes, so a later
    // registration has to make them: made by the first one, they would be missing from the groups
    // left here.
    kiln.erase(kiln.begin());
    ExpectOrder(manual, manualTypes);
    ExpectOrder(kiln, ownTypes);
    ExpectOrder(Run(phases.manuallyLater), {"Game.UI.UIComponent.KInputField"});
    // Not registered, as given: the destructible group's binding.
    EXPECT_EQ(TypeTables(L).count("hbr.DestructableGroup"), 0u);
}

}  // namespace
}  // namespace hbr
