/*
 * Swaps a scenery object's intact model for loose pieces and runs their rest, fade and removal.
 * Groups enter one process-wide list in Awake and leave it in OnDestroy. EnableDestruction finds
 * an object there by its id and hands the point to its group, which wakes the breakable model and
 * calls BeginDestruction on it. From then on Update moves the state from Destructed through Fading
 * to Destroyed, with curTime starting again from zero for the fade.
 */
#include "scene/destruct/destructable.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/time.h"
#include "kiln/physics/physics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"

namespace hbr {
namespace {

struct Groups {
    std::vector<kiln::Ref<kiln::Sceno>> objects;
};

std::vector<kiln::Ref<kiln::Sceno>>& AllObjs() {
    return kiln::ProcessState<Groups>::Get().objects;
}

}  // namespace

// ---- the scenery object ----

void DestructableGroup::Describe(kiln::TypeBuilder<DestructableGroup>& type) {
    type.Field<&DestructableGroup::Complete>("Complete")
        .Field<&DestructableGroup::Destructable>("Destructable");
}

const std::vector<kiln::Ref<kiln::Sceno>>& DestructableGroup::allObjs() {
    return AllObjs();
}

void DestructableGroup::Awake() {
    if (Complete) Complete->SetActive(true);
    if (Destructable) Destructable->SetActive(false);
    auto& objects = AllObjs();
    const kiln::Ref<kiln::Sceno> self(&sceno());
    // The check keeps a repeated Awake from listing the object twice, which matters because
    // OnDestroy takes out one entry for it.
    if (std::find(objects.begin(), objects.end(), self) == objects.end()) objects.push_back(self);
}

void DestructableGroup::OnDestroy() {
    auto& objects = AllObjs();
    kiln::Sceno* self = Owner();
    for (auto at = objects.rbegin(); at != objects.rend(); ++at)
        if (at->Raw() == self) {
            // The base of a reverse iterator lies one past its element, hence the step before
            // taking it: with three entries, rbegin has base 3, and the next one has base 2, the
            // last entry itself. The erase invalidates the iterator, so the loop must stop here.
            objects.erase(std::next(at).base());
            break;
        }
    // Entries whose objects went without a goodbye are no use to anyone.
    std::erase_if(objects, [](const kiln::Ref<kiln::Sceno>& object) { return !object; });
}

void DestructableGroup::EnableDestruction(std::int32_t instID, kiln::Vector3 pos) {
    const auto& objects = AllObjs();
    for (auto at = objects.rbegin(); at != objects.rend(); ++at) {
        kiln::Sceno* object = at->Raw();
        if (!object || object->GetInstanceID() != instID) continue;
        if (auto* group = object->GetComponent<DestructableGroup>()) group->DoEnableDestruction(pos);
        return;
    }
}

void DestructableGroup::DoEnableDestruction(kiln::Vector3 pos) {
    if (auto* collider = GetComponent<kiln::Collider>()) collider->SetEnabled(false);
    if (Complete) Complete->SetActive(false);
    if (!Destructable) return;
    // Activation must come before BeginDestruction: Awake sets the state to Complete, so an Awake
    // that ran afterwards would undo the start of the destruction.
    Destructable->SetActive(true);
    if (auto* pieces = Destructable->GetComponent<DestructableObject>()) pieces->BeginDestruction(pos);
}

// ---- the breakable model ----

void DestructableObject::Describe(kiln::TypeBuilder<DestructableObject>& type) {
    type.Field<&DestructableObject::force>("force")
        .Field<&DestructableObject::upForce>("upForce")
        .Field<&DestructableObject::destructTime>("destructTime")
        .Field<&DestructableObject::fadingTime>("fadingTime")
        .Field<&DestructableObject::effect>("effect");
}

void DestructableObject::Awake() {
    state = State::Complete;
}

void DestructableObject::BeginDestruction(kiln::Vector3 p) {
    if (state != State::Complete) return;
    pieceMtls.clear();
    const kiln::Vector3 centre = transform().position();
    // Distance on the ground plane, with height ignored, plus a margin that keeps the radius above
    // zero when the point is at the centre. A centre 3 away in x and 4 in z gives 5.5.
    const float radius = std::hypot(centre.x - p.x, centre.z - p.z) + 0.5f;
    // The list is copied: waking a piece may add or move children.
    const std::vector<kiln::Transform*> children = transform().Children();
    for (kiln::Transform* child : children) {
        kiln::Sceno& piece = child->sceno();
        piece.SetActive(true);
        auto* body = piece.GetComponent<kiln::Rigidbody>();
        // A child without a rigid body is shown, but it is neither pushed nor has its materials
        // collected for the fade.
        if (!body) continue;
        // Forces do not move a kinematic body, so this must precede the impulse.
        body->SetIsKinematic(false);
        body->AddExplosionForce(force, p, radius, upForce, kiln::ForceMode::Impulse);
        if (auto* renderer = piece.GetComponent<kiln::MeshRenderer>())
            for (const kiln::Ref<kiln::Material>& material : renderer->sharedMaterials())
                if (material) pieceMtls.push_back(material);
    }
    if (effect) effectInst = kiln::Ref<kiln::Sceno>(kiln::Instantiate(effect->sceno()));
    state = State::Destructed;
    curTime = 0;
}

void DestructableObject::Update() {
    const float step = kiln::Time::smoothDeltaTime();
    switch (state) {
        case State::Destructed:
            curTime += step;
            if (curTime > destructTime) {
                state = State::Fading;
                // Time beyond destructTime is dropped, and the fade begins counting in the next
                // Update.
                curTime = 0;
            }
            break;
        case State::Fading: {
            curTime += step;
            // No fading time fades at once, and never divides by it.
            const float alpha = fadingTime > 0 ? std::clamp(1 - curTime / fadingTime, 0.0f, 1.0f) : 0;
            // With a fadingTime of 2, half a second into the fade sets 0.75.
            for (const kiln::Ref<kiln::Material>& material : pieceMtls)
                if (material) material->SetFloat("_alpha", alpha);
            if (curTime >= fadingTime) {
                if (effectInst) kiln::Destroy(effectInst);
                // The breakable model is a child of the scenery object, so destroying the parent
                // removes both. Without a parent only this object goes.
                kiln::Transform* parent = transform().parent();
                kiln::Destroy(parent ? &parent->sceno() : &sceno());
                // Keeps a further Update from destroying everything again.
                state = State::Destroyed;
            }
            break;
        }
        case State::Complete:
        case State::Destroyed: break;
    }
}

}  // namespace hbr
