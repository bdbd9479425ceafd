// Path finding on a map of 2,000 waypoints and 6,000 edges. The reference is a textbook Dijkstra over
// the same graph: adjacency lists, a binary heap of (distance, node) with stale entries skipped, stopping
// when the target is popped. Measured against it: the graph's own search between the same waypoints,
// and a whole trip found with the navigation mesh (the legs to and from the graph, the search, and the
// choice of where to join it).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "input/pathfind/dijkstra_data.h"
#include "input/pathfind/p9_path_finder.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/nav/navmesh.h"
#include "kiln/physics/physics.h"
#include "res/loaders/resources_loader.h"
#include "res/res_mgr.h"

namespace hbr::bench {
namespace {

using GraphCollection::DijkstraData;
using GraphCollection::GraphNode;
using GraphCollection::GraphPoint;

constexpr int columns = 50;
constexpr int rows = 40;
constexpr int waypointCount = columns * rows;
constexpr int edgeCount = 6000;
constexpr float spacing = 10;
constexpr int searches = 400;

/// Waypoints on a jittered grid of 10, each joined to the next in its row and column and, for the rest
/// of the 6,000 edges, to a diagonal neighbour; the waypoint file's text.
std::string MapFile() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> jitter(-3, 3);
    std::vector<std::vector<int>> joins(waypointCount);
    int edges = 0;
    const auto join = [&](int a, int b) {
        joins[std::size_t(a)].push_back(b);
        ++edges;
    };
    for (int i = 0; i < waypointCount; ++i) {
        if (i % columns + 1 < columns) join(i, i + 1);
        if (i / columns + 1 < rows) join(i, i + columns);
    }
    while (edges < edgeCount) {
        const int i = static_cast<int>(random() % waypointCount);
        if (i % columns + 1 < columns && i / columns + 1 < rows)
            join(i, i + columns + (random() % 2 ? 1 : 0));
    }
    std::string text = "255\n" + std::to_string(waypointCount) + "\n";
    for (int i = 0; i < waypointCount; ++i) {
        const float x = (static_cast<float>(i % columns) - columns / 2.0f) * spacing + jitter(random);
        const float z = (static_cast<float>(i / columns) - rows / 2.0f) * spacing + jitter(random);
        text += std::to_string(x) + "," + std::to_string(z) + "\n";
        for (const int j : joins[std::size_t(i)]) text += std::to_string(j) + ",";
        text += "\n";
    }
    return text;
}

const std::string& File() {
    static const std::string text = MapFile();
    return text;
}

/// The pairs of waypoints searched, the same on both sides.
const std::vector<std::pair<int, int>>& Pairs() {
    static const std::vector<std::pair<int, int>> pairs = [] {
        std::mt19937 random(5);
        std::vector<std::pair<int, int>> list;
        while (list.size() < searches) {
            const int from = static_cast<int>(random() % waypointCount);
            const int to = static_cast<int>(random() % waypointCount);
            if (from != to) list.emplace_back(from, to);
        }
        return list;
    }();
    return pairs;
}

/// The sum of the distances between the pairs, as the textbook search found them; none before it ran.
std::int64_t& TextbookTotal() {
    static std::int64_t total = -1;
    return total;
}

void TextbookSearches(Stopwatch& watch) {
    const std::vector<GraphCollection::WayPoint> waypoints = DijkstraData::ReadWaypoints(File(), "bench");
    std::vector<std::vector<std::pair<int, int>>> adjacency(waypoints.size());
    const std::vector<GraphNode<GraphPoint>> weighed = DijkstraData::CreateGraph(waypoints);
    for (std::size_t i = 0; i < weighed.size(); ++i)
        for (const auto& neighbour : weighed[i].Neighbours)
            adjacency[i].emplace_back(neighbour.GraphNode->Value.index, neighbour.Distance);

    std::int64_t total = 0;
    std::size_t nodes = 0;
    watch.Start();
    for (const auto& [from, to] : Pairs()) {
        constexpr std::int64_t infinite = std::numeric_limits<std::int64_t>::max();
        std::vector<std::int64_t> distance(adjacency.size(), infinite);
        std::vector<int> previous(adjacency.size(), -1);
        using Entry = std::pair<std::int64_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        distance[std::size_t(from)] = 0;
        queue.emplace(0, from);
        while (!queue.empty()) {
            const auto [d, u] = queue.top();
            queue.pop();
            if (d > distance[std::size_t(u)]) continue;
            if (u == to) break;
            for (const auto& [v, w] : adjacency[std::size_t(u)]) {
                if (d + w < distance[std::size_t(v)]) {
                    distance[std::size_t(v)] = d + w;
                    previous[std::size_t(v)] = u;
                    queue.emplace(d + w, v);
                }
            }
        }
        std::vector<int> path;
        for (int at = to; at != -1; at = previous[std::size_t(at)]) path.push_back(at);
        total += distance[std::size_t(to)];
        nodes += path.size();
    }
    watch.Stop();
    if (nodes == 0) throw std::runtime_error("the textbook search found no paths");
    TextbookTotal() = total;
}

void GraphSearches(Stopwatch& watch) {
    DijkstraData data;
    data.optWayPaths = DijkstraData::ReadWaypoints(File(), "bench");
    data.graph = DijkstraData::CreateGraph(data.optWayPaths);
    std::vector<GraphNode<GraphPoint>*> nodes;
    for (auto& node : data.graph) nodes.push_back(&node);
    GraphCollection::Dijkstra<GraphPoint> solver(nodes);

    std::int64_t total = 0;
    std::size_t length = 0;
    watch.Start();
    for (const auto& [from, to] : Pairs()) {
        const auto path =
            solver.FindShortestPathBetween(data.graph[std::size_t(from)], data.graph[std::size_t(to)]);
        total += path.back()->TentativeDistance;
        length += path.size();
    }
    watch.Stop();
    // Both find shortest paths, so the distances agree.
    if (length == 0 || total != TextbookTotal())
        throw std::runtime_error("the graph search's paths are not the shortest");
}

/// An app package of its own in the temporary folder, removed with it.
struct Package {
    Package() : root(std::filesystem::temp_directory_path() / "hbr-bench-pathfind") {
        std::filesystem::remove_all(root);
    }
    ~Package() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

/// The ground under the grid, walls across it here and there, the navigation mesh, and the map's file
/// in the package's resources folder, loaded by the development loader.
void BuildMap(const Package& package) {
    kiln::RegisterCoreTypes();
    kiln::RegisterPhysicsTypes();
    kiln::RegisterAssetTypes();
    auto* ground = new kiln::Sceno("ground");
    ground->SetLayer(8);
    const float halfX = columns * spacing / 2 + 20, halfZ = rows * spacing / 2 + 20;
    ground->AddComponent<kiln::MeshCollider>()->SetMesh(
        {{-halfX, 0, -halfZ}, {-halfX, 0, halfZ}, {halfX, 0, halfZ}, {halfX, 0, -halfZ}}, {0, 1, 2, 0, 2, 3});
    std::mt19937 random(3);
    for (int i = 0; i < 24; ++i) {
        auto* wall = new kiln::Sceno("wall");
        wall->SetLayer(21);
        const float x = std::uniform_real_distribution<float>(-halfX, halfX)(random);
        const float z = std::uniform_real_distribution<float>(-halfZ, halfZ)(random);
        wall->transform().SetPosition({x, 5, z});
        wall->AddComponent<kiln::BoxCollider>()->SetSize(i % 2 ? kiln::Vector3(30, 10, 1)
                                                               : kiln::Vector3(1, 10, 30));
    }
    kiln::NavMeshBuildSettings settings;
    settings.voxelSize = 0.5f;
    kiln::NavMesh::SetData(
        kiln::NavMeshBuilder::Build(kiln::NavMeshBuilder::CollectSources(
                                        1u << 8, 1u << 21, kiln::NavMeshCollectGeometry::PhysicsColliders),
                                    settings));
    const std::filesystem::path file = package.root / "assets/resources/block_texture/bench_assist.txt";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << File();
    kiln::io::SetPackage(package.root);
    res::ResMgr::SetLoader(std::make_shared<res::ResourcesLoader>());
    res::ResMgr::LoadSync("block_texture/bench_assist");
    Misc::P9PathFinder::LoadAStarDataAndActive("bench");
}

void Trips(Stopwatch& watch) {
    const Package package;
    BuildMap(package);
    const auto& waypoints = Misc::P9PathFinder::LoadedData("bench")->optWayPaths;
    Misc::P9PathFinder& finder = *Misc::P9PathFinder::Instance();
    int found = 0;
    watch.Start();
    for (const auto& [from, to] : Pairs()) {
        const kiln::Vector2 a = waypoints[std::size_t(from)].pos + kiln::Vector2(2, 1);
        const kiln::Vector2 b = waypoints[std::size_t(to)].pos + kiln::Vector2(-1, 2);
        found += finder.FindPath("bench", a.x, a.y, b.x, b.y);
    }
    watch.Stop();
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
    if (found < searches * 9 / 10) throw std::runtime_error("few trips were found: " + std::to_string(found));
}

}  // namespace

void AddPathFindingBenchmarks(Harness& harness) {
    harness.Add({.name = "shortest path on 2,000 waypoints and 6,000 edges against a textbook Dijkstra",
                 .limit = 1.25,
                 .reference = TextbookSearches,
                 .subject = GraphSearches,
                 .operations = searches,
                 .operation = "a search"});
    harness.Add({.name = "a whole trip on a map of 2,000 waypoints against the graph search alone",
                 .limit = 10,
                 .reference = TextbookSearches,
                 .subject = Trips,
                 .operations = searches,
                 .operation = "a trip"});
}

}  // namespace hbr::bench
