// The navigation surface built from a scene and from triangle lists: paths around a wall, position
// samples, area masks and inputs that are not numbers; and the surface a scene file carries.

#include "kiln/nav/navmesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/nav/navmesh_surface.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"

namespace {

using kiln::NavMesh;
using kiln::NavMeshPathStatus;
using kiln::Vector3;

constexpr int GroundLayer = 8;
constexpr int BlockLayer = 21;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

/// A flat square, clockwise from above, centred on `middle`.
kiln::NavMeshBuildSource Square(Vector3 middle, float half, int area = 0) {
    kiln::NavMeshBuildSource square;
    square.vertices = {middle + Vector3(-half, 0, -half), middle + Vector3(-half, 0, half),
                       middle + Vector3(half, 0, half), middle + Vector3(half, 0, -half)};
    square.indices = {0, 1, 2, 0, 2, 3};
    square.area = area;
    return square;
}

class NavMeshTest : public test::CoreTest, public testing::WithParamInterface<kiln::NavMeshCollectGeometry> {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::RegisterRenderTypes();
    }

    /// A floor of 20 by 20 on the ground layer, and a wall 3 high across its middle (z = 0) from its
    /// left edge to x = 6, leaving a gap of 4 on the right; each given as the chosen kind of geometry.
    void BuildWalledFloor(kiln::NavMeshCollectGeometry geometry) {
        const kiln::NavMeshBuildSource floor = Square(Vector3(0), 10);
        auto* ground = new kiln::Sceno("ground");
        ground->SetLayer(GroundLayer);
        auto* wall = new kiln::Sceno("wall");
        wall->SetLayer(BlockLayer);
        wall->transform().SetPosition({-2, 1.5f, 0});
        if (geometry == kiln::NavMeshCollectGeometry::PhysicsColliders) {
            ground->AddComponent<kiln::MeshCollider>()->SetMesh(floor.vertices, floor.indices);
            wall->AddComponent<kiln::BoxCollider>()->SetSize({16, 3, 1});
        } else {
            floorMesh = kiln::New<kiln::Mesh>();
            floorMesh->SetVertices(floor.vertices);
            floorMesh->SetTriangles(floor.indices);
            ground->AddComponent<kiln::MeshFilter>()->SetSharedMesh(floorMesh.Raw());
            wall->transform().SetLocalScale({16, 3, 1});
            wall->AddComponent<kiln::MeshFilter>()->SetSharedMesh(
                &kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
        }
        // Something on another layer is left out: it would otherwise block the gap.
        auto* stray = new kiln::Sceno("stray");
        stray->transform().SetPosition({8, 1.5f, 0});
        if (geometry == kiln::NavMeshCollectGeometry::PhysicsColliders)
            stray->AddComponent<kiln::BoxCollider>()->SetSize({4, 3, 1});
        else {
            stray->transform().SetLocalScale({4, 3, 1});
            stray->AddComponent<kiln::MeshFilter>()->SetSharedMesh(
                &kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
        }

        const auto sources =
            kiln::NavMeshBuilder::CollectSources(1u << GroundLayer, 1u << BlockLayer, geometry);
        ASSERT_EQ(sources.size(), 2u);
        // The mesh filters' floor is cut into tiles of about 5 units, to stitch paths across tiles.
        kiln::NavMeshBuildSettings settings;
        if (geometry == kiln::NavMeshCollectGeometry::RenderMeshes) settings.tileSize = 32;
        auto data = kiln::NavMeshBuilder::Build(sources, settings);
        ASSERT_GT(data->polygonCount(), 0);
        EXPECT_EQ(data->tileCount(), geometry == kiln::NavMeshCollectGeometry::RenderMeshes ? 16 : 1);
        NavMesh::SetData(data);
    }

    kiln::Ref<kiln::Mesh> floorMesh;
};

TEST_P(NavMeshTest, PathsGoThroughTheGapAndSamplesSnapToTheFloor) {
    BuildWalledFloor(GetParam());

    kiln::NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    const auto& corners = path.corners();
    ASSERT_GE(corners.size(), 3u);  // it has to turn round the wall's end
    EXPECT_NEAR(glm::distance(corners.front(), Vector3(-5, 0, -5)), 0, 0.2);
    EXPECT_NEAR(glm::distance(corners.back(), Vector3(-5, 0, 5)), 0, 0.2);
    bool crossed = false;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Vector3 a = corners[i - 1];
        const Vector3 b = corners[i];
        EXPECT_LT(std::abs(a.y), 0.3) << "corner " << i - 1;
        if ((a.z < 0.5f) == (b.z < 0.5f) && (a.z > -0.5f) == (b.z > -0.5f)) continue;
        // Any stretch inside the wall's thickness must be past its end, by the agent's radius.
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const Vector3 p = a + (b - a) * t;
            if (std::abs(p.z) <= 0.5f) {
                EXPECT_GT(p.x, 6.4f) << "segment " << i << " crosses the wall";
                crossed = true;
            }
        }
    }
    EXPECT_TRUE(crossed);

