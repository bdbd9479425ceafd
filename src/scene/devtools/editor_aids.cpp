/*
 * Takes editor aids out of a running scene as they wake, either the component alone or, for
 * DestoryOnLoad, its whole scene object.
 */
#include "scene/devtools/editor_aids.h"

#include "kiln/core/object.h"
#include "kiln/core/sceno.h"

namespace hbr {

void GizmosVisualization::Describe(kiln::TypeBuilder<GizmosVisualization>&) {}

void RemoveAid(kiln::ScriptComponent& aid) {
    aid.SetEnabled(false);
    // Destroys the component only; its scene object and the other components there stay.
    kiln::Destroy(&aid);
}

void ColliderGizmos::Describe(kiln::TypeBuilder<ColliderGizmos>& type) {
    type.Field<&ColliderGizmos::Color>("Color");
}

void DestoryOnLoad::Awake() {
    kiln::Destroy(&sceno());
}

}  // namespace hbr

namespace ActEditorData {

void HitScopeViewer::Describe(kiln::TypeBuilder<HitScopeViewer>& type) {
    type.Field<&HitScopeViewer::hitScopeType>("hitScopeType")
        .Field<&HitScopeViewer::radius>("radius")
        .Field<&HitScopeViewer::angle>("angle")
        .Field<&HitScopeViewer::pos>("pos");
}

void HitScopeViewer::Awake() {
    kiln::Destroy(this);
}

}  // namespace ActEditorData
