// Building the surface with the voxel builder, tile by tile, and querying it.

#include "kiln/nav/navmesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "kiln/core/process_state.h"

namespace kiln {

// Turns source triangles into a tiled Detour navigation mesh and answers nearest-point and path
// queries over it. Gather flattens the sources into one Soup; Build lays a tile grid over its box
// and lists the triangles near each tile; BuildTile runs the Recast steps for one tile, and the
// result is added to the mesh. SetData then binds a built surface to a Detour query held in shared
// state. SamplePosition and CalculatePath read that state and return false until it is ready. The
// state also holds the surface's shared pointer, because the query itself keeps only a raw pointer
// to the mesh.
struct NavMeshData::Detail {
    // Stays null when Build finds no walkable triangle; SetData takes that as having no surface to
    // query.
    dtNavMesh* mesh = nullptr;
    /// Half the box searched around a path's ends.
    std::array<float, 3> reach{};
    // Frees the tiles' data as well, since they are added with DT_TILE_FREE_DATA. A null mesh is
    // accepted.
    ~Detail() { dtFreeNavMesh(mesh); }
};

// Constructor and destructor are defined here, after Detail, because unique_ptr needs the complete
// type to delete it.
NavMeshData::NavMeshData() : detailValue(std::make_unique<Detail>()) {}
NavMeshData::~NavMeshData() = default;

namespace {

/// Builder areas are 1 + the surface's area, keeping 0 for "not walkable".
constexpr unsigned char BuilderArea(int area) {
    // Area 3 becomes 4 here, and BuildTile subtracts the 1 again before the polygons reach Detour.
    // Both sides must change together.
    return static_cast<unsigned char>(area + 1);
}

// The free function is part of the type, so these pointers carry no extra state and release Recast
// objects on every exit, including a throw halfway through a tile.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailMesh = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

/// Every source's triangles in one list, each with its builder area and its box on the ground plane.
struct Soup {
    // Three floats a vertex. Triangles do not share vertices: each appends its own three.
    std::vector<float> vertices;
    std::vector<int> triangles;
    // Parallel to boxes and solids: entry t describes the triangle whose indices start at
    // triangles[3 * t].
    std::vector<unsigned char> areas;
    std::vector<std::array<float, 4>> boxes;  ///< min x, min z, max x, max z
    // Numbers count obstacle sources only: for walkable, obstacle, walkable, obstacle the values
    // are -1, 0, -1, 1.
    std::vector<int> solids;                  ///< The obstacle source of each triangle, or -1.
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    bool walkable = false;  ///< Any triangle could be walked on.
};

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Keeps the usable triangles of all sources and marks the walkable ones by comparing the upward
// part of their unit normal with the cosine of the slope limit. At 45 degrees that limit is about
// 0.707. Steeper or downward-facing triangles are kept with the null area, so they still take up
// space in the voxels.
Soup Gather(const std::vector<NavMeshBuildSource>& sources, float walkableSlope) {
    Soup soup;
    bool any = false;
    const float minUp = std::cos(walkableSlope * math::Deg2Rad);
    int solid = 0;
    for (const NavMeshBuildSource& source : sources) {
        const int solidOfSource = source.obstacle ? solid++ : -1;
        // An obstacle's area is not checked because it is never used: its triangles get the null
        // area.
        if (!source.obstacle && (source.area < 0 || source.area >= NavMesh::AreaCount))
            throw std::out_of_range("navigation area " + std::to_string(source.area) + " is not 0 to 15");
        // Signed and 64 bits wide, so a negative index compares correctly with the count.
        const auto count = static_cast<std::int64_t>(source.vertices.size());
        // One or two indices left over at the end are ignored: 7 indices give two triangles.
        // Adding to t, rather than subtracting from the size, keeps an empty list from wrapping
        // around.
        for (std::size_t t = 0; t + 2 < source.indices.size(); t += 3) {
            Vector3 corner[3];
            bool usable = true;
            for (int k = 0; k < 3 && usable; ++k) {
                const std::int64_t index = source.indices[t + k];
                usable = index >= 0 && index < count && Finite(source.vertices[index]);
                if (usable) corner[k] = source.vertices[index];
            }
            if (!usable) continue;
            // Corner order decides which way the triangle faces: (0,0,0), (0,0,1), (1,0,0) gives
            // the normal (0,1,0), facing up. The reverse order faces down and is not walkable.
            const Vector3 normal = glm::cross(corner[1] - corner[0], corner[2] - corner[0]);
            const float length = glm::length(normal);
            // Written as a negation so that a length that is not a number is dropped too.
            if (!(length > 0)) continue;  // degenerate
            unsigned char area = RC_NULL_AREA;
            if (!source.obstacle && normal.y / length > minUp) {
                area = BuilderArea(source.area);
                soup.walkable = true;
            }
            const int first = static_cast<int>(soup.vertices.size() / 3);
            for (const Vector3& c : corner) {
                soup.vertices.insert(soup.vertices.end(), {c.x, c.y, c.z});
                for (int axis = 0; axis < 3; ++axis) {
                    // The first corner starts the box. Starting from the zeros in Soup would pull
                    // the origin into it and could add empty tiles.
                    soup.min[axis] = any ? std::min(soup.min[axis], c[axis]) : c[axis];
                    soup.max[axis] = any ? std::max(soup.max[axis], c[axis]) : c[axis];
                }
                any = true;
            }
            soup.triangles.insert(soup.triangles.end(), {first, first + 1, first + 2});
            soup.areas.push_back(area);
            soup.solids.push_back(solidOfSource);
            soup.boxes.push_back({std::min({corner[0].x, corner[1].x, corner[2].x}),
                                  std::min({corner[0].z, corner[1].z, corner[2].z}),
                                  std::max({corner[0].x, corner[1].x, corner[2].x}),
                                  std::max({corner[0].z, corner[1].z, corner[2].z})});
        }
    }
    return soup;
}

/// Rasterising draws surfaces only: the floor inside a thick obstacle would stay open to walk on. Each
/// obstacle is drawn alone and then laid into the heightfield as one solid span a column, from its
/// lowest to its highest surface there.
void FillSolids(rcContext& context, const Soup& soup, const rcConfig& config, const std::vector<int>& near,
                rcHeightfield& field) {
    // Indices into the soup of this tile's obstacle triangles, sorted so that each obstacle forms
    // one unbroken run.
    std::vector<int> order;
    for (const int t : near)
        if (soup.solids[t] >= 0) order.push_back(t);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return soup.solids[a] < soup.solids[b]; });
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin;
        triangles.clear();
        // The first pass always matches itself, so every round takes at least one triangle and the
        // outer loop ends.
        while (end < order.size() && soup.solids[order[end]] == soup.solids[order[begin]]) {
            const int t = order[end++];
            // Widened before multiplying so that the offset is not computed in int.
            triangles.insert(triangles.end(), soup.triangles.begin() + std::ptrdiff_t{t} * 3,
                             soup.triangles.begin() + std::ptrdiff_t{t} * 3 + 3);
        }
        begin = end;
        areas.assign(triangles.size() / 3, RC_NULL_AREA);
        // Uses the same grid as the tile's field, so column (x, z) here is column (x, z) there.
        Heightfield alone(rcAllocHeightfield());
        if (!alone || !rcCreateHeightfield(&context, *alone, config.width, config.height, config.bmin,
                                           config.bmax, config.cs, config.ch))
            throw std::bad_alloc();
        if (!rcRasterizeTriangles(&context, soup.vertices.data(), static_cast<int>(soup.vertices.size() / 3),
                                  triangles.data(), areas.data(), static_cast<int>(areas.size()), *alone, 0))
            throw std::runtime_error("navigation build: rasterising failed");
        for (int z = 0; z < alone->height; ++z)
            for (int x = 0; x < alone->width; ++x) {
                const rcSpan* span = alone->spans[x + z * alone->width];
                if (!span) continue;
                // Spans in a column are linked from the bottom up, so the first one holds the
                // lowest surface. A box with its bottom at 2 to 3 and its top at 18 to 19 becomes
                // the single span 2 to 19, closing the hollow between.
                const unsigned low = span->smin;
                unsigned high = span->smax;
                for (; span; span = span->next) high = std::max<unsigned>(high, span->smax);
                if (!rcAddSpan(&context, field, x, z, static_cast<unsigned short>(low),
                               static_cast<unsigned short>(high), RC_NULL_AREA, config.walkableClimb))
                    throw std::bad_alloc();
            }
    }
}

