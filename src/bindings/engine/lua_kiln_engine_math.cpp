// The engine's math types and helpers (the colour type has a file of its own). Vectors, rectangles and
// colours that bindings return are vector values; the constructors here make handles of boxed values
// (as those of the 2- and 3-component vectors), whose members read and change the boxed copy. Rotations
// are always handles.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/math/math.h"
#include "kiln/math/ray.h"

namespace hbr::bindings {
namespace {

using kiln::Bounds;
using kiln::Quaternion;
using kiln::Rect;
using kiln::Vector2;
using kiln::Vector3;
using kiln::Vector4;

/// The script type of the math helpers, which in C++ are the functions of kiln::math.
struct Mathf {};

// ---- Vector4 ----

std::shared_ptr<Vector4> MakeVector4(float x, float y, float z, float w) {
    // Scripts hold this box through a shared pointer, so a later Set changes the vector for
    // whoever else holds the same handle.
    return std::make_shared<Vector4>(x, y, z, w);
}
// Overwrites the four components in place, so the change shows through the handle the script
// already has.
void Set4(Vector4& self, float x, float y, float z, float w) {
    self = {x, y, z, w};
}
std::tuple<float, float, float, float> Unpack4(Vector4& self) {
    return {self.x, self.y, self.z, self.w};
}
Vector4 Zero4() {
    // One number fills the four components, so this is (0, 0, 0, 0); One4 gets (1, 1, 1, 1) in the
    // same way.
    return Vector4(0);
}
Vector4 One4() {
    return Vector4(1);
}

// ---- Quaternion (glm keeps w first in its constructor; scripts give x, y, z, w) ----

std::shared_ptr<Quaternion> MakeQuaternion(float x, float y, float z, float w) {
    // The script's (0, 0, 0, 1) becomes Quaternion(1, 0, 0, 0), which is no turn. Passing the
    // arguments straight through would take x for w.
    return std::make_shared<Quaternion>(w, x, y, z);
}
void SetQuaternion(Quaternion& self, float x, float y, float z, float w) {
    self = Quaternion(w, x, y, z);
}
std::tuple<float, float, float, float> UnpackQuaternion(Quaternion& self) {
    // Reads the parts by name, so what MakeQuaternion was given comes out in the same order,
    // whatever order the constructor takes.
    return {self.x, self.y, self.z, self.w};
}
Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}
// The angles are worked out from the rotation at the read and not stored, so a script that sets
// eulerAngles may read back other numbers that mean the same turn.
Vector3 QuaternionEulerAngles(Quaternion& self) {
    return kiln::math::EulerAngles(self);
}
// Replaces the whole rotation; the degrees are not added to the turn that was there.
void SetQuaternionEulerAngles(Quaternion& self, Vector3 degrees) {
    self = kiln::math::Euler(degrees);
}
Quaternion Euler(Vector3 degrees) {
    return kiln::math::Euler(degrees);
}
Quaternion EulerXYZ(float x, float y, float z) {
    return kiln::math::Euler({x, y, z});
}
Quaternion LookRotation(Vector3 forward, std::optional<Vector3> up) {
    // Without an up direction the y axis stands in for it.
    return kiln::math::LookRotation(forward, up.value_or(Vector3(0, 1, 0)));
}
Quaternion Inverse(Quaternion rotation) {
    return glm::inverse(rotation);
}
Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    // glm's slerp does not hold t to a range and would run past the ends, so t is clamped first:
    // 1.5 acts as 1 and -0.2 as 0.
    return glm::slerp(a, b, kiln::math::Clamp01(t));
}
// The right-hand rotation acts first: self * other turns a vector by other and then by self.
// Swapping the operands gives a different turn in general.
Quaternion Multiply(Quaternion& self, Quaternion other) {
    return self * other;
}
Vector3 MultiplyVector(Quaternion& self, Vector3 v) {
    return self * v;
}

// ---- Matrix4x4: a handle of a boxed matrix; rows and columns count from 0 ----

using kiln::Matrix4x4;
using MatrixHandle = std::shared_ptr<Matrix4x4>;

