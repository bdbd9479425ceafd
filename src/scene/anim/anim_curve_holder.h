#pragma once
// Small animation data for the scripts: named curves set on an object template (AnimCurveHolder), a list
// of animation names (AnimationCollector) and a data asset listing clip paths (AnimClipProxy). The lists
// carry data only; the scripts read them.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiln/anim/curve.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr {

class AnimCurveHolder : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AnimCurveHolder>& type);

    struct CurveData {
        static void Describe(kiln::TypeBuilder<CurveData>& type);
        std::string name;
        kiln::AnimationCurve curve;
    };
    using CurveMap = std::unordered_map<std::string, std::shared_ptr<kiln::AnimationCurve>>;

    std::vector<CurveData> curveArray;
    /// Built from `curveArray` when the component starts; the curves handed out are these.
    std::shared_ptr<CurveMap> curves = std::make_shared<CurveMap>();

    /// Throws std::out_of_range for an unknown name.
    std::shared_ptr<kiln::AnimationCurve> GetCurveByName(std::string_view name) const;
    /// The curve of entry `index`; throws std::out_of_range for an index outside the array.
    std::shared_ptr<kiln::AnimationCurve> GetCurveByIndex(std::int32_t index);

    /// Replaces the array; the curves handed out for the old entries are no longer the entries'.
    void SetCurveArray(std::vector<CurveData> array);

    /// Fills `curves` in array order; two entries of one name are an error.
    void Start() override;

private:
    /// The curve of each array entry as handed out, made on first use.
    std::vector<std::shared_ptr<kiln::AnimationCurve>> entries;
    const std::shared_ptr<kiln::AnimationCurve>& Entry(std::size_t index);
};

class AnimationCollector : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AnimationCollector>& type);
    std::vector<std::string> list;
};

class AnimClipProxy : public kiln::Object {
public:
    static void Describe(kiln::TypeBuilder<AnimClipProxy>& type);
    std::vector<std::string> clipPaths;
};

}  // namespace hbr
