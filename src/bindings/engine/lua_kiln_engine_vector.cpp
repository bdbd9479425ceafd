// KilnEngine.Vector2 and KilnEngine.Vector3: the constructors make vector handles, boxed vectors that
// Set changes in place and Unpack reads as plain numbers.

#include <memory>
#include <tuple>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/math/math.h"

namespace hbr::bindings {
namespace {

using kiln::Vector2;
using kiln::Vector3;

std::shared_ptr<Vector2> MakeVector2(float x, float y) {
    return std::make_shared<Vector2>(x, y);
}
void Set2(Vector2& self, float x, float y) {
    self = {x, y};
}
std::tuple<float, float> Unpack2(Vector2& self) {
    return {self.x, self.y};
}

std::shared_ptr<Vector3> MakeVector3(float x, float y, float z) {
    return std::make_shared<Vector3>(x, y, z);
}
void Set3(Vector3& self, float x, float y, float z) {
    self = {x, y, z};
}
std::tuple<float, float, float> Unpack3(Vector3& self) {
    return {self.x, self.y, self.z};
}

}  // namespace

void Lua_KilnEngine_Vector2::reg(lua_State* L) {
    Type<Vector2>(L, "KilnEngine.Vector2")
        .Method<&Set2>("Set")
        .Method<&Unpack2>("Unpack")
        .FinishConstructedBy<&MakeVector2>();
}

void Lua_KilnEngine_Vector3::reg(lua_State* L) {
    Type<Vector3>(L, "KilnEngine.Vector3")
        .Method<&Set3>("Set")
        .Method<&Unpack3>("Unpack")
        .FinishConstructedBy<&MakeVector3>();
}

}  // namespace hbr::bindings