// Matrix arguments arrive as shared pointers, which can be null; this fails with NullReference
// before one is read through. The reference is good for as long as some pointer holds the box.
const Matrix4x4& Given(const MatrixHandle& matrix) {
    if (!matrix) throw kiln::NullReference("the matrix is none");
    return *matrix;
}
// Rows and columns run from 0 to 3, so -1 or 4 throws out_of_range. GetCell and SetCell call this
// before they index, as glm's subscript throws nothing for a bad index.
void CheckCell(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3)
        throw std::out_of_range("no cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                ") in a 4 x 4 matrix");
}
MatrixHandle IdentityMatrix() {
    // A single number fills the diagonal and leaves the rest 0. A new box is made per call, so a
    // script that changes the cells of its identity does not change the one others get.
    return std::make_shared<Matrix4x4>(1);
}
MatrixHandle ZeroMatrix() {
    // Serves as the zero property and as the type's constructor: a matrix that a script makes
    // starts as zeros, not as the identity.
    return std::make_shared<Matrix4x4>(0);
}
MatrixHandle TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    return std::make_shared<Matrix4x4>(kiln::math::TRS(position, rotation, scale));
}
float GetCell(Matrix4x4& self, int row, int column) {
    CheckCell(row, column);
    // glm stores columns, so the column subscript comes first. Cell (0, 3) is self[3][0], which in
    // a glm translation matrix is the shift along x. SetCell must use the same order, or a script
    // would read back the transposed cell.
    return self[column][row];
}
void SetCell(Matrix4x4& self, int row, int column, float value) {
    CheckCell(row, column);
    self[column][row] = value;
}
// Bound as a read-only property, yet computed into a new box at the read, so a script that needs
// it often should keep the result. Writing to the result's cells leaves self as it was.
MatrixHandle InverseMatrix(Matrix4x4& self) {
    return std::make_shared<Matrix4x4>(glm::inverse(self));
}
MatrixHandle Transpose(Matrix4x4& self) {
    return std::make_shared<Matrix4x4>(glm::transpose(self));
}
// A point goes through the right-hand matrix first and then through self. Neither operand changes;
// the product has a box of its own.
MatrixHandle MultiplyMatrix(Matrix4x4& self, MatrixHandle other) {
    return std::make_shared<Matrix4x4>(self * Given(other));
}
Vector3 MultiplyPoint(Matrix4x4& self, Vector3 point) {
    return kiln::math::MultiplyPoint(self, point);
}
Vector3 MultiplyMatrixVector(Matrix4x4& self, Vector3 vector) {
    return kiln::math::MultiplyVector(self, vector);
}

// ---- Ray ----

std::shared_ptr<kiln::Ray> MakeRay(Vector3 origin, Vector3 direction) {
    return std::make_shared<kiln::Ray>(origin, direction);
}

// ---- Rect ----

std::shared_ptr<Rect> MakeRect(float x, float y, float width, float height) {
    return std::make_shared<Rect>(Rect{x, y, width, height});
}
Vector2 Center(Rect& self) {
    return self.center();
}

// ---- Bounds ----

/// A bounds argument: the boxed bounds of a bounds handle.
const Bounds& Given(const std::shared_ptr<Bounds>& bounds) {
    // An empty pointer becomes a NullReference here, ahead of the call that would read through it.
    // The argument's type picks between this and the matrix overload.
    if (!bounds) throw kiln::NullReference("the bounds are none");
    return *bounds;
}
// This and EncapsulateBounds form one script function, Encapsulate. They have separate names in
// C++ because the registration takes their addresses as template arguments, and the address of an
// overloaded name would not say which function is meant.
void EncapsulatePoint(Bounds& self, Vector3 point) {
    self.Encapsulate(point);
}
void EncapsulateBounds(Bounds& self, std::shared_ptr<Bounds> other) {
    self.Encapsulate(Given(other));
}
bool Intersects(Bounds& self, std::shared_ptr<Bounds> other) {
    return self.Intersects(Given(other));
}

// ---- Mathf ----

float Deg2Rad() {
    return kiln::math::Deg2Rad;
}
float Rad2Deg() {
    return kiln::math::Rad2Deg;
}
float Lerp(float a, float b, float t) {
    return kiln::math::Lerp(a, b, t);
}
/// The smoothed value and the velocity to pass to the next call.
std::tuple<float, float> SmoothDamp(float current, float target, float velocity, float smoothTime,
                                    float deltaTime, std::optional<float> maxSpeed) {
    // The engine's SmoothDamp changes the velocity it is given, here this function's own copy, so
    // the call has to run before the pair is built. A script must keep the second result and hand
    // it in on the next step. Without maxSpeed the limit is INFINITY, that is, none.
    const float value =
        kiln::math::SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed.value_or(INFINITY));
    return {value, velocity};
}

}  // namespace

void Lua_KilnEngine_Vector4::reg(lua_State* L) {
    Type<Vector4>(L, "KilnEngine.Vector4")
        .Method<&Set4>("Set")
        .Method<&Unpack4>("Unpack")
        .StaticProperty<&Zero4>("zero")
        .StaticProperty<&One4>("one")
        .FinishConstructedBy<&MakeVector4>();
}

