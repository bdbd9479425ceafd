#pragma once
// State holders: a widget shows its look through child objects. Each direct child of a holder's object
// is one named state, and only the children named as the current state are active; a holder without
// children has the one state "normal", its own object. The template shows the "normal" child and hides
// the others, since nothing changes the children until the state first changes.
//
// Size, scale and rotation of a holder go through an operator on its object: a filled image shows them
// as its fill amount (FilledImageOperator), anything else applies them to every rect below
// (RectTransformOperator).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/graphic.h"

namespace kiln {
class Camera;
}

namespace hbr::ui {

class StateChangeable : public kiln::ScriptComponent, public kiln::ui::ICanvasRaycastFilter {
public:
    static void Describe(kiln::TypeBuilder<StateChangeable>& type);

    static constexpr std::string_view STATE_NORMAL = "normal";

    const std::string& State() const { return _currentState; }
    /// Shows the state when the holder has it and it is not the current one; otherwise nothing.
    void SetState(std::string_view value);

    bool HasState(std::string_view state);
    kiln::Sceno* GetCurrentStateSceno() { return GetStateSceno(std::string_view(_currentState)); }
    /// The first state of that name, or null.
    kiln::Sceno* GetStateSceno(std::string_view state);
    /// The state at that place, or null outside the list.
    kiln::Sceno* GetStateSceno(int index);
    template <class T>
    T* GetStateComponent(std::string_view state) {
        kiln::Sceno* object = GetStateSceno(state);
        return object ? object->GetComponent<T>() : nullptr;
    }
    template <class T>
    T* GetStateComponent(int index) {
        kiln::Sceno* object = GetStateSceno(index);
        return object ? object->GetComponent<T>() : nullptr;
    }
    template <class T>
    T* GetCurrentStateComponent() {
        return GetStateComponent<T>(std::string_view(_currentState));
    }
    /// One element per state, in order: its T, or null.
    template <class T>
    std::vector<T*> GetAllStateComponent() {
        std::vector<T*> found;
        for (int i = 0; i < StateCount(); ++i) found.push_back(GetStateComponent<T>(i));
        return found;
    }
    int StateCount();

    /// While off, pointer hits on the holder's graphics are ignored.
    bool Raycast() const { return raycast; }
    void SetRaycast(bool value) { raycast = value; }
    bool IsRaycastLocationValid(kiln::Vector2 screenPoint, const kiln::Camera* eventCamera) const override;

    /// The holder object's own active state.
    bool Visible() const;
    void SetVisible(bool value);

    kiln::Vector2 Size();
    void SetSize(kiln::Vector2 value);
    kiln::Vector3 Scale();
    void SetScale(kiln::Vector3 value);
    float RotationZ();
    void SetRotationZ(float value);
    /// Aligns a filled image to its fill; otherwise only makes sure the rect operator is there.
    void Align();
    /// Whether the first image in the holder or its active descendants is filled (or sliced and
    /// filled).
    bool HasFilledImage() const;

    virtual float Alpha() const { return alpha; }
    virtual void SetAlpha(float value) { alpha = value; }

protected:
    void Awake() override;

private:
    /// Builds the state list on first need; it is not built again when children come later.
    void EnsureStates();
    void Show();

    std::string _currentState{STATE_NORMAL};
    std::vector<std::pair<std::string, kiln::Ref<kiln::Sceno>>> _stateList;
    bool _isInitialized = false;
    bool raycast = false;
    float alpha = 0;
};

/// A state holder whose states are images.
class StateImage : public StateChangeable {
public:
    static void Describe(kiln::TypeBuilder<StateImage>& type);

    /// The image of the current state's object.
    class ImageWrapper* Current();
    float Alpha() const override { return _alpha; }
    /// Clamped to 0..1; every state's image takes it.
    void SetAlpha(float value) override;
    /// The sliced-fill switch of the first state's image.
    bool SlicedFilled();
    /// Every state's image takes it; a radial 360 image switched on fills horizontally instead.
    void SetSlicedFilled(bool value);

private:
    float _alpha = 0;
};

/// A state holder whose states are texts.
class StateText : public StateChangeable {
public:
    static void Describe(kiln::TypeBuilder<StateText>& type);

    /// The text of the current state's object.
    class TextWrapper* Current();
    void ChangeAllStateText(std::string_view text);
    /// The UI layer's nine anchors, upper left 0 to lower right 8.
    void ChangeAllStateTextAlignment(int anchor);
    void Clear() { ChangeAllStateText({}); }

    /// The state text of the first direct child of `object` that carries one, or null: a control's
    /// label.
    static StateText* OfFirstChild(const kiln::Sceno& object);
};

}  // namespace hbr::ui