    // A path on one side of the wall is a straight line.
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -8}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.corners().size(), 2u);

    kiln::NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1.5f, -4}, hit, 2, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, 3, 0.05);
    EXPECT_NEAR(hit.position.y, 0, 0.2);
    EXPECT_NEAR(hit.position.z, -4, 0.05);
    EXPECT_NEAR(hit.distance, glm::distance(hit.position, Vector3(3, 1.5f, -4)), 1e-4);
    EXPECT_EQ(hit.mask, 1);

    struct Miss {
        Vector3 at;
        float within;
    };
    // On the wall's top (the floor beside it is over 3 away), beside the floor, far off.
    for (const Miss& miss : {Miss{{-2, 3, 0}, 2}, Miss{{12, 0, 0}, 1}, Miss{{50, 0, 50}, 2}}) {
        EXPECT_FALSE(NavMesh::SamplePosition(miss.at, hit, miss.within, NavMesh::AllAreas))
            << miss.at.x << "," << miss.at.y << "," << miss.at.z;
        EXPECT_FALSE(hit.hit);
    }
    // Far off with reach enough: the nearest corner of the floor, inset by the agent's radius.
    ASSERT_TRUE(NavMesh::SamplePosition({50, 0, 50}, hit, 100, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 9.5, 0.3);
    EXPECT_NEAR(hit.position.z, 9.5, 0.3);

    // A mask without the floor's area finds nothing.
    EXPECT_FALSE(NavMesh::SamplePosition({3, 0, -4}, hit, 2, ~1));
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, ~1, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
}

INSTANTIATE_TEST_SUITE_P(Geometry, NavMeshTest,
                         testing::Values(kiln::NavMeshCollectGeometry::PhysicsColliders,
                                         kiln::NavMeshCollectGeometry::RenderMeshes));

