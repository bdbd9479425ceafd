#pragma once
// A small real map for path finding: a ground of 200 by 200 on layer 8 (x and z from -100 to 100),
// walls 10 high on layer 21 standing on it, a navigation mesh built from their colliders, and waypoint
// files in the resources folders of app packages of its own, loaded by the development loader.
//
// The default walls: a long one across z = 0 from the west edge to x = 60, leaving a gap of 40 on the
// east side; a stub of 6 at (-50, -50); and a cliff 400 high along the east edge at z -30 to -10, too
// high to see over to the ground beyond the edge.
//
// Link kiln_nav, kiln_physics and res; register the core, physics and asset types first.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/nav/navmesh.h"
#include "kiln/physics/physics.h"
#include "res/loaders/resources_loader.h"
#include "res/res_mgr.h"
#include "temp_folder.h"

namespace hbr::test {

/// A wall by its middle and its extent on the ground plane.
struct MapWall {
    float x, z, width, depth;
    float height = 10;
};

class WalledMap {
public:
    static constexpr int GroundLayer = 8;
    static constexpr int BlockLayer = 21;

    using Wall = MapWall;
    static constexpr Wall LongWall{-20, 0, 160, 1};
    static constexpr Wall Stub{-50, -50, 6, 1};
    static constexpr Wall EastEdge{100, -20, 1, 20, 400};

    explicit WalledMap(std::initializer_list<Wall> walls = {LongWall, Stub, EastEdge}) {
        auto* ground = new kiln::Sceno("ground");
        ground->SetLayer(GroundLayer);
        const float h = 100;
        ground->AddComponent<kiln::MeshCollider>()->SetMesh({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}},
                                                            {0, 1, 2, 0, 2, 3});
        for (const Wall& wall : walls) {
            auto* block = new kiln::Sceno("wall");
            block->SetLayer(BlockLayer);
            block->transform().SetPosition({wall.x, wall.height / 2, wall.z});
            block->AddComponent<kiln::BoxCollider>()->SetSize({wall.width, wall.height, wall.depth});
        }
        kiln::NavMeshBuildSettings settings;
        settings.voxelSize = 0.25f;
        kiln::NavMesh::SetData(kiln::NavMeshBuilder::Build(
            kiln::NavMeshBuilder::CollectSources(1u << GroundLayer, 1u << BlockLayer,
                                                 kiln::NavMeshCollectGeometry::PhysicsColliders),
            settings));

        res::ResMgr::SetLoader(std::make_shared<res::ResourcesLoader>());
    }

    /// Writes the waypoint file of `map` into the resources folder and loads it under its key (the asset
    /// name in lower case), as the scripts preload a map's assets.
    void WriteWaypoints(const std::string& map, const std::string& text) const {
        std::string key = "block_texture/" + map + "_assist";
        std::ranges::transform(key, key.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A package of its own for each file, since the resources folder is listed once per package; what
        // was loaded from the earlier ones stays loaded.
        const std::filesystem::path package = folder / std::to_string(++packages);
        const std::filesystem::path file = package / ("assets/resources/" + key + ".txt");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        kiln::io::SetPackage(package);
        res::ResMgr::LoadSync(key);
    }

    /// A waypoint file of the given points, each joined to the next one (a chain).
    static std::string Chain(std::initializer_list<kiln::Vector2> points) {
        std::string text = "255\n" + std::to_string(points.size()) + "\n";
        int i = 0;
        for (const kiln::Vector2& point : points) {
            text += std::to_string(point.x) + "," + std::to_string(point.y) + "\n";
            text += ++i < static_cast<int>(points.size()) ? std::to_string(i) + ",\n" : "\n";
        }
        return text;
    }

    /// Whether the stretch between two path points, carried 1 above the ground, runs into a wall.
    static bool CrossesWall(kiln::Vector3 a, kiln::Vector3 b) {
        a.y = b.y = 1;
        const kiln::Vector3 along = b - a;
        return kiln::Physics::Raycast(a, along, glm::length(along), 1 << BlockLayer);
    }

private:
    TempFolder folder;
    mutable int packages = 0;
};

}  // namespace hbr::test
