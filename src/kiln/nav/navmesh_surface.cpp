/*
 * Builds a navigation surface from the component's fields and hands it to NavMesh as the data in
 * use. Start runs Build and turns a failure into a log line, and OnDestroy withdraws the surface
 * only while it is still the current one.
 */
#include "kiln/nav/navmesh_surface.h"

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"

namespace kiln {

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& type) {
    type.Field<&NavMeshSurface::walkableLayers>("walkableLayers")
        .Field<&NavMeshSurface::obstacleLayers>("obstacleLayers")
        .Field<&NavMeshSurface::useGeometry>("useGeometry")
        .Field<&NavMeshSurface::area>("area")
        .Field<&NavMeshSurface::agentRadius>("agentRadius")
        .Field<&NavMeshSurface::agentHeight>("agentHeight")
        .Field<&NavMeshSurface::agentClimb>("agentClimb")
        .Field<&NavMeshSurface::agentSlope>("agentSlope")
        .Field<&NavMeshSurface::voxelSize>("voxelSize");
}

void NavMeshSurface::Build() {
    NavMeshBuildSettings settings;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentClimb = agentClimb;
    settings.agentSlope = agentSlope;
    settings.voxelSize = voxelSize;
    // The assignment happens only once the builder has returned, so a throw leaves `built` as it
    // was and SetData uncalled.
    built = NavMeshBuilder::Build(
        NavMeshBuilder::CollectSources(walkableLayers, obstacleLayers, useGeometry, area), settings);
    NavMesh::SetData(built);
}

void NavMeshSurface::Start() {
    try {
        Build();
    } catch (const std::exception& error) {
        debug::Error(sceno().Name() + ": no navigation surface: " + error.what());
    }
}

void NavMeshSurface::OnDestroy() {
    // Another surface may have been put in use since; that one must stay.
    if (built && NavMesh::data() == built) NavMesh::SetData(nullptr);
    built = nullptr;
}

void RegisterNavTypes() {
    Types::Register<NavMeshSurface, Behaviour>();
}

}  // namespace kiln
