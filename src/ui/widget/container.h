#pragma once
// The widget base. A widget is a component of the UI layer that finds its parts among its children by
// path, and reports its events to the scripts through listener ids and the widget event queues (see
// services/events/gui_event_forwarder.h): a script asks a widget for an id (an Add...Listener call),
// keeps it, and finds records carrying it in the queues on later frames.
//
// Listener ids come from one counter for the whole process, KContainer::GlobalUIEventId: each request
// adds one and stores the new value in the widget's field for that event, replacing the id stored
// there before, which is then no longer reported. Ids start at 1; 0 in a field means no listener.

#include <cstdint>
#include <string_view>

#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/ui/ui_behaviour.h"
#include "ui/widget/component_utility.h"

namespace hbr::ui {

/// What every widget offers: its children by path, their typed components, and its visibility. The
/// widgets that derive from the UI layer's stock controls implement it as the container does.
class IKContainer {
public:
    virtual ~IKContainer() = default;

    /// The descendant at the slash-separated path of child names, or null.
    kiln::Sceno* GetChild(std::string_view path) const {
        return KComponentUtility::GetChild(ContainerSceno(), path);
    }
    template <class T>
    T* GetChildComponent(std::string_view path) const {
        return KComponentUtility::GetChildComponent<T>(ContainerSceno(), path);
    }
    template <class T>
    T* AddChildComponent(std::string_view path) {
        return KComponentUtility::AddChildComponent<T>(ContainerSceno(), path);
    }
    /// Whether the widget's own object is active.
    bool Visible() const { return ContainerSceno().activeSelf(); }
    void SetVisible(bool value) { ContainerSceno().SetActive(value); }

protected:
    /// The widget's scene object.
    virtual kiln::Sceno& ContainerSceno() const = 0;
};

class KContainer : public kiln::ui::UIBehaviour, public IKContainer {
public:
    /// The last listener id issued.
    static std::int32_t GlobalUIEventId();
    static void SetGlobalUIEventId(std::int32_t value);
    /// Issues a listener id: the counter plus one (wrapping past the largest int32).
    static std::int32_t NewListenerId();

    /// Issues a click id to the KButton at the path, as its AddClickListener does, and returns it;
    /// -1, with no id issued, when the path has no KButton.
    std::int32_t AddChildButtonClickListener(std::string_view path);

    /// Sizes this object to hold its active direct children: (largest x + width, largest height - y),
    /// from their anchored positions and sizes, each at least 0.
    void RecalculateSize();

protected:
    kiln::Sceno& ContainerSceno() const override { return sceno(); }
};

}  // namespace hbr::ui
