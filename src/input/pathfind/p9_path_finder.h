#pragma once
// Walking paths on the current map, for the scripts. Two sources are joined: the map's waypoint graph
// for long trips, and the navigation mesh for short trips and for the legs between a trip's ends and
// the graph. A search runs to its end inside the call; the scripts then read the status and the points.
//
// There is one path finder, Instance(). The loaded map graphs and the active one are process-wide.
// Everything runs on the main thread.
//
// Searches run at the height of 200: a waypoint at (x, z) on the file's ground plane is the point
// (x, 200, z). The ends of each leg are dropped onto the ground (layer 8) and then onto the navigation
// mesh (area 1) before the mesh is asked for a path.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/pathfind/dijkstra_data.h"
#include "kiln/math/math.h"
#include "kiln/nav/navmesh.h"

namespace hbr::Misc {

class P9PathFinder {
public:
    enum class SearchStatus : int { None = 0, Done = 1, Error = 2 };

    /// The ground layer's mask (layer 8).
    static constexpr int layer_Land = 1 << 8;
    /// The static obstacles' mask (layer 21).
    static constexpr int STATIC_BLOCK_LAYER = 1 << 21;
    /// A graph path of at most three nodes shorter than this (on the ground plane) is walked on the
    /// navigation mesh instead.
    static constexpr float MIN_MAIN_PATH_DIST = 30;
    /// A trip shorter than this (a plain distance, not a square) is walked on the navigation mesh alone.
    static constexpr float SQR_DIRECT_TEST_DIST = 60;
    /// Spacing of the points put between graph nodes to find where the path joins and leaves the graph.
    static constexpr float PATH_INTERPOLATION_FACTOR = 5.0f;
    static constexpr float SearchHeight = 200;
    /// At most this many points are put between the nodes of one path, whatever its length; a segment
    /// past the budget gets none.
    static constexpr std::size_t InterpolationBudget = 1 << 16;

    /// The path finder, made on first use with status Done and empty lists.
    static const std::shared_ptr<P9PathFinder>& Instance();

    /// Loads the waypoint graph of `name` once: a map already loaded only gets the warning "aready loaded
    /// map data". The entry is stored first, so a map whose file fails to load (which is thrown) stays
    /// stored with no waypoints.
    static void LoadAStarData(const std::string& name);
    static void LoadAStarDataAndActive(const std::string& name);
    /// Makes a loaded map the one searches use; a map not loaded gets the warning "active invalid map
    /// data :" and its name, and the active map stays.
    static void ActivePathData(const std::string& name);
    /// Forgets a loaded map (nothing for an empty name or one not loaded). When it is the active map,
    /// its data stays in use until another is activated.
    static void RemovePathData(const std::string& name);
    /// Forgets every loaded map, for a game restart; the active map's data stays in use.
    static void Clear();

    /// Whether a map is loaded; and the active map's name, none until one is activated.
    static bool IsLoaded(const std::string& name);
    static const std::optional<std::string>& curMapName();
    /// The loaded map of that name, or null.
    static std::shared_ptr<const GraphCollection::DijkstraData> LoadedData(const std::string& name);

    /// Start-up: the first call sets `inited`; a later one warns "[path finder:] aready inited".
    void Init();
    void Reset() { status = SearchStatus::None; }
    /// Activates `mapName` when another map is active (logging "re_active path data:" and the name),
    /// then searches from (sx, 200, sz) to (tx, 200, tz). True with status Done when a path was found;
    /// false with status Error otherwise.
    bool FindPath(const std::string& mapName, float sx, float sz, float tx, float tz);
    /// The points of the last path: when the status is Done, PathPoint is first rebuilt from ToStart,
    /// MainPath and ToEnd; otherwise it keeps the points of its last rebuild. Returns the status.
    SearchStatus GetPathData(const std::vector<kiln::Vector3>*& data);

    /// The nodes of `path` with points put every `factor` along each segment longer than factor + 0.1;
    /// the second list marks the nodes (true) among the points put between them (false).
    static std::pair<std::vector<kiln::Vector3>, std::vector<bool>> PathInterPolation(
        const std::vector<kiln::Vector3>& path, float factor);
    /// The length of a corner path: the sum of its segments (0 for one corner).
    static float NavCalcPathLength(const std::vector<kiln::Vector3>& corners);

    /// The waypoint of the active map where a trip from `start` joins the graph: the nearest one, unless
    /// a wall stands between them while another waypoint is in clear sight; then whichever of the two
    /// has the shorter walk on the navigation mesh (the one in sight on a tie, and the one that can be
    /// walked to when only one can). -1 without waypoints.
    int GetNearestStartPointIdx(kiln::Vector3 start);
    /// The same for where a trip to `target` leaves the graph, the walks measured to the target. The
    /// first and the last waypoint are never chosen, and the first waypoint within a unit of the target
    /// is taken at once.
    int GetNearestEndPointIdx(kiln::Vector3 target);

    SearchStatus status = SearchStatus::Done;
    kiln::Vector3 mainPathStart{0};  ///< The last point the entry search examined.
    kiln::Vector3 mainPathEnd{0};    ///< The last point the exit search examined.
    bool inited = false;
    /// Navigation-mesh corners from the start to where the path joins the graph.
    std::vector<kiln::Vector3> ToStart;
    /// The graph part of the path.
    std::vector<kiln::Vector3> MainPath;
    /// Corners from where the path leaves the graph to the target, or the whole path of a search on the
    /// navigation mesh alone.
    std::vector<kiln::Vector3> ToEnd;
    std::vector<kiln::Vector3> PathPoint;
    int m_mask_walkable = 1;      ///< The navigation areas walked.
    float m_navSearchDis = 2;     ///< How far a point may be moved onto the navigation mesh.
    kiln::NavMeshPath m_navPath;  ///< Reused by every path query.
    kiln::Vector3 tmp_p{0};       ///< The origin of the last ground ray.

private:
    bool P9FindPath(kiln::Vector3 from, kiln::Vector3 to);
    bool NavFindPath(kiln::Vector3 from, kiln::Vector3 to);
    /// The ground under p (a ray down from 1000 on the ground layer), or p when there is none.
    kiln::Vector3 NavCalcGround(kiln::Vector3 p);
    /// The navigation-mesh corners from `from` to `to` into `corners`; false, leaving them, when the
    /// mesh gives no path.
    bool NavCalcPath(kiln::Vector3 from, kiln::Vector3 to, std::vector<kiln::Vector3>& corners);
    int NearestWaypoint(kiln::Vector3 point, bool exit);
    int GetDijkstraPathInPointIdx(kiln::Vector3 start, const std::vector<kiln::Vector3>& pts);
    int GetDijkstraPathOutPointIdx(kiln::Vector3 target, const std::vector<kiln::Vector3>& pts, int startIdx);

    /// Waypoints by distance, for the nearest-in-sight search; kept to spare the allocation.
    std::vector<std::pair<float, int>> byDistance;
    std::vector<kiln::Vector3> legScratch;
};

}  // namespace hbr::Misc
