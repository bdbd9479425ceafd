#pragma once
// Keeps an object on another's world position and rotation, after the frame's moves, from Init until
// Uninit. The scripts pin effects and props to a character's bone this way.

#include <string_view>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"

namespace hbr::Misc {

class FollowSth : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<FollowSth>& type);

    kiln::Ref<kiln::Transform> owner;  ///< Followed.
    kiln::Ref<kiln::Transform> me;     ///< Own placement.

    /// Follows `host`, or its descendant at `childName` (a name or a slash-separated path; none, and so
    /// still, when there is no such descendant), and switches on. A missing host changes nothing.
    void Init(kiln::Transform* host, std::string_view childName);
    /// Stops following and switches off.
    void Uninit();

private:
    void LateUpdate() override;
};

}  // namespace hbr::Misc
