// Paths found on a small real map: a waypoint graph for long trips, the navigation mesh for short ones
// and for the legs to and from the graph, and walls that no stretch of a path may cross.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "input/pathfind/p9_path_finder.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/io/paths.h"
#include "kiln/physics/physics.h"
#include "log_capture.h"
#include "res/loaders/bundle_loader.h"
#include "res/res_mgr.h"
#include "services/global/hbr_global.h"
#include "services/manifest/bundle_manifest.h"
#include "temp_folder.h"
#include "tools/pack/packer.h"
#include "walled_map.h"

namespace {

using hbr::Misc::P9PathFinder;
using hbr::test::WalledMap;
using kiln::Vector3;
using Status = P9PathFinder::SearchStatus;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

/// A chain of waypoints round the long wall through its gap, from south-west to north-west.
const std::string town = WalledMap::Chain(
    {{-60, -30}, {-20, -30}, {20, -30}, {75, -30}, {80, 0}, {75, 30}, {20, 30}, {-20, 30}, {-60, 30}});

class PathFinderTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::RegisterAssetTypes();
        map.emplace();
        map->WriteWaypoints("town", town);
    }

    P9PathFinder& Finder() { return *P9PathFinder::Instance(); }
    std::vector<Vector3> Points() {
        const std::vector<Vector3>* points = nullptr;
        Finder().GetPathData(points);
        return *points;
    }
    /// The path runs from the start to the target on the ground plane and never through a wall.
    void ExpectWalkable(const std::vector<Vector3>& points, Vector3 from, Vector3 to) {
        ASSERT_GE(points.size(), 2u);
        EXPECT_LT(std::hypot(points.front().x - from.x, points.front().z - from.z), 1.5f);
        EXPECT_LT(std::hypot(points.back().x - to.x, points.back().z - to.z), 1.5f);
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_FALSE(WalledMap::CrossesWall(points[i - 1], points[i]))
                << "stretch " << i << " from (" << points[i - 1].x << "," << points[i - 1].z << ") to ("
                << points[i].x << "," << points[i].z << ") crosses a wall";
    }
    int Logged(const std::string& text) { return log.Count(text); }

    hbr::test::LogCapture log;
    std::optional<WalledMap> map;
};

TEST_F(PathFinderTest, ALongTripFollowsTheGraphRoundTheWall) {
    P9PathFinder::LoadAStarDataAndActive("town");
    ASSERT_TRUE(Finder().FindPath("town", -60, -40, -60, 40));
    EXPECT_EQ(Finder().status, Status::Done);
    EXPECT_FALSE(Finder().ToStart.empty());
    EXPECT_FALSE(Finder().ToEnd.empty());
    // The graph part holds the waypoints through the gap, at the search height.
    ASSERT_GE(Finder().MainPath.size(), 5u);
    for (const Vector3& point : Finder().MainPath) EXPECT_EQ(point.y, 200);
    bool throughTheGap = false;
    for (const Vector3& point : Finder().MainPath) throughTheGap |= point == Vector3(80, 200, 0);
    EXPECT_TRUE(throughTheGap);

    std::vector<Vector3> joined = Finder().ToStart;
    joined.insert(joined.end(), Finder().MainPath.begin(), Finder().MainPath.end());
    joined.insert(joined.end(), Finder().ToEnd.begin(), Finder().ToEnd.end());
    const std::vector<Vector3> points = Points();
    EXPECT_EQ(points, joined);
    ExpectWalkable(points, {-60, 0, -40}, {-60, 0, 40});
}

TEST_F(PathFinderTest, AWaypointFileInABundleIsReadThroughTheBundleLoader) {
    // The packer puts the map's file into a bundle of its own; the manifest lists it by its key.
    hbr::test::TempFolder folder;
    const std::filesystem::path file = folder / "content/game/resources/block_texture/port_assist.txt";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << town;
    std::ofstream(folder / "content/pack.json", std::ios::binary)
        << R"({ "tree": [ { "from": "game", "to": "" } ],
                "bundles": [ { "name": "maps.j", "assets": [ "resources/block_texture/" ] } ] })";
    hbr::pack::PackOptions options;
    options.content = folder / "content";
    options.compressionLevel = 1;
    hbr::pack::WriteFolder(hbr::pack::BuildPackage(options), folder / "package", "assets");
    kiln::io::SetPackage(folder / "package");
    kiln::io::SetDataFolder(folder / "data");
    hbr::HbrGlobal::State().bundleCfg =
        std::make_shared<hbr::SerBundles>(hbr::SerBundles::Load(folder / "package/assets/res_cfg.json"));
    hbr::res::ResMgr::Init();
    ASSERT_NE(dynamic_cast<hbr::res::BundleLoader*>(hbr::res::ResMgr::GetLoader().get()), nullptr);

    // The scripts preload the map's file; the path finder asks for it under the map's name as given.
    hbr::res::ResMgr::LoadSync("block_texture/port_assist");
    P9PathFinder::LoadAStarDataAndActive("Port");
    ASSERT_EQ(P9PathFinder::LoadedData("Port")->optWayPaths.size(), 9u);
    ASSERT_TRUE(Finder().FindPath("Port", -60, -40, -60, 40));
    EXPECT_EQ(Finder().status, Status::Done);
    EXPECT_FALSE(Finder().MainPath.empty());
    ExpectWalkable(Points(), {-60, 0, -40}, {-60, 0, 40});

    // A map whose file no bundle holds is missing.
    EXPECT_THROW(P9PathFinder::LoadAStarData("Harbour"), hbr::GraphCollection::WaypointFileError);
    EXPECT_EQ(Logged("读取: block_texture/Harbour_assist 失败"), 1);
}

