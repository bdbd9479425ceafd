// The path finder from the scripts: maps loaded and activated by name, searches, and the status and
// points that CheckDone writes into the caller's table.

#include <optional>

#include <gtest/gtest.h>

#include "bindings/input/registrations.h"
#include "input/pathfind/p9_path_finder.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/physics/physics.h"
#include "script_fixture.h"
#include "walled_map.h"

namespace {

using hbr::Misc::P9PathFinder;
using hbr::test::WalledMap;

class PathFinderBindingsTest : public hbr::test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::RegisterAssetTypes();
        hbr::bindings::Lua_hbr_Misc_P9PathFinder::reg(L);
        map.emplace();
        map->WriteWaypoints("town", WalledMap::Chain({{-60, -30},
                                                      {-20, -30},
                                                      {20, -30},
                                                      {75, -30},
                                                      {80, 0},
                                                      {75, 30},
                                                      {20, 30},
                                                      {-20, 30},
                                                      {-60, 30}}));
        Run("P = hbr.Misc.P9PathFinder pf = P.Instance");
    }
    std::optional<WalledMap> map;
};

TEST_F(PathFinderBindingsTest, CheckDoneWritesThePointsOfTheLastPathFoundWhateverTheStatus) {
    EXPECT_EQ(Run("t = {} return pf:CheckDone(t)"), "1 0");
    EXPECT_EQ(Run("return next(t)"), "nil");

    Run("P.LoadAStarDataAndActive('town')");
    EXPECT_EQ(Run("return pf:FindPath('town', -60, -40, -60, 40)"), "true");
    const std::vector<kiln::Vector3>* points = nullptr;
    P9PathFinder::Instance()->GetPathData(points);
    const std::size_t count = points->size();
    ASSERT_GT(count, 4u);
    EXPECT_EQ(Run("t = {} return pf:CheckDone(t)"), "1 " + std::to_string(count));
    // x, y and z of each point in turn.
    lua_createtable(L, 0, 0);
    int at = 0;
    for (const kiln::Vector3& point : *points)
        for (const float value : {point.x, point.y, point.z}) {
            lua_pushnumber(L, value);
            lua_rawseti(L, -2, ++at);
        }
    lua_setglobal(L, "expected");
    EXPECT_EQ(Run("for i = 1, #expected do if t[i] ~= expected[i] then return i end end return #t"),
              std::to_string(3 * count));

    // A failed search: status 2, and the fresh table still gets the old points.
    EXPECT_EQ(Run("return pf:FindPath('town', 300, 300, 310, 300)"), "false");
    EXPECT_EQ(Run("u = {} return pf:CheckDone(u)"), "2 " + std::to_string(count));
    EXPECT_EQ(Run("return #u == #t and u[4] == t[4] and u[#u] == t[#t]"), "true");
    Run("pf:Reset()");
    EXPECT_EQ(Run("return pf:CheckDone({})"), "0 " + std::to_string(count));

    // No table: reported, and nothing returned.
    EXPECT_EQ(Run("return pf:CheckDone()"), "nil");
    EXPECT_EQ(Logged("CheckDone expects a table to fill at 2"), 1);
}

TEST_F(PathFinderBindingsTest, MapsAreLoadedActivatedAndForgottenByName) {
    EXPECT_EQ(Run("return pf == P.Instance"), "true");
    Run("P.LoadAStarData('town') P.LoadAStarData('town') P.ActivePathData('elsewhere') "
        "P.ActivePathData('town')");
    EXPECT_EQ(P9PathFinder::curMapName(), "town");
    // A missing file fails the call, which the script survives; the map stays loaded, without waypoints.
    EXPECT_EQ(Run("P.LoadAStarDataAndActive('Gone') return 'on'"), "on");
    EXPECT_TRUE(P9PathFinder::IsLoaded("Gone"));
    EXPECT_EQ(P9PathFinder::curMapName(), "town");
    Run("P.RemovePathData('town') P.RemovePathData('')");
    EXPECT_FALSE(P9PathFinder::IsLoaded("town"));

    Run("pf:Init(true) pf:Init()");
    EXPECT_TRUE(P9PathFinder::Instance()->inited);
    // An instance function without its handle fails the usual way.
    EXPECT_EQ(Run("local find = pf.FindPath return find(nil, 'town', 0, 0, 1, 1)"), "nil");

    EXPECT_EQ(Logged("aready loaded map data"), 1);
    EXPECT_EQ(Logged("active invalid map data :elsewhere"), 1);
    EXPECT_EQ(Logged("读取: block_texture/Gone_assist 失败"), 1);
    EXPECT_EQ(Logged("WaypointFileError: the waypoint file block_texture/Gone_assist is missing"), 1);
    EXPECT_EQ(Logged("[path finder:] aready inited"), 1);
    EXPECT_EQ(Logged("expect self, but get null"), 1);
}

}  // namespace