// The conditions passed in are written so that a value that is not a number compares false and is
// rejected.
void Check(bool ok, const char* what) {
    if (!ok)
        throw std::invalid_argument(std::string("navigation build setting ") + what + " is out of range");
}

/// The builder's steps for one tile; null data when the tile has no walkable surface.
struct TileData {
    // Allocated by Detour and not freed by this struct: the caller either hands it to the mesh or
    // calls dtFree.
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
};

// Takes the shared settings in base and fills in this tile's ground box. The vertical range, width
// and height must already be set, with the border counted in the width and height. picked is
// scratch space reused between tiles, and near holds triangle indices into the soup.
TileData BuildTile(rcContext& context, const Soup& soup, const rcConfig& base, int tileX, int tileZ,
                   const NavMeshBuildSettings& settings, const std::vector<int>& near,
                   std::vector<int>& picked) {
    rcConfig config = base;
    const float tileWidth = static_cast<float>(config.tileSize) * config.cs;
    const float border = static_cast<float>(config.borderSize) * config.cs;
    // The box is widened by the border on each side so that erosion and regions at the tile's edge
    // see the neighbouring geometry. With the default settings a tile is about 21.33 wide and the
    // border 1, so tile 1 covers about 20.33 to 43.67 from the origin.
    config.bmin[0] = soup.min[0] + static_cast<float>(tileX) * tileWidth - border;
    config.bmin[2] = soup.min[2] + static_cast<float>(tileZ) * tileWidth - border;
    config.bmax[0] = soup.min[0] + static_cast<float>(tileX + 1) * tileWidth + border;
    config.bmax[2] = soup.min[2] + static_cast<float>(tileZ + 1) * tileWidth + border;

    picked.clear();
    std::vector<unsigned char> areas;
    for (const int t : near) {
        picked.insert(picked.end(), soup.triangles.begin() + std::ptrdiff_t{t} * 3,
                      soup.triangles.begin() + std::ptrdiff_t{t} * 3 + 3);
        areas.push_back(soup.areas[t]);
    }
    // Obstacles alone make no surface, and an empty list also ends here, before any voxel memory
    // is allocated.
    if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; }))
        return {};

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin,
                                       config.bmax, config.cs, config.ch))
        throw std::bad_alloc();
    // Obstacle triangles are drawn here too, with the null area. Where spans merge and their tops
    // lie within the climb, the higher area number wins, so a walkable area beats null.
    if (!rcRasterizeTriangles(&context, soup.vertices.data(), static_cast<int>(soup.vertices.size() / 3),
                              picked.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                              config.walkableClimb))
        throw std::runtime_error("navigation build: rasterising failed");
    // Must come before the filters, so that they measure ledges and headroom against the filled
    // obstacles.
    FillSolids(context, soup, config, near, *solid);
    // The filters edit span areas in place, so their order matters: this one can make a low step
    // walkable, while the next two only take walkability away and must have the last word.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    Compact compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact))
        throw std::bad_alloc();
    // The compact field holds its own copy of what it needs, so the larger voxel field can go
    // before the remaining steps allocate.
    solid.reset();
    // Erosion comes first so that the regions already keep the agent's radius from walls and
    // edges. The regions are grown from the distance field, which therefore has to exist before
    // them.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact) ||
        !rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea, config.mergeRegionArea))
        throw std::runtime_error("navigation build: regions failed");

    Contours contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours))
        throw std::runtime_error("navigation build: contours failed");
    // Not an error: erosion or the minimum region size can remove everything that was walkable in
    // the tile.
    if (contours->nconts == 0) return {};
    PolyMesh polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys))
        throw std::runtime_error("navigation build: polygons failed");
    DetailMesh detail(rcAllocPolyMeshDetail());
    // Samples heights from the compact field, which therefore has to live until this point.
    if (!detail || !rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail))
        throw std::runtime_error("navigation build: detail failed");
    if (polys->npolys == 0) return {};

    // Queries pass polygons by their flags: each carries its area's bit.
    for (int i = 0; i < polys->npolys; ++i) {
        // Builder area 4 becomes area 3 with flag 8. The 16 areas exactly fill the 16 flag bits,
        // so AreaCount cannot grow while a flag stands for one area.
        const int area = polys->areas[i] - 1;
        polys->areas[i] = static_cast<unsigned char>(area);
        polys->flags[i] = static_cast<unsigned short>(1u << area);
    }

    // These pointers borrow from polys and detail. dtCreateNavMeshData copies everything into one
    // block, so both can be freed on return. Detour's tileY is the grid's z.
    dtNavMeshCreateParams params{.verts = polys->verts,
                                 .vertCount = polys->nverts,
                                 .polys = polys->polys,
                                 .polyFlags = polys->flags,
                                 .polyAreas = polys->areas,
                                 .polyCount = polys->npolys,
                                 .nvp = polys->nvp,
                                 .detailMeshes = detail->meshes,
                                 .detailVerts = detail->verts,
                                 .detailVertsCount = detail->nverts,
                                 .detailTris = detail->tris,
                                 .detailTriCount = detail->ntris,
                                 .tileX = tileX,
                                 .tileY = tileZ,
                                 .walkableHeight = settings.agentHeight,
                                 .walkableRadius = settings.agentRadius,
                                 .walkableClimb = settings.agentClimb,
                                 .cs = config.cs,
                                 .ch = config.ch,
                                 .buildBvTree = true};
    // The polygon mesh's box no longer includes the border, so it is used instead of config's
    // widened box.
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    TileData tile;
    if (!dtCreateNavMeshData(&params, &tile.data, &tile.size))
        throw std::runtime_error("navigation build: a tile has too many vertices");
    tile.polygons = polys->npolys;
    return tile;
}