TEST_F(PathFinderTest, AShortTripIsWalkedOnTheNavigationMeshAlone) {
    P9PathFinder::LoadAStarDataAndActive("town");
    // Across the wall, 20 apart: the mesh leads round through the gap.
    ASSERT_TRUE(Finder().FindPath("town", -60, -10, -60, 10));
    EXPECT_TRUE(Finder().ToStart.empty());
    EXPECT_TRUE(Finder().MainPath.empty());
    const std::vector<Vector3> points = Points();
    EXPECT_EQ(points, Finder().ToEnd);
    ExpectWalkable(points, {-60, 0, -10}, {-60, 0, 10});
    float east = -100;
    for (const Vector3& point : points) east = std::max(east, point.x);
    EXPECT_GT(east, 60);

    // 59.9 apart stays on the mesh; 60 apart tries the graph.
    ASSERT_TRUE(Finder().FindPath("town", -60, -40, -0.1f, -40));
    EXPECT_TRUE(Finder().MainPath.empty());
    ASSERT_TRUE(Finder().FindPath("town", -60, -40, 0, -40));
    EXPECT_FALSE(Finder().MainPath.empty());
    ExpectWalkable(Points(), {-60, 0, -40}, {0, 0, -40});
}

TEST_F(PathFinderTest, ShortOrMissingGraphPathsFallBackToTheMesh) {
    const struct {
        const char* map;
        std::string waypoints;
        Vector3 from, to;
        bool graph;
    } cases[] = {
        // The same waypoint is nearest to both ends.
        {"same", WalledMap::Chain({{-90, -90}, {0, -50}, {90, -90}}), {-30, 200, -50}, {30, 200, -50}, false},
        // The exit cannot be reached on the graph.
        {"island", "255\n3\n-30,-50\n\n30,-50\n\n90,-90\n\n", {-40, 200, -50}, {40, 200, -50}, false},
        // Three nodes 29 long in all is too short to follow; 30 is not.
        {"29",
         WalledMap::Chain({{90, 90}, {-15, -40}, {0, -40}, {14, -40}, {-90, 90}}),
         {-35, 200, -40},
         {34, 200, -40},
         false},
        {"30",
         WalledMap::Chain({{90, 90}, {-15, -40}, {0, -40}, {15, -40}, {-90, 90}}),
         {-35, 200, -40},
         {35, 200, -40},
         true},
    };
    for (const auto& c : cases) {
        map->WriteWaypoints(c.map, c.waypoints);
        P9PathFinder::LoadAStarDataAndActive(c.map);
        ASSERT_TRUE(Finder().FindPath(c.map, c.from.x, c.from.z, c.to.x, c.to.z)) << c.map;
        EXPECT_EQ(Finder().status, Status::Done);
        EXPECT_EQ(!Finder().MainPath.empty(), c.graph) << c.map;
        ExpectWalkable(Points(), c.from, c.to);
    }
}