// op_Multiply has two forms told apart by the argument: another rotation is joined to this one, a
// vector is turned by it. Euler likewise takes one vector or three numbers.
void Lua_KilnEngine_Quaternion::reg(lua_State* L) {
    Type<Quaternion>(L, "KilnEngine.Quaternion")
        .Method<&SetQuaternion>("Set")
        .Method<&UnpackQuaternion>("Unpack")
        .Method<&Multiply, &MultiplyVector>("op_Multiply")
        .Static<&Euler, &EulerXYZ>("Euler")
        .Static<&kiln::math::AngleAxis>("AngleAxis")
        .Static<&LookRotation>("LookRotation")
        .Static<&Inverse>("Inverse")
        .Static<&Slerp>("Slerp")
        .Property<&Quaternion::x>("x")
        .Property<&Quaternion::y>("y")
        .Property<&Quaternion::z>("z")
        .Property<&Quaternion::w>("w")
        .Property<&QuaternionEulerAngles, &SetQuaternionEulerAngles>("eulerAngles")
        .StaticProperty<&Identity>("identity")
        .FinishConstructedBy<&MakeQuaternion>();
}

void Lua_KilnEngine_Matrix4x4::reg(lua_State* L) {
    Type<Matrix4x4>(L, "KilnEngine.Matrix4x4")
        .Method<&GetCell>("get_Item")
        .Method<&SetCell>("set_Item")
        .Method<&MultiplyMatrix>("op_Multiply")
        .Method<&MultiplyPoint>("MultiplyPoint")
        .Method<&MultiplyMatrixVector>("MultiplyVector")
        .Static<&TRS>("TRS")
        .ReadOnly<&InverseMatrix>("inverse")
        .ReadOnly<&Transpose>("transpose")
        .StaticProperty<&IdentityMatrix>("identity")
        .StaticProperty<&ZeroMatrix>("zero")
        .FinishConstructedBy<&ZeroMatrix>();
}

// The four stored numbers can be written, while the edges and the centre are read-only, so a
// script moves an edge through x, y, width or height.
void Lua_KilnEngine_Rect::reg(lua_State* L) {
    Type<Rect>(L, "KilnEngine.Rect")
        .Method<&Rect::Contains>("Contains")
        .Method<&Rect::Overlaps>("Overlaps")
        .Property<&Rect::x>("x")
        .Property<&Rect::y>("y")
        .Property<&Rect::width>("width")
        .Property<&Rect::height>("height")
        .ReadOnly<&Rect::xMin>("xMin")
        .ReadOnly<&Rect::yMin>("yMin")
        .ReadOnly<&Rect::xMax>("xMax")
        .ReadOnly<&Rect::yMax>("yMax")
        .ReadOnly<&Center>("center")
        .FinishConstructedBy<&MakeRect>();
}

void Lua_KilnEngine_Ray::reg(lua_State* L) {
    Type<kiln::Ray>(L, "KilnEngine.Ray")
        .Property<&kiln::Ray::origin>("origin")
        .Property<&kiln::Ray::direction>("direction")
        .Method<&kiln::Ray::GetPoint>("GetPoint")
        .FinishConstructedBy<&MakeRay>();
}

void Lua_KilnEngine_Bounds::reg(lua_State* L) {
    Type<Bounds>(L, "KilnEngine.Bounds")
        .Method<&Bounds::Contains>("Contains")
        .Method<&EncapsulatePoint, &EncapsulateBounds>("Encapsulate")
        .Method<&Intersects>("Intersects")
        .Property<&Bounds::center>("center")
        .Property<&Bounds::extents>("extents")
        .ReadOnly<&Bounds::min>("min")
        .ReadOnly<&Bounds::max>("max")
        .ReadOnly<&Bounds::size>("size")
        .Finish(Constructor::Default);
}

void Lua_KilnEngine_Mathf::reg(lua_State* L) {
    namespace math = kiln::math;
    // Mathf is an empty tag type, so the members are static. Lerp, SmoothDamp and the two
    // constants go through the wrappers above; the other functions are the engine's own, bound
    // directly.
    Type<Mathf>(L, "KilnEngine.Mathf")
        .Static<&math::Clamp>("Clamp")
        .Static<&math::Clamp01>("Clamp01")
        .Static<&Lerp>("Lerp")
        .Static<&math::InverseLerp>("InverseLerp")
        .Static<&math::MoveTowards>("MoveTowards")
        .Static<&math::Repeat>("Repeat")
        .Static<&math::DeltaAngle>("DeltaAngle")
        .Static<&math::LerpAngle>("LerpAngle")
        .Static<&SmoothDamp>("SmoothDamp")
        .Static<&math::RoundToInt>("RoundToInt")
        .Static<&math::Approximately>("Approximately")
        .StaticProperty<&Deg2Rad>("Deg2Rad")
        .StaticProperty<&Rad2Deg>("Rad2Deg")
        .Finish();
}

}  // namespace hbr::bindings