/// Polygon references hold the tile and the polygon in 22 bits between them.
constexpr int MaxTileBits = 12;

// The fewest bits that can number value items: 1 gives 0, 5 gives 3 and 4096 gives 12. Build
// limits the value to 4096, which keeps the shift in range.
int Log2Ceil(unsigned value) {
    int bits = 0;
    while ((1u << bits) < value) ++bits;
    return bits;
}

}  // namespace

// Checks the settings, gathers the triangles, sizes the grid, then builds and adds tile after
// tile. The mesh belongs to result from the moment it is allocated, so a throw at a later tile
// releases the ones already added.
std::shared_ptr<const NavMeshData> NavMeshBuilder::Build(const std::vector<NavMeshBuildSource>& sources,
                                                         const NavMeshBuildSettings& settings) {
    const float cs = settings.voxelSize == 0 ? settings.agentRadius / 3 : settings.voxelSize;
    Check(settings.agentRadius > 0 && settings.agentRadius < 1e4f, "agentRadius");
    Check(settings.agentHeight > 0 && settings.agentHeight < 1e4f, "agentHeight");
    Check(settings.agentClimb >= 0 && settings.agentClimb < 1e4f, "agentClimb");
    Check(settings.agentSlope >= 0 && settings.agentSlope <= 90, "agentSlope");
    Check(cs > 0 && cs < 1e4f, "voxelSize");
    Check(settings.tileSize >= 16 && settings.tileSize <= 1024, "tileSize");

    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<NavMeshData> result(new NavMeshData());
    const Soup soup = Gather(sources, settings.agentSlope);
    result->detailValue->reach = {settings.agentRadius * 2, settings.agentHeight, settings.agentRadius * 2};
    // A valid result with no mesh, no tiles and no polygons, rather than an error.
    if (!soup.walkable) return result;

    rcConfig config{};
    config.cs = cs;
    config.ch = cs / 2;
    config.walkableSlopeAngle = settings.agentSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more able than the real one. The defaults give voxels about 0.167 wide and 0.083 high, so
    // the agent is 24 high, climbs 4 (from 4.8) and has radius 3.
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(12 / config.cs);
    config.maxSimplificationError = 1.3f;
    // Both limits count voxel columns: isolated regions under 64 are dropped, and regions under
    // 400 are merged into a neighbour where possible.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    // Six is the most vertices Detour stores in a polygon; more would make dtCreateNavMeshData
    // fail.
    config.maxVertsPerPoly = 6;
    config.tileSize = settings.tileSize;
    // The erosion distance plus three voxels of padding. With radius 3 the border is 6, and a
    // 128-voxel tile is built on a grid 140 wide.
    config.borderSize = config.walkableRadius + 3;
    config.width = config.tileSize + config.borderSize * 2;
    config.height = config.width;
    config.detailSampleDist = config.cs * 6;
    config.detailSampleMaxError = config.ch;
    // Only the vertical range is shared by all tiles; BuildTile sets x and z.
    config.bmin[1] = soup.min[1] - config.ch;
    config.bmax[1] = soup.max[1] + settings.agentHeight;

    const float tileWidth = static_cast<float>(config.tileSize) * config.cs;
    // Counted in double and compared with the limit before the conversion to int, because
    // converting a number too large for int is undefined.
    const double spanX = static_cast<double>(soup.max[0]) - soup.min[0];
    const double spanZ = static_cast<double>(soup.max[2]) - soup.min[2];
    // A span of 50 with tiles 21.33 wide gives 3. Adding 1 after rounding down means a span of
    // zero still gets one tile.
    const double tilesX = std::floor(spanX / tileWidth) + 1;
    const double tilesZ = std::floor(spanZ / tileWidth) + 1;
    if (tilesX * tilesZ > double(1 << MaxTileBits))
        throw std::invalid_argument(
            "navigation build: the geometry spans more than 4096 tiles; raise the voxel or tile size");
    const int countX = static_cast<int>(tilesX);
    const int countZ = static_cast<int>(tilesZ);

    const int tileBits = Log2Ceil(static_cast<unsigned>(countX * countZ));
    dtNavMeshParams meshParams{};
    // The same origin BuildTile measures from; the two must agree or tiles would not line up with
    // the mesh's grid.
    rcVcopy(meshParams.orig, soup.min);
    meshParams.tileWidth = tileWidth;
    meshParams.tileHeight = tileWidth;
    meshParams.maxTiles = 1 << tileBits;
    // Tiles and polygons share the 22 bits: 9 tiles need 4 bits, which allows 16 tile places and
    // 262144 polygons each. At 4096 tiles, 1024 polygons a tile remain.
    meshParams.maxPolys = 1 << (22 - tileBits);
    auto& detail = *result->detailValue;
    detail.mesh = dtAllocNavMesh();
    if (!detail.mesh || dtStatusFailed(detail.mesh->init(&meshParams))) throw std::bad_alloc();

    // Each tile's triangles: those whose box meets the tile widened by its border.
    std::vector<std::vector<int>> near(static_cast<std::size_t>(countX) * static_cast<std::size_t>(countZ));
    const float border = static_cast<float>(config.borderSize) * config.cs;
    // Positions pushed off the grid by the border are clamped to the edge tile.
    const auto tileOf = [&](float at, int axis, int count) {
        return std::clamp(static_cast<int>(std::floor((at - soup.min[axis]) / tileWidth)), 0, count - 1);
    };
    for (std::size_t t = 0; t < soup.boxes.size(); ++t) {
        const auto& box = soup.boxes[t];
        // A triangle can land in several tiles: with width 21.33 and border 1, one from 20.8 to 21
        // is widened to 19.8 to 22 and goes to tiles 0 and 1.
        for (int z = tileOf(box[1] - border, 2, countZ); z <= tileOf(box[3] + border, 2, countZ); ++z)
            for (int x = tileOf(box[0] - border, 0, countX); x <= tileOf(box[2] + border, 0, countX); ++x)
                near[static_cast<std::size_t>(z * countX + x)].push_back(static_cast<int>(t));
    }

    // False turns off Recast's logging and timers.
    rcContext context(false);
    std::vector<int> picked;
    for (int z = 0; z < countZ; ++z)
        for (int x = 0; x < countX; ++x) {
            const TileData tile = BuildTile(context, soup, config, x, z, settings,
                                            near[static_cast<std::size_t>(z * countX + x)], picked);
            // A tile without a surface leaves its grid place empty in the mesh.
            if (!tile.data) continue;
            if (tile.polygons > meshParams.maxPolys ||
                dtStatusFailed(detail.mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                // The mesh takes ownership only when addTile succeeds; on both failure routes the
                // data still belongs to this function.
                dtFree(tile.data);
                throw std::runtime_error("navigation build: a tile holds too many polygons");
            }
            ++result->tiles;
            result->polygons += tile.polygons;
        }

    const dtNavMesh& mesh = *detail.mesh;
    bool any = false;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // The mesh has places for a power of two of tiles, and unused ones have no header.
        if (!tile || !tile->header) continue;
        for (int v = 0; v < tile->header->vertCount; ++v) {
            const Vector3 p(tile->verts[v * 3], tile->verts[v * 3 + 1], tile->verts[v * 3 + 2]);
            if (any) {
                result->boundsValue.Encapsulate(p);
            } else {
                // The first vertex starts a box of zero size, so the bounds enclose mesh vertices
                // and nothing else.
                result->boundsValue = Bounds{p, Vector3(0)};
                any = true;
            }
        }
    }
    return result;
}

