#pragma once
// Aids that the developers keep in scenes and object templates for the editor, where they draw guide
// shapes. The app has no editor: each removes itself when it wakes, so the scenes may keep them. Their
// fields are kept as the scenes give them.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace hbr {

/// The colours of the guide shapes.
class GizmosVisualization : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<GizmosVisualization>& type);

    static constexpr kiln::Color VolumetricColor{0.5f, 0.9f, 1, 0.5f};
    /// Blue 8 as the editor has always had it; colours are clamped where they are drawn.
    static constexpr kiln::Color VolumetricColor2{0.5f, 0.7f, 8, 0.3f};

private:
    void Awake() override { SetEnabled(false); }
};

/// Switches an aid off and lets it go.
void RemoveAid(kiln::ScriptComponent& aid);

class ColliderGizmos : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ColliderGizmos>& type);
    kiln::Color Color = GizmosVisualization::VolumetricColor;

protected:
    void Awake() override { RemoveAid(*this); }
};

class BoxColliderGizmos : public ColliderGizmos {
public:
    static void Describe(kiln::TypeBuilder<BoxColliderGizmos>&) {}
};
class BoxColliderGizmos2 : public ColliderGizmos {
public:
    static void Describe(kiln::TypeBuilder<BoxColliderGizmos2>&) {}
};
class CapsuleColliderGizmos : public ColliderGizmos {
public:
    static void Describe(kiln::TypeBuilder<CapsuleColliderGizmos>&) {}
};
class SphereColliderGizmos : public ColliderGizmos {
public:
    static void Describe(kiln::TypeBuilder<SphereColliderGizmos>&) {}
};

class SceneActiveZoneGizmos : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SceneActiveZoneGizmos>&) {}

private:
    void Awake() override { RemoveAid(*this); }
};

/// Takes its whole scene object out of the scene when it wakes.
class DestoryOnLoad : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<DestoryOnLoad>&) {}

private:
    void Awake() override;
};

/// Kept for the scenes that name it; it does nothing.
class IncrementRenderQueue : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<IncrementRenderQueue>&) {}
};

}  // namespace hbr

namespace ActEditorData {

enum class HitScopeType : std::int32_t { Rect = 0, Circle = 1, Sector = 2 };

/// Shows a skill's hit area in the action editor.
class HitScopeViewer : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<HitScopeViewer>& type);

    HitScopeType hitScopeType = HitScopeType::Rect;
    float radius = 3;
    float angle = 60;  ///< Degrees.
    kiln::Vector3 pos{0};

private:
    /// Goes without being switched off first.
    void Awake() override;
};

}  // namespace ActEditorData
