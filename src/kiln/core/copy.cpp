// Copying object trees through their type descriptions.

#include <cstring>
#include <unordered_map>

#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln {

// Copies in two passes. MakeTree first builds every object and component and records each original
// with its copy; only then does CopyFields fill in the values, because a field may refer to an
// object that comes later in the tree. The records are not cleared, so one copier serves one Copy.
class TreeCopier {
public:
    Sceno* Copy(const Sceno& original, Sceno* parent) {
        Sceno* copy = MakeTree(original, parent);
        for (const auto& [from, to] : components) CopyFields(*from, *to);
        return copy;
    }

private:
    Sceno* MakeTree(const Sceno& original, Sceno* parent) {
        auto* copy = new Sceno(original.Name(), original.rectTransform() != nullptr);
        mapped[&original] = copy;
        copy->SetTag(original.tag());
        copy->SetLayer(original.layer());
        copy->SetActive(original.activeSelf());
        // The parent is set first, so the local values that CopyTransform writes next are the ones
        // that stay.
        if (parent) copy->transform().SetParent(&parent->transform(), false);
        CopyTransform(original.transform(), copy->transform());
        mapped[&original.transform()] = &copy->transform();
        for (Component* component : original.Components()) {
            // The transform was made along with the Sceno and is already copied and mapped, so it
            // must not be added a second time.
            if (component == &original.transform()) continue;
            Component* made = copy->AddComponent(component->Type());
            if (auto* behaviour = dynamic_cast<Behaviour*>(component))
                static_cast<Behaviour*>(made)->SetEnabled(behaviour->enabled());
            mapped[component] = made;
            components.emplace_back(component, made);
        }
        for (Transform* child : original.transform().Children()) MakeTree(*child->Owner(), copy);
        return copy;
    }

    static void CopyTransform(const Transform& from, Transform& to) {
        auto* rectFrom = dynamic_cast<const RectTransform*>(&from);
        auto* rectTo = dynamic_cast<RectTransform*>(&to);
        if (rectFrom && rectTo) {
            rectTo->SetAnchorMin(rectFrom->anchorMin());
            rectTo->SetAnchorMax(rectFrom->anchorMax());
            rectTo->SetPivot(rectFrom->pivot());
            rectTo->SetSizeDelta(rectFrom->sizeDelta());
            rectTo->SetAnchoredPosition3D(rectFrom->anchoredPosition3D());
        } else {
            to.SetLocalPosition(from.localPosition());
        }
        to.SetLocalRotation(from.localRotation());
        to.SetLocalScale(from.localScale());
    }

    void CopyFields(Component& from, Component& to) {
        // OwnFields covers one level of the class chain, so the walk goes up through the bases,
        // casting both objects to the level that declares the field. Both must be of the same
        // type.
        for (const TypeInfo* type = &from.Type(); type; type = type->Base())
            for (const FieldInfo& field : type->OwnFields())
                CopyValue(*field.type, field.address(type->Cast(&to)), field.address(type->Cast(&from)));
    }

    void CopyValue(const FieldType& type, void* to, void* from) {
        switch (type.kind) {
            case FieldKind::Bool: *static_cast<bool*>(to) = *static_cast<bool*>(from); return;
            case FieldKind::String: *static_cast<std::string*>(to) = *static_cast<std::string*>(from); return;
            case FieldKind::Ref: {
                // A reference into the copied tree is redirected to the copy: if a parent's field
                // names its child, the new parent names the new child. A reference to something
                // outside the tree, or null, is not in the map and is kept as it is.
                Object* held = type.readRef(from);
                auto found = mapped.find(held);
                type.assignRef(to, found == mapped.end() ? held : found->second);
                return;
            }
            case FieldKind::List: {
                const std::size_t size = type.listSize(from);
                // Resizing first also drops surplus elements that the new component started with.
                // Elements go through CopyValue, so references inside lists are redirected too.
                type.listResize(to, size);
                for (std::size_t i = 0; i < size; ++i)
                    CopyValue(*type.element, type.listAt(to, i), type.listAt(from, i));
                return;
            }
            case FieldKind::Struct:
                for (const FieldInfo& field : type.structInfo()->fields)
                    CopyValue(*field.type, field.address(to), field.address(from));
                return;
            default:
                // Numbers, vectors, colours, rectangles and enums are plain bytes.
                std::memcpy(to, from, type.size);
                return;
        }
    }

    std::unordered_map<const Object*, Object*> mapped;
    std::vector<std::pair<Component*, Component*>> components;
};

Sceno* Instantiate(const Sceno& original, Sceno* parent, bool worldPositionStays, bool cloneName) {
    // Checked before staging begins, so this throw leaves no staging open.
    if (original.IsDestroying()) throw NullReference("the object to copy has been destroyed");
    TreeCopier copier;
    Lifecycle::BeginStaging();
    Sceno* copy = nullptr;
    try {
        // Built without a parent: if the parent lies inside the original, attaching now could add
        // the copy to a child list that MakeTree is still walking.
        copy = copier.Copy(original, nullptr);
    } catch (...) {
        Lifecycle::EndStaging();
        throw;
    }
    if (cloneName) copy->SetName(original.Name() + " (Clone)");
    if (parent) {
        copy->transform().SetParent(&parent->transform(), worldPositionStays);
    }
    // Staging stays open until the copy has its fields, name and parent.
    Lifecycle::EndStaging();
    return copy;
}

}  // namespace kiln