namespace {

// reach and bounds are copies of data's values and mean something only while ready is true.
struct NavMeshState {
    std::shared_ptr<const NavMeshData> data;
    dtNavMeshQuery* query = nullptr;
    bool ready = false;  ///< The query runs over data's surface.
    std::array<float, 3> reach{};
    Bounds bounds;
    // Runs before the members are destroyed, so the query goes before the mesh it points to.
    ~NavMeshState() { dtFreeNavMeshQuery(query); }
};

constexpr int MaxPathPolygons = 1024;
constexpr int MaxCorners = 1024;
constexpr int SearchNodes = 4096;
constexpr float BoundsMargin = 0.1f;
constexpr float MaxReach = 1e6f;

/// The polygon point nearest a position, over the polygons a box search meets.
class Nearest : public dtPolyQuery {
public:
    Nearest(const dtNavMeshQuery& query, Vector3 from) : query(query), from(from) {}
    // Detour may deliver the polygons in several batches, so the best result is kept in members
    // across calls. On equal distances the first polygon stays.
    void process(const dtMeshTile* /*tile*/, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            Vector3 closest;
            if (dtStatusFailed(query.closestPointOnPoly(refs[i], &from.x, &closest.x, nullptr))) continue;
            const Vector3 offset = closest - from;
            const float squared = glm::dot(offset, offset);
            if (squared < distanceSquared) {
                distanceSquared = squared;
                position = closest;
                polygon = refs[i];
            }
        }
    }
    // Zero is never a valid reference, so it means nothing was found.
    dtPolyRef polygon = 0;
    Vector3 position{0};
    float distanceSquared = std::numeric_limits<float>::infinity();

private:
    const dtNavMeshQuery& query;
    Vector3 from;
};

