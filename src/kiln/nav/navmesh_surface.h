#pragma once
// The navigation data a scene carries: a component that, when it starts, builds the walking surface of
// the loaded scenes from their geometry and makes it the one navigation queries use. The surface stays
// in use until another replaces it or this component goes.

#include <cstdint>
#include <memory>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/nav/navmesh.h"

namespace kiln {

class NavMeshSurface : public Behaviour {
public:
    static void Describe(TypeBuilder<NavMeshSurface>& type);

    std::uint32_t walkableLayers = 1;  ///< Layer mask of the ground walked on.
    std::uint32_t obstacleLayers = 0;  ///< Layer mask of what stands in the way.
    /// Colliders (the default) or the meshes of mesh renderers.
    NavMeshCollectGeometry useGeometry = NavMeshCollectGeometry::PhysicsColliders;
    std::int32_t area = 0;  ///< The area of the walkable ground, 0 to 15.
    // The agent the surface is made for; see NavMeshBuildSettings.
    float agentRadius = 0.5f;
    float agentHeight = 2;
    float agentClimb = 0.4f;
    float agentSlope = 45;
    float voxelSize = 0;

    /// Builds the surface now from what is loaded, and puts it in use. Throws what the builder throws.
    void Build();
    /// The surface last built, or null.
    const std::shared_ptr<const NavMeshData>& data() const { return built; }

    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<const NavMeshData> built;
};

void RegisterNavTypes();

}  // namespace kiln