TEST_F(NavMeshTest, InputsThatAreNotNumbersFindNothing) {
    kiln::NavMeshHit hit;
    kiln::NavMeshPath path;
    // No surface yet.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 2, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));

    BuildWalledFloor(kiln::NavMeshCollectGeometry::PhysicsColliders);
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vector3 bad :
         {Vector3(NaN, 0, 0), Vector3(0, NaN, 0), Vector3(0, 0, NaN), Vector3(inf, 0, 0)}) {
        EXPECT_FALSE(NavMesh::SamplePosition(bad, hit, 2, NavMesh::AllAreas));
        EXPECT_FALSE(NavMesh::CalculatePath(bad, {1, 0, 1}, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
        EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, bad, NavMesh::AllAreas, path));
        EXPECT_TRUE(path.corners().empty());
    }
    // Far-off numbers are simply off the surface.
    EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {1e30f, 0, -1e30f}, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::SamplePosition({1e30f, 0, 0}, hit, inf, NavMesh::AllAreas));
    ASSERT_TRUE(NavMesh::SamplePosition({1e5f, 0, 0}, hit, inf, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 9.5, 0.3);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -3}, hit, NaN, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -3}, hit, -1, NavMesh::AllAreas));
    // An unlimited reach is fine.
    EXPECT_TRUE(NavMesh::SamplePosition({0, 50, -3}, hit, inf, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, AreasIslandsAndPartialPaths) {
    // The main floor is area 0; an island 4 beyond its edge is area 3.
    auto data = kiln::NavMeshBuilder::Build({Square(Vector3(0), 10), Square(Vector3(16, 0, 0), 2, 3)});
    NavMesh::SetData(data);

    kiln::NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({16, 0, 0}, hit, 1, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);
    // The island's area alone: a point on the floor samples only within reach of the island.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 2, 1 << 3));
    ASSERT_TRUE(NavMesh::SamplePosition({9, 0, 0}, hit, 6, 1 << 3));
    EXPECT_NEAR(hit.position.x, 14.5, 0.3);

    // No way across: the path ends at the floor's edge nearest the island.
    kiln::NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {16, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(path.corners().back().x, 9.5, 0.3);
    // The island is off the mask: its end is not on the surface at all.
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, {16, 0, 0}, 1, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);

    NavMesh::SetData(nullptr);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 2, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, AThickObstacleIsSolidRightThrough) {
    // A block of 10 on every side stands on a floor of 40, with a low step of 0.3 beside it.
    auto* ground = new kiln::Sceno("ground");
    ground->SetLayer(GroundLayer);
    const kiln::NavMeshBuildSource floor = Square(Vector3(0), 20);
    ground->AddComponent<kiln::MeshCollider>()->SetMesh(floor.vertices, floor.indices);
    auto* block = new kiln::Sceno("block");
    block->SetLayer(BlockLayer);
    block->transform().SetPosition({0, 5, 0});
    block->AddComponent<kiln::BoxCollider>()->SetSize({10, 10, 10});
    auto* step = new kiln::Sceno("step");
    step->SetLayer(BlockLayer);
    step->transform().SetPosition({12, 0.15f, 0});
    step->AddComponent<kiln::BoxCollider>()->SetSize({2, 0.3f, 2});
    const auto sources = kiln::NavMeshBuilder::CollectSources(1u << GroundLayer, 1u << BlockLayer,
                                                              kiln::NavMeshCollectGeometry::PhysicsColliders);
    ASSERT_EQ(sources.size(), 3u);
    NavMesh::SetData(kiln::NavMeshBuilder::Build(sources));

    // Nothing to stand on inside the block or on its top; the floor beside it is there.
    kiln::NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 2, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 10, 0}, hit, 2, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 7}, hit, 1, NavMesh::AllAreas));
    // A step no higher than the agent climbs is stood on.
    ASSERT_TRUE(NavMesh::SamplePosition({12, 0.3f, 0}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_GT(hit.position.y, 0.2f);

    // A path across goes round the block, never through it.
    kiln::NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    for (const Vector3& corner : path.corners())
        EXPECT_FALSE(std::abs(corner.x) < 5 && std::abs(corner.z) < 5) << corner.x << ", " << corner.z;
    EXPECT_GT(path.corners().size(), 2u);
    NavMesh::SetData(nullptr);
}

TEST_F(NavMeshTest, BuildRefusesBadSettingsAndSkipsBadTriangles) {
    EXPECT_THROW(kiln::NavMeshBuilder::Build({Square(Vector3(0), 5, 16)}), std::out_of_range);
    EXPECT_THROW(kiln::NavMeshBuilder::Build({Square(Vector3(0), 5, -1)}), std::out_of_range);
    for (const auto& bad :
         {kiln::NavMeshBuildSettings{.agentRadius = 0}, kiln::NavMeshBuildSettings{.agentHeight = NaN},
          kiln::NavMeshBuildSettings{.agentSlope = 91}, kiln::NavMeshBuildSettings{.voxelSize = -1}})
        EXPECT_THROW(kiln::NavMeshBuilder::Build({Square(Vector3(0), 5)}, bad), std::invalid_argument);

    // Triangles with an index out of range, a vertex that is not a number, or facing down are left out;
    // what remains builds.
    kiln::NavMeshBuildSource source = Square(Vector3(0), 5);
    source.vertices.push_back({NaN, 0, 0});
    source.indices.insert(source.indices.end(), {0, 1, 7, 0, 1, 4, 2, 1, 0});
    const auto data = kiln::NavMeshBuilder::Build({source});
    EXPECT_GT(data->polygonCount(), 0);
    EXPECT_NEAR(data->bounds().max().x, 4.5, 0.3);

    // Nothing walkable: an empty surface that queries find nothing on.
    const auto empty = kiln::NavMeshBuilder::Build({});
    EXPECT_EQ(empty->polygonCount(), 0);
    NavMesh::SetData(empty);
    kiln::NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 100, NavMesh::AllAreas));
}

}  // namespace