/// The query over the current surface, or null when there is none.
dtNavMeshQuery* Query() {
    NavMeshState& state = ProcessState<NavMeshState>::Get();
    return state.ready ? state.query : nullptr;
}

dtQueryFilter Filter(int areaMask) {
    dtQueryFilter filter;
    // A polygon passes if it shares a bit with the mask: mask 8 admits area 3 only, and AllAreas
    // (-1) becomes 0xffff, admitting all 16.
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    filter.setExcludeFlags(0);
    return filter;
}

}  // namespace

void NavMesh::SetData(std::shared_ptr<const NavMeshData> data) {
    NavMeshState& state = ProcessState<NavMeshState>::Get();
    if (!state.query) state.query = dtAllocNavMeshQuery();
    if (!state.query) throw std::bad_alloc();
    // Cleared before the old surface is released, because the query still points to that mesh
    // until init succeeds. Every early exit below then leaves queries without a surface.
    state.ready = false;
    state.data = std::move(data);
    if (!state.data || !state.data->detailValue->mesh) return;
    if (dtStatusFailed(state.query->init(state.data->detailValue->mesh, SearchNodes))) {
        // Drops the surface so that data() does not report one that cannot be queried.
        state.data.reset();
        throw std::bad_alloc();
    }
    state.reach = state.data->detailValue->reach;
    state.bounds = state.data->boundsValue;
    state.ready = true;
}

