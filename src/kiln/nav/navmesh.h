#pragma once
// Navigation: a walking surface built from a scene's geometry, queried for the nearest point on it and
// for corner paths across it.
//
// A build voxelises the walkable triangles, keeps what an agent of the given radius, height, climb
// and slope can stand on, and turns that into convex polygons in square tiles. Every polygon carries
// its area (0 to 15); a query's area mask lets it use only the areas whose bits are set. Obstacle
// triangles are solid but never walkable: a wall standing on the floor cuts the floor away beneath
// it and, by the agent's radius, around it.
//
// Queries run on the main thread against the mesh last given to NavMesh::SetData.

#include <cstdint>
#include <memory>
#include <vector>

#include "kiln/math/math.h"

namespace kiln {

/// Triangles in world space, with the area they give the surface.
struct NavMeshBuildSource {
    std::vector<Vector3> vertices;
    /// Three vertex indices a triangle, wound clockwise seen from the side they face (a floor is
    /// clockwise from above). Triangles with an index out of range or a vertex that is not a number
    /// are left out.
    std::vector<std::int32_t> indices;
    /// The area of walkable triangles, 0 to 15.
    int area = 0;
    /// Solid, never walkable: blocks the surface it stands on, and in each column everything between
    /// its lowest and highest surface. Stacked solids with room between them belong in sources of their own.
    bool obstacle = false;
};

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2;
    /// The highest step an agent walks up.
    float agentClimb = 0.4f;
    /// The steepest slope an agent walks, in degrees.
    float agentSlope = 45;
    /// Voxel width; 0 takes a third of the radius. Smaller is finer and slower.
    float voxelSize = 0;
    /// Tile side in voxels.
    int tileSize = 128;
};

/// A built navigation surface. Immutable; shared by whoever holds it.
class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    /// The box around the surface (empty when nothing was walkable).
    const Bounds& bounds() const { return boundsValue; }
    int polygonCount() const { return polygons; }
    int tileCount() const { return tiles; }

    struct Detail;

private:
    friend class NavMeshBuilder;
    friend class NavMesh;
    NavMeshData();
    std::unique_ptr<Detail> detailValue;
    Bounds boundsValue;
    int polygons = 0;
    int tiles = 0;
};

/// Which components give geometry when sources are gathered from a scene.
enum class NavMeshCollectGeometry { RenderMeshes, PhysicsColliders };

class NavMeshBuilder {
public:
    /// The geometry of every active object in the loaded scenes whose layer is in `walkableLayers`
    /// (walkable, with `area`) or `obstacleLayers` (obstacles): the meshes of their mesh filters, or the
    /// triangles of their enabled mesh and box colliders (triggers left out), in world space.
    static std::vector<NavMeshBuildSource> CollectSources(std::uint32_t walkableLayers,
                                                          std::uint32_t obstacleLayers,
                                                          NavMeshCollectGeometry geometry, int area = 0);
    /// Builds the surface. Throws std::invalid_argument for settings that are not positive numbers
    /// (or a slope outside 0 to 90) and std::out_of_range for a source area outside 0 to 15.
    static std::shared_ptr<const NavMeshData> Build(const std::vector<NavMeshBuildSource>& sources,
                                                    const NavMeshBuildSettings& settings = {});
};

/// The nearest point found on the surface.
struct NavMeshHit {
    Vector3 position{0};
    float distance = 0;
    /// The bit of the polygon's area.
    int mask = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

/// Corner points of a path, from its start to its end (or to the point nearest the target it could
/// reach, for a partial path).
class NavMeshPath {
public:
    const std::vector<Vector3>& corners() const { return cornerList; }
    NavMeshPathStatus status() const { return statusValue; }
    void ClearCorners() {
        cornerList.clear();
        statusValue = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavMesh;
    std::vector<Vector3> cornerList;
    NavMeshPathStatus statusValue = NavMeshPathStatus::PathInvalid;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    static constexpr int AreaCount = 16;

    /// Makes `data` the surface queries run on; null leaves none.
    static void SetData(std::shared_ptr<const NavMeshData> data);
    static const std::shared_ptr<const NavMeshData>& data();

    /// The nearest point of the surface within `maxDistance` of `sourcePosition`, on an area in
    /// `areaMask`. Without one, for an input that is not a number, or for a position more than a million
    /// units off the surface's box, `hit` is reset and false returned.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    /// The corners of the shortest path over areas in `areaMask`. Both ends are first moved onto the
    /// surface, within the agent's reach of where they are; an end that cannot be is no path. True for
    /// a complete or a partial path; false, with no corners and status PathInvalid, otherwise.
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask,
                              NavMeshPath& path);
};

}  // namespace kiln