namespace {

/// A scene that carries its navigation surface: a floor and a wall with a gap, and the surface made of
/// their colliders when the scene starts.
const char* walledScene = R"({ "objects": [
  { "name": "Floor", "layer": 8, "components": [ { "type": "BoxCollider", "center": [0, -0.05, 0], "size": [20, 0.1, 20] } ] },
  { "name": "Wall", "layer": 21, "transform": { "position": [-2, 1.5, 0] },
    "components": [ { "type": "BoxCollider", "size": [16, 3, 1] } ] },
  { "name": "Navigation", "components": [ { "type": "NavMeshSurface", "walkableLayers": 256,
                                            "obstacleLayers": 2097152, "agentRadius": 0.4 } ] }
] })";

class NavMeshSurfaceTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::RegisterRenderTypes();
        kiln::RegisterNavTypes();
        kiln::Scenes::SetReader([](std::string_view name) -> std::optional<std::string> {
            if (name == "Walled") return walledScene;
            return std::nullopt;
        });
    }
};

TEST_F(NavMeshSurfaceTest, ASceneBuildsItsSurfaceWhenItStartsAndTakesItAwayWhenItGoes) {
    EXPECT_FALSE(NavMesh::data());
    kiln::Scenes::LoadScene("Walled");
    Frames(2);
    auto* surface = kiln::Sceno::Find("Navigation")->GetComponent<kiln::NavMeshSurface>();
    ASSERT_TRUE(NavMesh::data());
    EXPECT_EQ(NavMesh::data(), surface->data());
    EXPECT_NEAR(surface->agentRadius, 0.4f, 1e-6);

    // Round the wall's end, by the agent's radius.
    kiln::NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners().size(), 3u);
    float eastmost = -100;
    for (const Vector3& corner : path.corners()) eastmost = std::max(eastmost, corner.x);
    EXPECT_GT(eastmost, 6.3f);

    kiln::Destroy(surface->Owner());
    Frames();
    EXPECT_FALSE(NavMesh::data());
}

TEST_F(NavMeshSurfaceTest, ASurfaceThatCannotBeBuiltIsAnErrorAndLeavesTheLastOneInUse) {
    Frames();
    auto* other = new kiln::Sceno("Other");
    other->AddComponent<kiln::NavMeshSurface>()->agentRadius = -1;
    std::vector<std::string> errors;
    const int key =
        kiln::debug::Subscribe([&errors](std::string_view message, std::string_view, kiln::LogType type) {
            if (type == kiln::LogType::Error) errors.emplace_back(message);
        });
    Frames();
    kiln::debug::Unsubscribe(key);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Other: no navigation surface"), std::string::npos) << errors[0];
    EXPECT_FALSE(NavMesh::data());
}

}  // namespace