TEST_F(PathFinderTest, AWaypointBehindAWallGivesWayToOneInSightWhenItsWalkIsLonger) {
    const struct {
        const char* map;
        std::string waypoints;
        Vector3 at;
        int start;
    } cases[] = {
        // The nearest lies beyond the long wall, a walk round through the gap: the one in sight wins.
        {"beyond", WalledMap::Chain({{30, 5}, {20, -15}, {-90, 90}}), {30, 200, -3}, 1},
        // The nearest lies beyond a short stub, a few steps round it: it stays.
        {"stub", WalledMap::Chain({{-50, -46}, {-50, -65}, {-90, 90}}), {-50, 200, -53}, 0},
        // The nearest lies off the map behind the cliff, where no one can walk: the one in sight.
        {"cliff", WalledMap::Chain({{105, -20}, {80, -20}, {-90, 90}}), {95, 200, -20}, 1},
        // The one in sight is off the map: the nearest, round the wall, is the only one to walk to.
        {"offmap", WalledMap::Chain({{30, 5}, {30, -115}}), {30, 200, -3}, 0},
    };
    for (const auto& c : cases) {
        map->WriteWaypoints(c.map, c.waypoints);
        P9PathFinder::LoadAStarDataAndActive(c.map);
        EXPECT_EQ(Finder().GetNearestStartPointIdx(c.at), c.start) << c.map;
    }

    // An exit: the first waypoint within a unit of the target, though a later one is nearer; never the
    // first or the last waypoint of the file.
    map->WriteWaypoints("exit", WalledMap::Chain({{0, -40}, {0.9f, -40}, {0, -40.1f}, {50, 50}}));
    P9PathFinder::LoadAStarDataAndActive("exit");
    EXPECT_EQ(Finder().GetNearestEndPointIdx({0, 200, -40}), 1);
    EXPECT_EQ(Finder().GetNearestEndPointIdx({0, 200, -45}), 2);
    EXPECT_EQ(Finder().GetNearestEndPointIdx({50, 200, 50}), 1);
    map->WriteWaypoints("pair", WalledMap::Chain({{0, -40}, {50, 50}}));
    P9PathFinder::LoadAStarDataAndActive("pair");
    EXPECT_EQ(Finder().GetNearestEndPointIdx({50, 200, 50}), 0);
    EXPECT_EQ(Finder().GetNearestStartPointIdx({50, 200, 50}), 1);
}

TEST_F(PathFinderTest, CoordinatesThatAreNotNumbersEndTheSearchWithError) {
    P9PathFinder::LoadAStarDataAndActive("town");
    ASSERT_TRUE(Finder().FindPath("town", -60, -40, -60, 40));
    const std::vector<Vector3> found = Points();
    const struct {
        float sx, sz, tx, tz;
    } cases[] = {{NaN, -40, -60, 40},
                 {-60, NaN, -60, 40},
                 {-60, -40, NaN, 40},
                 {-60, -40, -60, NaN},
                 {std::numeric_limits<float>::infinity(), -40, -60, 40}};
    for (const auto& c : cases) {
        EXPECT_FALSE(Finder().FindPath("town", c.sx, c.sz, c.tx, c.tz));
        EXPECT_EQ(Finder().status, Status::Error);
        // The points of the last path found stay readable, under the status Error.
        const std::vector<Vector3>* points = nullptr;
        EXPECT_EQ(Finder().GetPathData(points), Status::Error);
        EXPECT_EQ(*points, found);
    }
    EXPECT_GE(Logged("NavCalcPath 失败: from : ("), 4);
}

TEST_F(PathFinderTest, ASearchOnAnUnknownMapUsesTheGraphActiveBefore) {
    // No graph was ever active: the mesh alone, and each call logs the activation again.
    ASSERT_TRUE(Finder().FindPath("nowhere", -60, -40, -60, 40));
    EXPECT_TRUE(Finder().MainPath.empty());
    ExpectWalkable(Points(), {-60, 0, -40}, {-60, 0, 40});
    P9PathFinder::LoadAStarDataAndActive("town");
    ASSERT_TRUE(Finder().FindPath("nowhere", -60, -40, -60, 40));
    EXPECT_FALSE(Finder().MainPath.empty());
    EXPECT_EQ(P9PathFinder::curMapName(), "town");
    EXPECT_EQ(Logged("re_active path data:nowhere"), 2);
    EXPECT_EQ(Logged("active invalid map data :nowhere"), 2);
}

TEST_F(PathFinderTest, AMapLoadsOnceAndAFailedLoadStaysWithoutWaypoints) {
    P9PathFinder::LoadAStarData("town");
    P9PathFinder::LoadAStarData("town");
    // The asset is matched in lower case; the name is kept as given.
    map->WriteWaypoints("Older", "254\n1\n0,0\n\n");
    P9PathFinder::LoadAStarDataAndActive("Older");
    ASSERT_NE(P9PathFinder::LoadedData("Older"), nullptr);
    EXPECT_TRUE(P9PathFinder::LoadedData("Older")->optWayPaths.empty());

    EXPECT_THROW(P9PathFinder::LoadAStarDataAndActive("Missing"), hbr::GraphCollection::WaypointFileError);
    ASSERT_TRUE(P9PathFinder::IsLoaded("Missing"));
    EXPECT_EQ(P9PathFinder::LoadedData("Missing")->name, "Missing");
    EXPECT_EQ(P9PathFinder::LoadedData("Missing")->dijkstra, nullptr);
    EXPECT_EQ(P9PathFinder::curMapName(), "Older");
    // Loading it again only warns; activating it makes every search one on the mesh.
    P9PathFinder::LoadAStarDataAndActive("Missing");
    EXPECT_EQ(P9PathFinder::curMapName(), "Missing");
    ASSERT_TRUE(Finder().FindPath("Missing", -60, -40, -60, 40));
    EXPECT_TRUE(Finder().MainPath.empty());

    map->WriteWaypoints("cut", "255\n2\n0,0\n1,\n");
    EXPECT_THROW(P9PathFinder::LoadAStarData("cut"), hbr::GraphCollection::WaypointFileError);
    EXPECT_TRUE(P9PathFinder::LoadedData("cut")->optWayPaths.empty());

    EXPECT_EQ(Logged("aready loaded map data"), 2);
    EXPECT_EQ(Logged("读取: block_texture/Missing_assist 失败"), 1);
    EXPECT_EQ(Logged("Older"), 0);
}

