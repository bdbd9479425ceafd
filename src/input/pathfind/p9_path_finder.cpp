/*
 * Finds walking paths by joining a waypoint graph with the navigation mesh. Map graphs are loaded
 * into a process-wide table and one is made active. FindPath activates the requested map when its
 * name differs, then chooses an entry and an exit waypoint, runs the shortest-path solver between
 * them and has the mesh supply the legs on either side. Short trips, and trips the graph cannot
 * serve, go to the mesh alone. The result stays in ToStart, MainPath, ToEnd and status until
 * GetPathData joins it. Searches reuse scratch members, so two must not overlap on one object.
 */
#include "input/pathfind/p9_path_finder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/physics/physics.h"
#include "services/log.h"

namespace hbr::Misc {
namespace {

using GraphCollection::DijkstraData;
using GraphCollection::GraphNode;
using GraphCollection::GraphPoint;
using kiln::Vector3;

struct PathFinderState {
    PathFinderState() { DijkstraPathData.reserve(16); }

    std::unordered_map<std::string, std::shared_ptr<DijkstraData>> DijkstraPathData;
    /// The active map's waypoints, graph and solver; they outlive the map's entry in the table.
    std::shared_ptr<DijkstraData> active;
    // Changes only in ActivePathData, together with `active`; erasing entries from the table
    // touches neither.
    std::optional<std::string> curMapName;
    std::shared_ptr<P9PathFinder> Instance = std::make_shared<P9PathFinder>();
};

PathFinderState& State() {
    return kiln::ProcessState<PathFinderState>::Get();
}

// Gives an empty list while no map is active, so callers need no null check. The reference points
// into the active data and must not be kept across an activation, which may free that data.
const std::vector<GraphCollection::WayPoint>& ActiveWaypoints() {
    static const std::vector<GraphCollection::WayPoint> none;
    const std::shared_ptr<DijkstraData>& active = State().active;
    return active ? active->optWayPaths : none;
}

/// A waypoint as a point at the height h.
Vector3 At(const GraphCollection::WayPoint& waypoint, float h) {
    return {waypoint.pos.x, h, waypoint.pos.y};
}

/// The angle between two directions in degrees, 0 when either has no length.
float Angle(Vector3 a, Vector3 b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0;
    const float cosine = glm::dot(a, b) / denominator;
    // Rounding can push the cosine of parallel directions just past 1, where acos gives not a
    // number; the clamp makes that 0 or 180 degrees.
    return std::acos(cosine < -1 ? -1 : cosine > 1 ? 1 : cosine) * kiln::math::Rad2Deg;
}

// Lifts both ends of a sight ray off the ground, so that obstacles lying wholly below that line do
// not count as blocking the view.
constexpr Vector3 eyeHeight{0, 5, 0};

}  // namespace

const std::shared_ptr<P9PathFinder>& P9PathFinder::Instance() {
    return State().Instance;
}

void P9PathFinder::LoadAStarData(const std::string& name) {
    PathFinderState& state = State();
    if (state.DijkstraPathData.contains(name)) {
        Log::KilnWarning("aready loaded map data");
        return;
    }
    auto data = std::make_shared<DijkstraData>();
    state.DijkstraPathData.emplace(name, data);
    data->LoadFromData(name);
}

void P9PathFinder::LoadAStarDataAndActive(const std::string& name) {
    LoadAStarData(name);
    ActivePathData(name);
}

void P9PathFinder::ActivePathData(const std::string& name) {
    PathFinderState& state = State();
    const auto found = state.DijkstraPathData.find(name);
    if (found == state.DijkstraPathData.end()) {
        Log::KilnWarning("active invalid map data :" + name);
        return;
    }
    state.curMapName = name;
    state.active = found->second;
}

void P9PathFinder::RemovePathData(const std::string& name) {
    if (!name.empty()) State().DijkstraPathData.erase(name);
}

void P9PathFinder::Clear() {
    State().DijkstraPathData.clear();
}

bool P9PathFinder::IsLoaded(const std::string& name) {
    return State().DijkstraPathData.contains(name);
}

const std::optional<std::string>& P9PathFinder::curMapName() {
    return State().curMapName;
}

// The returned pointer shares ownership, so the data survives RemovePathData and Clear for as long
// as the caller holds it.
std::shared_ptr<const DijkstraData> P9PathFinder::LoadedData(const std::string& name) {
    const auto& table = State().DijkstraPathData;
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

void P9PathFinder::Init() {
    if (inited) {
        Log::KilnWarning("[path finder:] aready inited");
        return;
    }
    inited = true;
}

bool P9PathFinder::FindPath(const std::string& mapName, float sx, float sz, float tx, float tz) {
    const std::optional<std::string>& current = State().curMapName;
    if (!current || *current != mapName) {
        kiln::debug::Log("re_active path data:" + mapName);
        ActivePathData(mapName);
    }
    return P9FindPath({sx, SearchHeight, sz}, {tx, SearchHeight, tz});
}

// `data` is pointed at a member, so the caller's view changes with the next rebuild. The graph
// points carry the search height of 200, while the mesh corners around them carry the heights the
// mesh gave, so heights can jump where the lists meet.
P9PathFinder::SearchStatus P9PathFinder::GetPathData(const std::vector<Vector3>*& data) {
    if (status == SearchStatus::Done) {
        PathPoint.clear();
        PathPoint.insert(PathPoint.end(), ToStart.begin(), ToStart.end());
        PathPoint.insert(PathPoint.end(), MainPath.begin(), MainPath.end());
        PathPoint.insert(PathPoint.end(), ToEnd.begin(), ToEnd.end());
    }
    data = &PathPoint;
    return status;
}

bool P9PathFinder::P9FindPath(Vector3 from, Vector3 to) {
    // Cleared before anything can fail, so that a failed search leaves no points of an earlier
    // trip in these lists.
    MainPath.clear();
    ToStart.clear();
    ToEnd.clear();
    if (glm::distance(to, from) < SQR_DIRECT_TEST_DIST) return NavFindPath(from, to);

    const int s = GetNearestStartPointIdx(from);
    const int e = GetNearestEndPointIdx(to);
    // This copy of the pointer keeps the graph alive while the raw node pointers below are in use.
    const std::shared_ptr<DijkstraData> map = State().active;
    // With one waypoint serving as both entry and exit there is no graph part to walk, so the mesh
    // takes the whole trip.
    if (s == -1 || e == -1 || s == e || !map || !map->dijkstra) return NavFindPath(from, to);

    // A waypoint's index is also its node's index in the graph, which is why s and e can be used
    // on both lists.
    const std::vector<GraphNode<GraphPoint>*> nodes = map->dijkstra->FindShortestPathBetween(
        map->graph[static_cast<std::size_t>(s)], map->graph[static_cast<std::size_t>(e)]);
    // An unreachable exit gives no nodes, which counts as a short path.
    if (nodes.size() <= 3) {
        float length = 0;
        for (std::size_t i = 1; i < nodes.size(); ++i)
            length += glm::distance(nodes[i - 1]->Value.pos, nodes[i]->Value.pos);
        // Three nodes 12 and 15 apart add up to 27 and go to the mesh; 12 and 20 add up to 32 and
        // stay on the graph. None or one node has length 0, so past this check the path has at
        // least two nodes and the indexing below is valid.
        if (length < MIN_MAIN_PATH_DIST) return NavFindPath(from, to);
    }

    std::vector<Vector3> path;
    path.reserve(nodes.size());
    for (const GraphNode<GraphPoint>* node : nodes)
        path.push_back({node->Value.pos.x, from.y, node->Value.pos.y});
    // The extra points let the trip join or leave the graph part-way along a segment instead of
    // only at a node.
    const auto [pts, marks] = PathInterPolation(path, PATH_INTERPOLATION_FACTOR);
    const int in = GetDijkstraPathInPointIdx(from, pts);
    const int out = GetDijkstraPathOutPointIdx(to, pts, in);

    // Both legs are asked for before either result is tested. `in` is at most the second-last
    // point and `out` lies after it, so the graph part runs forwards and has two ends.
    const bool toStart = NavCalcPath(from, pts[static_cast<std::size_t>(in)], ToStart);
    const bool toEnd = NavCalcPath(pts[static_cast<std::size_t>(out)], to, ToEnd);
    if (toStart && toEnd) {
        MainPath.push_back(pts[static_cast<std::size_t>(in)]);
        // Between the ends only real nodes are kept. The joining points themselves are added
        // whether or not they are nodes, since the mesh legs end and begin there.
        for (int i = in + 1; i < out; ++i)
            if (marks[static_cast<std::size_t>(i)]) MainPath.push_back(pts[static_cast<std::size_t>(i)]);
        MainPath.push_back(pts[static_cast<std::size_t>(out)]);
        status = SearchStatus::Done;
        return true;
    }
    // One leg may have succeeded and filled its list, so both are emptied before the error is
    // reported.
    ToStart.clear();
    ToEnd.clear();
    const auto& waypoints = map->optWayPaths;
    const Vector3 first = At(waypoints[static_cast<std::size_t>(s)], from.y);
    const Vector3 last = At(waypoints[static_cast<std::size_t>(e)], from.y);
    kiln::debug::Log(fmt::format("NavFindPath error startIdx: {} ({},{},{}) endIdx : {} ({},{},{})", s,
                                 first.x, first.y, first.z, e, last.x, last.y, last.z));
    status = SearchStatus::Error;
    return false;
}

// The corners go to scratch first and replace the three lists only on success. The whole path is
// stored in ToEnd, with the other two empty, so GetPathData can join the lists without knowing
// which kind of search ran.
bool P9PathFinder::NavFindPath(Vector3 from, Vector3 to) {
    if (!NavCalcPath(from, to, legScratch)) {
        status = SearchStatus::Error;
        kiln::debug::Log("NavFindPath faile");
        return false;
    }
    status = SearchStatus::Done;
    MainPath.clear();
    ToStart.clear();
    ToEnd.assign(legScratch.begin(), legScratch.end());
    return true;
}

// The height of p matters only when the ray finds no ground, because the ray starts from a fixed
// height.
Vector3 P9PathFinder::NavCalcGround(Vector3 p) {
    tmp_p = {p.x, 1000, p.z};
    kiln::RaycastHit hit;
    if (kiln::Physics::Raycast(tmp_p, {0, -1, 0}, hit, std::numeric_limits<float>::max(), layer_Land))
        return hit.point;
    return p;
}

bool P9PathFinder::NavCalcPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) {
    Vector3 a = NavCalcGround(from);
    Vector3 b = NavCalcGround(to);
    kiln::NavMeshHit hit;
    // When no mesh lies within reach, the ground point is kept and the path query below decides
    // whether it is usable.
    if (kiln::NavMesh::SamplePosition(a, hit, m_navSearchDis, m_mask_walkable)) a = hit.position;
    if (kiln::NavMesh::SamplePosition(b, hit, m_navSearchDis, m_mask_walkable)) b = hit.position;
    if (std::isnan(a.x) || std::isnan(a.z) || std::isnan(b.x) || std::isnan(b.z)) {
        kiln::debug::Log(
            fmt::format("NavCalcPath 失败: from : ({},{},{}) to : ({},{},{} \n from_ : ({},{},{}) to_ : "
                        "({},{},{})",
                        a.x, a.y, a.z, b.x, b.y, b.z, from.x, from.y, from.z, to.x, to.y, to.z));
        return false;
    }
    // An empty corner list counts as failure, so a true result means at least one corner. The
    // corners are copied out because the next query reuses m_navPath.
    if (!kiln::NavMesh::CalculatePath(a, b, m_mask_walkable, m_navPath) || m_navPath.corners().empty())
        return false;
    corners.assign(m_navPath.corners().begin(), m_navPath.corners().end());
    return true;
}

float P9PathFinder::NavCalcPathLength(const std::vector<Vector3>& corners) {
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

int P9PathFinder::GetNearestStartPointIdx(Vector3 start) {
    return NearestWaypoint(start, false);
}

int P9PathFinder::GetNearestEndPointIdx(Vector3 target) {
    return NearestWaypoint(target, true);
}

int P9PathFinder::NearestWaypoint(Vector3 point, bool exit) {
    const std::vector<GraphCollection::WayPoint>& waypoints = ActiveWaypoints();
    if (waypoints.empty()) return -1;
    // The first and the last waypoint are never an exit.
    const int count = static_cast<int>(waypoints.size());
    const int first = exit ? 1 : 0;
    const int last = exit ? count - 2 : count - 1;

    // An exit within a unit of the target is taken at once, the first in the file.
    if (exit) {
        for (int i = first; i <= last; ++i) {
            const Vector3 v = point - At(waypoints[static_cast<std::size_t>(i)], point.y);
            if (glm::dot(v, v) < 1) return i;
        }
    }

    // The nearest waypoint, the first of equal distances; a distance that is not a number is never near.
    int nearest = 0;
    float nearestDistance = std::numeric_limits<float>::infinity();
    byDistance.clear();
    for (int i = first; i <= last; ++i) {
        const float d = glm::distance(point, At(waypoints[static_cast<std::size_t>(i)], point.y));
        if (d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
        if (d < std::numeric_limits<float>::infinity()) byDistance.emplace_back(d, i);
    }

    // The nearest waypoint in clear sight: one ray a waypoint, nearest first, until one sees clear.
    // Waypoints further off cannot change the answer, so their rays are not cast.
    int clear = -1;
    if (!byDistance.empty()) {
        const auto later = std::greater<std::pair<float, int>>();
        // `greater` puts the smallest pair at the top of the heap, so equal distances are tried in
        // index order. Building the heap costs less than a full sort when one of the first rays is
        // already clear.
        std::make_heap(byDistance.begin(), byDistance.end(), later);
        const Vector3 eye = NavCalcGround(point) + eyeHeight;
        while (!byDistance.empty()) {
            std::pop_heap(byDistance.begin(), byDistance.end(), later);
            const int i = byDistance.back().second;
            byDistance.pop_back();
            const Vector3 toward =
                NavCalcGround(At(waypoints[static_cast<std::size_t>(i)], point.y)) + eyeHeight - eye;
            // The ray stops at the waypoint, so a wall beyond it does not count as blocking.
            if (!kiln::Physics::Raycast(eye, toward, glm::length(toward), STATIC_BLOCK_LAYER)) {
                clear = i;
                break;
            }
        }
    }
    // When the nearest waypoint is itself in sight, or none is, there is nothing to compare and
    // the two mesh queries are skipped.
    if (clear == -1 || clear == nearest) return nearest;

    // The nearest waypoint is behind a wall: the one of the two with the shorter walk, the one in sight
    // on a tie, and the one that can be walked to when only one can.
    const auto walk = [&](int i, float& length) {
        const Vector3 waypoint = At(waypoints[static_cast<std::size_t>(i)], point.y);
        // The walk is measured in the direction of travel: away from the waypoint for an exit,
        // towards it for an entry. Each call overwrites legScratch, so the length is taken before
        // the next one.
        if (!(exit ? NavCalcPath(waypoint, point, legScratch) : NavCalcPath(point, waypoint, legScratch)))
            return false;
        length = NavCalcPathLength(legScratch);
        return true;
    };
    float toNearest = 0, toClear = 0;
    const bool nearestWalkable = walk(nearest, toNearest);
    const bool clearWalkable = walk(clear, toClear);
    // If the nearest waypoint is 10 away but needs a walk of 40 round a wall, and the one in sight
    // needs 16, the one in sight wins.
    if (nearestWalkable && clearWalkable) return toNearest < toClear ? nearest : clear;
    if (clearWalkable) return clear;
    return nearest;
}

std::pair<std::vector<Vector3>, std::vector<bool>> P9PathFinder::PathInterPolation(
    const std::vector<Vector3>& path, float factor) {
    std::pair<std::vector<Vector3>, std::vector<bool>> result;
    auto& [points, marks] = result;
    if (path.empty()) return result;
    std::size_t budget = InterpolationBudget;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        points.push_back(path[i]);
        marks.push_back(true);
        const Vector3 segment = path[i + 1] - path[i];
        const float length = glm::length(segment);
        // Written as a negation so that a length that is not a number is skipped too. With a
        // factor of 5, a segment of 5.05 gets no points.
        if (!(length > factor + 0.1f)) continue;
        const double steps = std::floor(static_cast<double>(length) / static_cast<double>(factor));
        // Checked before the cast to an integer, which an infinite or huge count would make
        // undefined. A segment wanting 80000 points gets none and leaves the budget for later
        // segments.
        if (!(steps >= 1 && steps <= static_cast<double>(budget))) continue;
        budget -= static_cast<std::size_t>(steps);
        const Vector3 direction = segment / length;
        // A segment of 12 with a factor of 5 gives two steps, at 5 and 10; the node at 12 is added
        // by the next round or after the loop.
        for (int k = 1; k <= static_cast<int>(steps); ++k) {
            points.push_back(path[i] + direction * factor * static_cast<float>(k));
            marks.push_back(false);
        }
    }
    points.push_back(path.back());
    marks.push_back(true);
    return result;
}

// Takes the first point that lies roughly ahead, within 50 degrees of the path's own direction, so
// that the trip does not begin by doubling back. With points at 0, 5, 10, 15 and 20 on a line and
// a start at 12, the first three are behind at 180 degrees and index 3 is chosen. If none fits,
// the path is joined at its first point.
int P9PathFinder::GetDijkstraPathInPointIdx(Vector3 start, const std::vector<Vector3>& pts) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        mainPathStart = pts[i];
        if (std::abs(Angle(pts[i] - start, pts[i + 1] - pts[i])) < 50) return static_cast<int>(i);
    }
    return 0;
}

// Mirrors the entry search from the far end, passing over points that overshoot the target. With
// points at 0, 5, 10, 15 and 20 on a line, a target at 12 and an entry at 0, those at 20 and 15
// would need a turn back, so index 2 is chosen. A point within a unit of the target is taken
// whatever its angle. If none fits, the path is left at its last point.
int P9PathFinder::GetDijkstraPathOutPointIdx(Vector3 target, const std::vector<Vector3>& pts, int startIdx) {
    const int count = static_cast<int>(pts.size());
    if (startIdx < 0) return count - 1;
    for (int i = count - 1; i > startIdx; --i) {
        const Vector3 point = pts[static_cast<std::size_t>(i)];
        mainPathEnd = point;
        const Vector3 v = target - point;
        if (glm::dot(v, v) < 1) return i;
        if (std::abs(Angle(v, point - pts[static_cast<std::size_t>(i - 1)])) < 50) return i;
    }
    return count - 1;
}

}  // namespace hbr::Misc
