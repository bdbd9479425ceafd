/*
 * Switches a widget's look by activating children by name, and hands size, scale and rotation to
 * an operator component. The state list is built once, before the first lookup; SetState then
 * checks the name against it and Show toggles the objects. StateImage and StateText write to the
 * states by index through the same list, so hidden states change along with the visible one and a
 * later switch needs no refresh.
 */
#include "ui/state/state_changeable.h"

#include <algorithm>

#include "kiln/core/transform.h"
#include "ui/state/state_operators.h"
#include "ui/widget/component_utility.h"
#include "ui/wrappers/image_wrapper.h"
#include "ui/wrappers/text_wrapper.h"

namespace hbr::ui {

void StateChangeable::Describe(kiln::TypeBuilder<StateChangeable>&) {}

void StateChangeable::Awake() {
    // The field starts false, so hits are refused until the wake-up, and a SetRaycast made earlier
    // is overwritten here.
    raycast = true;
}

void StateChangeable::EnsureStates() {
    if (_isInitialized) return;
    _isInitialized = true;
    // The names are copied, so renaming a child afterwards does not rename its state.
    for (kiln::Transform* child : sceno().transform().Children())
        _stateList.emplace_back(child->Owner()->Name(), child->Owner());
    // The single name is also the initial current state, so SetState returns early for any value
    // and a childless holder does not switch its own object off.
    if (_stateList.empty()) _stateList.emplace_back(std::string(STATE_NORMAL), &sceno());
}

void StateChangeable::SetState(std::string_view value) {
    // A request for the current name leaves the children untouched: a new holder asked for
    // "normal" keeps the active flags of its template. HasState also builds the list that Show
    // walks.
    if (value == _currentState || !HasState(value)) return;
    // Stored before Show, which compares each entry with it.
    _currentState.assign(value);
    Show();
}

void StateChangeable::Show() {
    // Every entry of the current name shows; several children may share it.
    for (const auto& [name, object] : _stateList)
        if (object) object->SetActive(name == _currentState);
}

bool StateChangeable::HasState(std::string_view state) {
    EnsureStates();
    return std::any_of(_stateList.begin(), _stateList.end(),
                       [&](const auto& entry) { return entry.first == state; });
}

kiln::Sceno* StateChangeable::GetStateSceno(std::string_view state) {
    EnsureStates();
    // With duplicate names this gives the first child in order; the later ones can be had by index
    // only.
    for (const auto& [name, object] : _stateList)
        if (name == state) return object.Raw();
    return nullptr;
}

kiln::Sceno* StateChangeable::GetStateSceno(int index) {
    EnsureStates();
    if (index < 0 || index >= static_cast<int>(_stateList.size())) return nullptr;
    return _stateList[static_cast<std::size_t>(index)].second.Raw();
}

int StateChangeable::StateCount() {
    EnsureStates();
    return static_cast<int>(_stateList.size());
}

// The point and the camera play no part: the switch decides for every position at once.
bool StateChangeable::IsRaycastLocationValid(kiln::Vector2, const kiln::Camera*) const {
    return raycast;
}

bool StateChangeable::Visible() const {
    return sceno().activeSelf();
}

void StateChangeable::SetVisible(bool value) {
    sceno().SetActive(value);
}

namespace {

// Finds the operator on the object or adds it, so even a getter such as Size() can add a
// component, which is why those getters are not const.
template <class Operator>
Operator& OperatorOf(kiln::Sceno& object) {
    auto* found = object.GetComponent<Operator>();
    return found ? *found : *object.AddComponent<Operator>();
}

}  // namespace

// The operator is chosen anew on each call. If the first active image changes its type, the next
// call goes to the other operator, which has its own idea of the size.
kiln::Vector2 StateChangeable::Size() {
    if (HasFilledImage()) return OperatorOf<FilledImageOperator>(sceno()).Size();
    return OperatorOf<RectTransformOperator>(sceno()).Size();
}

void StateChangeable::SetSize(kiln::Vector2 value) {
    if (HasFilledImage())
        OperatorOf<FilledImageOperator>(sceno()).SetSize(value);
    else
        OperatorOf<RectTransformOperator>(sceno()).SetSize(value);
}

kiln::Vector3 StateChangeable::Scale() {
    if (HasFilledImage()) return OperatorOf<FilledImageOperator>(sceno()).Scale();
    return OperatorOf<RectTransformOperator>(sceno()).Scale();
}

void StateChangeable::SetScale(kiln::Vector3 value) {
    if (HasFilledImage())
        OperatorOf<FilledImageOperator>(sceno()).SetScale(value);
    else
        OperatorOf<RectTransformOperator>(sceno()).SetScale(value);
}

// Rotation goes to the rects even for a filled image, since a fill amount cannot express it.
float StateChangeable::RotationZ() {
    return OperatorOf<RectTransformOperator>(sceno()).RotationZ();
}

void StateChangeable::SetRotationZ(float value) {
    OperatorOf<RectTransformOperator>(sceno()).SetRotationZ(value);
}

void StateChangeable::Align() {
    if (HasFilledImage())
        OperatorOf<FilledImageOperator>(sceno()).Align();
    else
        OperatorOf<RectTransformOperator>(sceno());
}

bool StateChangeable::HasFilledImage() const {
    const ImageWrapper* image = KComponentUtility::FirstActive<ImageWrapper>(sceno());
    if (!image) return false;
    // A Filled image counts whatever its fill method, so a radial one also gets a
    // FilledImageOperator, whose Fill then leaves the amount alone. A Sliced image counts only
    // with its sliced fill switched on.
    return image->type() == kiln::ui::Image::Type::Filled ||
           (image->type() == kiln::ui::Image::Type::Sliced && image->slicedFilled());
}

void StateImage::Describe(kiln::TypeBuilder<StateImage>&) {}

ImageWrapper* StateImage::Current() {
    return GetCurrentStateComponent<ImageWrapper>();
}

void StateImage::SetAlpha(float value) {
    // 1.5 is stored as 1 and -0.2 as 0. Alpha() returns this stored value and does not read the
    // images.
    _alpha = std::clamp(value, 0.0f, 1.0f);
    for (int i = 0; i < StateCount(); ++i)
        if (auto* image = GetStateComponent<kiln::ui::Image>(i)) image->SetAlpha(_alpha);
}

bool StateImage::SlicedFilled() {
    // The first state speaks for all, as SetSlicedFilled writes the same value to each; without an
    // image there the answer is false.
    const auto* image = GetStateComponent<kiln::ui::Image>(0);
    return image && image->slicedFilled();
}

void StateImage::SetSlicedFilled(bool value) {
    for (int i = 0; i < StateCount(); ++i) {
        auto* image = GetStateComponent<kiln::ui::Image>(i);
        if (!image) continue;
        image->SetSlicedFilled(value);
        // Horizontal is a method that FilledImageOperator can drive. Switching the sliced fill off
        // later does not bring the radial method back.
        if (value && image->fillMethod() == kiln::ui::Image::FillMethod::Radial360)
            image->SetFillMethod(kiln::ui::Image::FillMethod::Horizontal);
    }
}

void StateText::Describe(kiln::TypeBuilder<StateText>&) {}

TextWrapper* StateText::Current() {
    return GetCurrentStateComponent<TextWrapper>();
}

void StateText::ChangeAllStateText(std::string_view text) {
    for (int i = 0; i < StateCount(); ++i)
        if (auto* element = GetStateComponent<kiln::ui::Text>(i)) element->SetText(text);
}

// Looks one level down only, in child order; a StateText on the object itself or on a grandchild
// is not found.
StateText* StateText::OfFirstChild(const kiln::Sceno& object) {
    for (kiln::Transform* child : object.transform().Children())
        if (auto* label = child->Owner()->GetComponent<StateText>()) return label;
    return nullptr;
}

void StateText::ChangeAllStateTextAlignment(int anchor) {
    // Checked before the cast, so -1 or 9 changes nothing instead of becoming an invalid anchor.
    if (anchor < 0 || anchor > 8) return;
    for (int i = 0; i < StateCount(); ++i)
        if (auto* element = GetStateComponent<kiln::ui::Text>(i))
            element->SetAlignment(static_cast<kiln::TextAnchor>(anchor));
}

}  // namespace hbr::ui