TEST_F(PathFinderTest, TheActiveMapStaysInUseWhenItsEntryGoes) {
    P9PathFinder::LoadAStarDataAndActive("town");
    P9PathFinder::RemovePathData("");
    P9PathFinder::RemovePathData("elsewhere");
    EXPECT_TRUE(P9PathFinder::IsLoaded("town"));
    P9PathFinder::RemovePathData("town");
    EXPECT_FALSE(P9PathFinder::IsLoaded("town"));
    ASSERT_TRUE(Finder().FindPath("town", -60, -40, -60, 40));
    EXPECT_FALSE(Finder().MainPath.empty());

    P9PathFinder::LoadAStarDataAndActive("town");
    P9PathFinder::Clear();
    EXPECT_FALSE(P9PathFinder::IsLoaded("town"));
    ASSERT_TRUE(Finder().FindPath("town", -60, -40, -60, 40));
    EXPECT_FALSE(Finder().MainPath.empty());
    // It can no longer be activated, though.
    P9PathFinder::ActivePathData("town");
    EXPECT_EQ(Logged("active invalid map data :town"), 1);
}

TEST_F(PathFinderTest, StatusAndPointsFollowTheSearchesResetAndStartUp) {
    const std::vector<Vector3>* points = nullptr;
    EXPECT_EQ(Finder().GetPathData(points), Status::Done);
    EXPECT_TRUE(points->empty());

    P9PathFinder::LoadAStarDataAndActive("town");
    ASSERT_TRUE(Finder().FindPath("town", -60, -10, -60, 10));
    const std::vector<Vector3> found = Points();
    Finder().Reset();
    EXPECT_EQ(Finder().GetPathData(points), Status::None);
    EXPECT_EQ(*points, found);
    // Off the ground and off the mesh: no path, and the last points stay.
    EXPECT_FALSE(Finder().FindPath("town", 300, 300, 310, 300));
    EXPECT_EQ(Finder().GetPathData(points), Status::Error);
    EXPECT_EQ(*points, found);

    EXPECT_FALSE(Finder().inited);
    Finder().Init();
    EXPECT_TRUE(Finder().inited);
    Finder().Init();
    EXPECT_EQ(Logged("NavFindPath faile"), 1);
    EXPECT_EQ(Logged("[path finder:] aready inited"), 1);
}

TEST(PathInterPolation, PutsPointsEveryFactorAlongSegmentsLongerThanItAndAHalf) {
    const auto interpolate = [](float length) {
        return P9PathFinder::PathInterPolation({{0, 200, 0}, {length, 200, 0}}, 5);
    };
    // Exactly 10: points at 5 and at 10, the latter on the next node.
    auto [points, marks] = interpolate(10);
    EXPECT_EQ(points, (std::vector<Vector3>{{0, 200, 0}, {5, 200, 0}, {10, 200, 0}, {10, 200, 0}}));
    EXPECT_EQ(marks, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(interpolate(5.1f).first.size(), 2u);
    EXPECT_EQ(interpolate(5.2f).first.size(), 3u);
    EXPECT_EQ(interpolate(14.9f).first.size(), 4u);
    // A segment too long to fill gets no points, rather than taking the program's memory.
    EXPECT_EQ(interpolate(1e30f).first.size(), 2u);
    EXPECT_EQ(P9PathFinder::PathInterPolation({{1, 2, 3}}, 5).first, (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_TRUE(P9PathFinder::PathInterPolation({}, 5).first.empty());
    EXPECT_FLOAT_EQ(P9PathFinder::NavCalcPathLength({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}}), 7);
    EXPECT_EQ(P9PathFinder::NavCalcPathLength({{1, 1, 1}}), 0);
}

}  // namespace
