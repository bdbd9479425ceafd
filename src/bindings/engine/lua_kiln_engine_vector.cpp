// KilnEngine.Vector2 and KilnEngine.Vector3: the constructors make vector handles, boxed vectors that
// Set changes in place and Unpack reads as plain numbers. The constants and Reflect's result are vector
// values, as every vector that a binding returns.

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

Vector3 Reflect(Vector3 direction, Vector3 normal) {
    return direction - 2 * glm::dot(direction, normal) * normal;
}

/// The constant vectors, as static read-only properties.
template <int x, int y>
Vector2 Constant2() {
    return {float(x), float(y)};
}
template <int x, int y, int z>
Vector3 Constant3() {
    return {float(x), float(y), float(z)};
}

}  // namespace

void Lua_KilnEngine_Vector2::reg(lua_State* L) {
    Type<Vector2>(L, "KilnEngine.Vector2")
        .Method<&Set2>("Set")
        .Method<&Unpack2>("Unpack")
        .StaticProperty<&Constant2<0, 0>>("zero")
        .StaticProperty<&Constant2<1, 1>>("one")
        .StaticProperty<&Constant2<0, 1>>("up")
        .StaticProperty<&Constant2<1, 0>>("right")
        .FinishConstructedBy<&MakeVector2>();
}

void Lua_KilnEngine_Vector3::reg(lua_State* L) {
    Type<Vector3>(L, "KilnEngine.Vector3")
        .Method<&Set3>("Set")
        .Method<&Unpack3>("Unpack")
        .Static<&Reflect>("Reflect")
        .StaticProperty<&Constant3<0, 0, 0>>("zero")
        .StaticProperty<&Constant3<1, 1, 1>>("one")
        .StaticProperty<&Constant3<0, 0, 1>>("forward")
        .StaticProperty<&Constant3<0, 0, -1>>("back")
        .StaticProperty<&Constant3<0, 1, 0>>("up")
        .StaticProperty<&Constant3<0, -1, 0>>("down")
        .StaticProperty<&Constant3<-1, 0, 0>>("left")
        .StaticProperty<&Constant3<1, 0, 0>>("right")
        .FinishConstructedBy<&MakeVector3>();
}

}  // namespace hbr::bindings