const std::shared_ptr<const NavMeshData>& NavMesh::data() {
    // Returned by reference, so the next SetData changes what the caller sees; copy the pointer to
    // keep a surface alive.
    return ProcessState<NavMeshState>::Get().data;
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    hit.distance = std::numeric_limits<float>::infinity();
    dtNavMeshQuery* query = Query();
    // The negated comparison refuses a distance that is not a number, while zero and infinity are
    // allowed.
    if (!query || !Finite(sourcePosition) || !(maxDistance >= 0) || (areaMask & 0xffff) == 0) return false;
    // Only the part of the box that overlaps the surface is searched: the search walks every tile
    // place the box covers, so an unlimited reach must not mean an unlimited box.
    const NavMeshState& state = ProcessState<NavMeshState>::Get();
    // The polygon arithmetic is in single floats: a position farther than any scene reaches is off it.
    const Bounds farthest{state.bounds.center, state.bounds.extents + MaxReach};
    if (!farthest.Contains(sourcePosition)) return false;
    // With a surface from x 0 to 10, position 12 and distance 5, the box runs from 7 to 10.1. With
    // distance 1 it would run from 11 to 10.1, which is empty, and the next check returns false.
    // The margin gives a perfectly flat surface a box with some height.
    const Vector3 low = glm::max(sourcePosition - maxDistance, state.bounds.min() - BoundsMargin);
    const Vector3 high = glm::min(sourcePosition + maxDistance, state.bounds.max() + BoundsMargin);
    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z)) return false;
    const Vector3 center = (low + high) * 0.5f;
    const Vector3 extents = (high - low) * 0.5f;
    const dtQueryFilter filter = Filter(areaMask);
    // Distances are measured from the source position. The clipped box is usually centred
    // elsewhere, so findNearestPoly, which measures from its box centre, would not do here.
    Nearest nearest(*query, sourcePosition);
    if (dtStatusFailed(query->queryPolygons(&center.x, &extents.x, &filter, &nearest)) ||
        nearest.polygon == 0)
        return false;
    const dtPolyRef polygon = nearest.polygon;
    const Vector3 position = nearest.position;
    const float distance = std::sqrt(nearest.distanceSquared);
    // The box's corners lie farther away than its sides: a box reaching 5 each way holds points up
    // to about 8.66 away.
    if (!(distance <= maxDistance)) return false;
    unsigned char area = 0;
    query->getAttachedNavMesh()->getPolyArea(polygon, &area);
    hit.position = position;
    hit.distance = distance;
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    dtNavMeshQuery* query = Query();
    if (!query || !Finite(sourcePosition) || !Finite(targetPosition) || (areaMask & 0xffff) == 0)
        return false;
    const dtQueryFilter filter = Filter(areaMask);
    const NavMeshState& state = ProcessState<NavMeshState>::Get();
    const float* reach = state.reach.data();
    // An end out of reach of the surface's box is on no polygon (and far-off numbers stay out of the
    // tile arithmetic).
    const Vector3 slack = Vector3(state.reach[0], state.reach[1], state.reach[2]) + BoundsMargin;
    const Bounds near{state.bounds.center, state.bounds.extents + slack};
    if (!near.Contains(sourcePosition) || !near.Contains(targetPosition)) return false;

    dtPolyRef startPolygon = 0;
    dtPolyRef endPolygon = 0;
    float start[3];
    float end[3];
    // Finding no polygon counts as success in Detour and only leaves the reference at 0, so both
    // must be tested.
    if (dtStatusFailed(query->findNearestPoly(&sourcePosition.x, reach, &filter, &startPolygon, start)) ||
        dtStatusFailed(query->findNearestPoly(&targetPosition.x, reach, &filter, &endPolygon, end)) ||
        startPolygon == 0 || endPolygon == 0)
        return false;

    std::vector<dtPolyRef> polygons(MaxPathPolygons);
    int polygonCount = 0;
    const dtStatus found = query->findPath(startPolygon, endPolygon, start, end, &filter, polygons.data(),
                                           &polygonCount, MaxPathPolygons);
    if (dtStatusFailed(found) || polygonCount == 0) return false;
    // A path cut short by the buffer or the node limit ends on another polygon, so the last one is
    // compared as well as the status bit.
    const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || polygons[polygonCount - 1] != endPolygon;
    // Moves the end onto the last polygon reached, so that the corners stop there and not at the
    // unreachable target.
    if (partial && dtStatusFailed(query->closestPointOnPoly(polygons[polygonCount - 1], end, end, nullptr)))
        return false;

    std::vector<float> corners(MaxCorners * 3);
    int cornerCount = 0;
    if (dtStatusFailed(query->findStraightPath(start, end, polygons.data(), polygonCount, corners.data(),
                                               nullptr, nullptr, &cornerCount, MaxCorners)) ||
        cornerCount == 0)
        return false;
    path.cornerList.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.cornerList.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    // A full corner buffer may have been cut off without a failure status, so exactly 1024 corners
    // are reported as partial.
    path.statusValue = partial || cornerCount == MaxCorners ? NavMeshPathStatus::PathPartial
                                                            : NavMeshPathStatus::PathComplete;
    return true;
}

}  // namespace kiln
