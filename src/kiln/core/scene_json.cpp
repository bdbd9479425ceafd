/*
 * Turns JSON text into live objects in two steps: parsing gives a ParsedTree that holds the file
 * name and the document, and building walks that document. Parsing makes no engine objects, so it
 * can run apart from the build. A Builder creates the objects and writes their fields through the
 * type descriptions, but puts most references on a list, since the object a path names may not
 * exist yet. Once the tree stands, that list is resolved against the builder's roots. Builder and
 * list point into the ParsedTree, which must therefore outlive the build. Every template instance
 * gets a nested Builder of its own, so its paths are looked up within the template.
 */
#include "kiln/core/scene_json.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln {

// BuildObject and Resolve ask for these at the moment of use, so what counts is the resolver and
// reader in place during the build, not those in place when the text was parsed.
const Scenes::AssetResolver& SceneAssetResolver();
const Scenes::Reader& SceneTemplateReader();

namespace {

using Json = nlohmann::json;

/// Deeper JSON than this is refused: no hand-written scene nests so far, and a hostile one must not
/// exhaust the stack.
constexpr int maxDepth = 200;
/// Templates that name templates: at most this deep, which also stops a template that names itself.
constexpr int maxTemplateDepth = 16;

// Checks syntax and depth, not shape; ParseScene and ParseTemplate add the check of the top level.
std::shared_ptr<const ParsedTree> Parse(std::string_view text, std::string_view file) {
    auto tree = std::make_shared<ParsedTree>();
    tree->file = file;
    try {
        // The callback sees each parse event with its depth. Returning true keeps the value; false
        // would drop it from the document without an error.
        tree->document = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            if (depth > maxDepth) throw SceneFormatError("nesting deeper than " + std::to_string(maxDepth));
            return true;
        });
    } catch (const std::exception& error) {
        // Also catches the depth error thrown in the callback, whose own text names no file, so
        // that each failure leaves here as a SceneFormatError beginning with the file.
        throw SceneFormatError(std::string(file) + ": " + error.what());
    }
    return tree;
}

// Gives messages such as "menu.scene: objects[0].children[2].layer: no such layer". The place is
// built up by the callers as they descend, each adding its key or index.
[[noreturn]] void Fail(const std::string& file, const std::string& place, const std::string& problem) {
    throw SceneFormatError(file + ": " + place + ": " + problem);
}

// A reference field still to be filled. `address` points into the object under construction and
// `value` into the parsed document, so both must stay where they are until ResolveReferences has
// run.
struct PendingRef {
    void* address;
    const FieldType* type;
    const Json* value;
    std::string place;
};

/// One build: the file, the roots by name (for references) and the references to resolve at the end.
class Builder {
public:
    // Keeps a reference to `file`, not a copy: the string, normally that of the ParsedTree, must
    // live as long as the builder.
    explicit Builder(const std::string& file) : file(file) {}

    /// Builds one object and its subtree; `top` marks the object that the caller asked for, which joins
    /// `roots` at once so that a failure further down takes it away too.
    Sceno* BuildObject(const Json& object, const std::string& place, Sceno* parent, int templateDepth = 0,
                       bool top = false);
    void ResolveReferences();
    /// Builds a described object that is no scene object, with the objects it holds inline.
    Object* BuildDescribed(const Json& description, const std::string& place);

    // Serves two purposes: Resolve starts its paths at these objects, and Staged destroys them
    // when a build fails. Plain children are not listed; they are reached through their root.
    std::vector<Sceno*> roots;
    /// Objects made by BuildDescribed, the first one first; held until the caller takes them.
    std::vector<Ref<Object>> described;

private:
    // The arguments are evaluated even when the condition holds, so a message must not use the
    // very thing being tested, such as the name of a type that may be null.
    void Check(bool condition, const std::string& place, const std::string& problem) const {
        if (!condition) Fail(file, place, problem);
    }
    // Finiteness is tested on the double, before the value is narrowed to float.
    float Number(const Json& value, const std::string& place) const {
        Check(value.is_number(), place, "a number is expected");
        const double number = value.get<double>();
        Check(std::isfinite(number), place, "the number is not finite");
        return static_cast<float>(number);
    }
    // The length must match exactly: [1, 2] is refused for a Vector<3> rather than filled up with
    // a zero. An error in an element names the place of the whole array.
    template <int N>
    glm::vec<N, float> Vector(const Json& value, const std::string& place) const {
        Check(value.is_array() && value.size() == N, place,
              "an array of " + std::to_string(N) + " numbers is expected");
        glm::vec<N, float> result;
        for (int i = 0; i < N; ++i) result[i] = Number(value[static_cast<std::size_t>(i)], place);
        return result;
    }
    void ApplyTransform(Sceno& sceno, const Json& object, const std::string& place) const;
    void ApplyComponent(Component& component, const Json& description, const std::string& place);
    void SetField(const FieldType& type, void* address, const Json& value, const std::string& place);
    const FieldInfo* FindField(const TypeInfo& type, std::string_view name, const TypeInfo*& owner) const;
    Object* Resolve(const PendingRef& ref) const;

    const std::string& file;
    std::vector<PendingRef> refs;
    // Set by the first BuildDescribed and not cleared again. While it is false, SetField refuses
    // inline { "type": ... } objects in reference fields, so scene objects have to be built before
    // any described ones.
    bool inDescribed = false;
};

// Makes the object first and then fills it key by key. An inline object in a reference field comes
// back here through SetField, so one call may add several entries to `described`.
Object* Builder::BuildDescribed(const Json& description, const std::string& place) {
    Check(description.is_object() && description.contains("type") && description["type"].is_string(), place,
          "a described object is an object with a \"type\"");
    const std::string typeName = description["type"].get<std::string>();
    const TypeInfo* type = Types::Find(typeName);
    // A null type ends the test at once. Components and Scenos are refused because they need an
    // owner or a place in the hierarchy, which BuildObject gives them.
    Check(type && !type->IsAbstract() && !type->IsA(Types::Of<Component>()) && !type->IsA(Types::Of<Sceno>()),
          place + ".type", "no asset type " + typeName);
    // The local Ref stays valid while nested calls grow `described` and move its elements. Adding
    // the object before its fields are read puts the outer object ahead of its inline ones and
    // lets the caller clean it up if a field fails.
    Ref<Object> made(type->Make());
    described.push_back(made);
    inDescribed = true;
    for (const auto& [key, value] : description.items()) {
        if (key == "type") continue;
        const std::string here = place + "." + key;
        // The name goes through SetName and is not looked up among the stored fields.
        if (key == "name") {
            Check(value.is_string(), here, "a text is expected");
            made->SetName(value.get<std::string>());
            continue;
        }
        const TypeInfo* owner = nullptr;
        const FieldInfo* field = FindField(*type, key, owner);
        Check(field != nullptr, here, type->Name() + " has no stored field of that name");
        // The object is first cast to the class that declares the field, since the field's address
        // is worked out from that class's part of the object.
        SetField(*field->type, field->address(owner->Cast(made.Raw())), value, here);
    }
    return made.Raw();
}

// Writes just the keys that are present, so on a template instance the others keep the template's
// values. "transform" also works on an object with a rect; when both are given, the rect is
// applied second and wins where they overlap.
void Builder::ApplyTransform(Sceno& sceno, const Json& object, const std::string& place) const {
    if (const auto t = object.find("transform"); t != object.end()) {
        const std::string at = place + ".transform";
        Check(t->is_object(), at, "an object is expected");
        Transform& transform = sceno.transform();
        for (const auto& [key, value] : t->items()) {
            if (key == "position")
                transform.SetLocalPosition(Vector<3>(value, at + ".position"));
            else if (key == "rotation")
                transform.SetLocalEulerAngles(Vector<3>(value, at + ".rotation"));
            else if (key == "scale")
                transform.SetLocalScale(Vector<3>(value, at + ".scale"));
            else
                Fail(file, at + "." + key, "a transform has no such key");
        }
    }
    if (const auto r = object.find("rect"); r != object.end()) {
        const std::string at = place + ".rect";
        Check(r->is_object(), at, "an object is expected");
        // Null when the object was made with a plain transform, for example an instance that adds
        // a "rect" to a template whose root has none. The kind of transform is chosen at creation
        // and is not changed here.
        RectTransform* rect = sceno.rectTransform();
        Check(rect != nullptr, at, "the object already has a plain transform");
        // The JSON library iterates keys in sorted order, not file order. "z" thus comes after
        // "anchoredPosition", and the x and y it reads back are the ones just set.
        for (const auto& [key, value] : r->items()) {
            const std::string here = at + "." + key;
            if (key == "anchorMin")
                rect->SetAnchorMin(Vector<2>(value, here));
            else if (key == "anchorMax")
                rect->SetAnchorMax(Vector<2>(value, here));
            else if (key == "pivot")
                rect->SetPivot(Vector<2>(value, here));
            else if (key == "anchoredPosition")
                rect->SetAnchoredPosition(Vector<2>(value, here));
            else if (key == "sizeDelta")
                rect->SetSizeDelta(Vector<2>(value, here));
            else if (key == "z")
                rect->SetAnchoredPosition3D(Vector3(rect->anchoredPosition(), Number(value, here)));
            else if (key == "rotation")
                rect->SetLocalEulerAngles(Vector<3>(value, here));
            else if (key == "scale")
                rect->SetLocalScale(Vector<3>(value, here));
            else
                Fail(file, here, "a rect has no such key");
        }
    }
}

// Searches from the most derived type towards the base, so a field in a derived class hides a base
// field of the same name. `owner` receives the declaring class, which callers need for the cast;
// it is left untouched when nothing is found.
const FieldInfo* Builder::FindField(const TypeInfo& type, std::string_view name,
                                    const TypeInfo*& owner) const {
    for (const TypeInfo* at = &type; at; at = at->Base()) {
        for (const FieldInfo& field : at->OwnFields()) {
            if (field.name == name) {
                owner = at;
                return &field;
            }
        }
    }
    return nullptr;
}

// Writes one value into raw storage. `type` must describe exactly what lies at `address`, because
// each case casts to the matching C++ type without a further test. Lists and structs recurse,
// extending `place` so that an error names the innermost element.
void Builder::SetField(const FieldType& type, void* address, const Json& value, const std::string& place) {
    switch (type.kind) {
        case FieldKind::Bool:
            Check(value.is_boolean(), place, "true or false is expected");
            *static_cast<bool*>(address) = value.get<bool>();
            return;
        case FieldKind::Int32:
        case FieldKind::UInt32:
        case FieldKind::Int64:
        case FieldKind::Enum: {
            // The JSON library tells 3 from 3.0: the first is a whole number, the second a
            // floating one and refused.
            Check(value.is_number_integer(), place, "a whole number is expected");
            const bool isUnsigned = value.is_number_unsigned();
            // Large unsigned values are capped at INT64_MAX, as a plain cast would make them
            // negative. The capped value still fails the range check of the narrower kinds.
            const std::int64_t number = isUnsigned ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                         value.get<std::uint64_t>(), INT64_MAX))
                                                   : value.get<std::int64_t>();
            // The default suits Int32 and four-byte enums; the lines below replace it for the
            // other kinds.
            std::int64_t low = INT32_MIN, high = INT32_MAX;
            if (type.kind == FieldKind::UInt32) low = 0, high = UINT32_MAX;
            if (type.kind == FieldKind::Int64) low = INT64_MIN, high = INT64_MAX;
            // The description gives the enum's size but not its sign, so the range spans both. For
            // one byte, 200 passes, is stored as the int8 -56, and has the same bits that an
            // unsigned enum reads as 200.
            if (type.kind == FieldKind::Enum && type.size == 1) low = INT8_MIN, high = UINT8_MAX;
            if (type.kind == FieldKind::Enum && type.size == 2) low = INT16_MIN, high = UINT16_MAX;
            Check(number >= low && number <= high, place, "the number is out of range");
            if (type.kind == FieldKind::Int64)
                *static_cast<std::int64_t*>(address) = number;
            else if (type.kind == FieldKind::UInt32)
                *static_cast<std::uint32_t*>(address) = static_cast<std::uint32_t>(number);
            else if (type.size == 1)
                *static_cast<std::int8_t*>(address) = static_cast<std::int8_t>(number);
            else if (type.size == 2)
                *static_cast<std::int16_t*>(address) = static_cast<std::int16_t>(number);
            else if (type.size == 8)
                *static_cast<std::int64_t*>(address) = number;
            else
                *static_cast<std::int32_t*>(address) = static_cast<std::int32_t>(number);
            return;
        }
        case FieldKind::Float: *static_cast<float*>(address) = Number(value, place); return;
        case FieldKind::Double:
            Check(value.is_number(), place, "a number is expected");
            *static_cast<double*>(address) = value.get<double>();
            return;
        case FieldKind::String:
            Check(value.is_string(), place, "a text is expected");
            *static_cast<std::string*>(address) = value.get<std::string>();
            return;
        case FieldKind::Vector2: *static_cast<Vector2*>(address) = Vector<2>(value, place); return;
        case FieldKind::Vector3: *static_cast<Vector3*>(address) = Vector<3>(value, place); return;
        case FieldKind::Vector4: *static_cast<Vector4*>(address) = Vector<4>(value, place); return;
        // Read as floats and cut towards zero: [2.7, -2.7] gives (2, -2).
        case FieldKind::Vector2Int: {
            const Vector2 v = Vector<2>(value, place);
            *static_cast<Vector2Int*>(address) = Vector2Int(static_cast<int>(v.x), static_cast<int>(v.y));
            return;
        }
        case FieldKind::Quaternion:
            // Three numbers are Euler angles, four are the quaternion itself.
            if (value.is_array() && value.size() == 3) {
                *static_cast<Quaternion*>(address) = math::Euler(Vector<3>(value, place));
            } else {
                // The file order is x, y, z, w while the constructor takes w first. Normalizing
                // makes up for rounded input: [0, 0.7, 0, 0.7] has length of about 0.99 and
                // becomes (0, 0.707, 0, 0.707).
                const Vector4 q = Vector<4>(value, place);
                *static_cast<Quaternion*>(address) = glm::normalize(Quaternion(q.w, q.x, q.y, q.z));
            }
            return;
        case FieldKind::Color:
        case FieldKind::Color32: {
            Color color;
            if (value.is_string()) {
                const std::string text = value.get<std::string>();
                // Checking length and digits here means that the std::stoi below meets nothing but
                // two hex digits.
                Check((text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                          text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos,
                      place, "a colour is \"#RRGGBB\" or \"#RRGGBBAA\"");
                // Reads the two digits at `at`: in "#FF8000", byte(1) is 255 / 255 = 1, byte(3) is
                // 128 / 255 = 0.502 and byte(5) is 0. With seven characters there is no alpha
                // pair, so alpha is 1.
                auto byte = [&text](std::size_t at) {
                    return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0f;
                };
                color = {byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : 1.0f};
            } else {
                Check(value.is_array() && (value.size() == 3 || value.size() == 4), place,
                      "a colour is an array of 3 or 4 numbers, or \"#RRGGBB\"");
                // Arrays for a Color32 count from 0 to 255, those for a Color from 0 to 1, so
                // [255, 128, 0] in the first is about [1, 0.502, 0] in the second. An absent alpha
                // is 1 in either case and must not be scaled.
                const float scale = type.kind == FieldKind::Color32 ? 1 / 255.0f : 1.0f;
                color.r = Number(value[0], place) * scale;
                color.g = Number(value[1], place) * scale;
                color.b = Number(value[2], place) * scale;
                color.a = value.size() == 4 ? Number(value[3], place) * scale : 1.0f;
            }
            if (type.kind == FieldKind::Color)
                *static_cast<Color*>(address) = color;
            else
                *static_cast<Color32*>(address) = ToColor32(color);
            return;
        }
        case FieldKind::Rect: {
            const Vector4 v = Vector<4>(value, place);
            *static_cast<Rect*>(address) = Rect{v.x, v.y, v.z, v.w};
            return;
        }
        case FieldKind::Bounds: {
            Check(value.is_object() && value.contains("center") && value.contains("extents"), place,
                  "bounds are { \"center\": [...], \"extents\": [...] }");
            *static_cast<Bounds*>(address) = Bounds{Vector<3>(value["center"], place + ".center"),
                                                    Vector<3>(value["extents"], place + ".extents")};
            return;
        }
        case FieldKind::Ref:
            // An inline object is built and assigned on the spot, as nothing else in the file
            // needs to exist first. This test precedes the check below, which would refuse an
            // object that has neither "ref" nor "asset".
            if (inDescribed && value.is_object() && value.contains("type")) {
                Object* inner = BuildDescribed(value, place);
                // A wrong type is found only after the object is made; by then it is in
                // `described`, so the caller's cleanup reaches it.
                Check(type.target()->IsInstance(inner), place, "the object is no " + type.target()->Name());
                type.assignRef(address, inner);
                return;
            }
            // Resolve relies on this check: a value that is neither null nor an asset is sure to
            // have a "ref".
            Check(
                value.is_null() || (value.is_object() && (value.contains("ref") || value.contains("asset"))),
                place, "a reference is null, { \"ref\": path } or { \"asset\": path }");
            // Null is queued too, so that it overwrites whatever the field held before.
            refs.push_back({address, &type, &value, place});
            return;
        case FieldKind::List: {
            Check(value.is_array(), place, "an array is expected");
            // Sized once, before any element is filled: references inside the elements are queued
            // by address, and a later resize could move them. The list takes the length of the
            // array, so an empty array empties it.
            type.listResize(address, value.size());
            for (std::size_t i = 0; i < value.size(); ++i)
                SetField(*type.element, type.listAt(address, i), value[i],
                         place + "[" + std::to_string(i) + "]");
            return;
        }
        case FieldKind::Struct: {
            Check(value.is_object(), place, "an object is expected");
            // Fields are matched by name and those not mentioned keep their present values. An
            // unknown key is an error, unlike the extra keys of a Bounds.
            const StructInfo* info = type.structInfo();
            for (const auto& [key, item] : value.items()) {
                const FieldInfo* found = nullptr;
                for (const FieldInfo& field : info->fields)
                    if (field.name == key) found = &field;
                Check(found != nullptr, place + "." + key, "no such field");
                SetField(*found->type, found->address(address), item, place + "." + key);
            }
            return;
        }
    }
}

// Looks fields up in the component's actual type, not the type the file named. The two can differ
// for transforms, where BuildObject passes the one the object already has.
void Builder::ApplyComponent(Component& component, const Json& description, const std::string& place) {
    const TypeInfo& type = component.Type();
    for (const auto& [key, value] : description.items()) {
        if (key == "type") continue;
        const std::string here = place + "." + key;
        if (key == "enabled") {
            Check(value.is_boolean(), here, "true or false is expected");
            // On a component that is no Behaviour the key is checked for its type and otherwise
            // has no effect.
            if (auto* behaviour = dynamic_cast<Behaviour*>(&component))
                behaviour->SetEnabled(value.get<bool>());
            continue;
        }
        const TypeInfo* owner = nullptr;
        const FieldInfo* field = FindField(type, key, owner);
        Check(field != nullptr, here, type.Name() + " has no stored field of that name");
        SetField(*field->type, field->address(owner->Cast(&component)), value, here);
    }
}

// Makes the object, or instantiates its template, and then applies the object's own keys in a
// fixed order: name, tag, layer, active, transform, components, children. Both cases share that
// second half, which is how an instance's keys come to override the template. `place` is the path
// used in errors.
Sceno* Builder::BuildObject(const Json& object, const std::string& place, Sceno* parent, int templateDepth,
                            bool top) {
    Check(object.is_object(), place, "an object is expected");
    static const char* known[] = {"name", "tag",        "layer",    "active",  "transform",
                                  "rect", "components", "children", "template"};
    // Unknown keys are refused before anything is created, so a misspelt "childs" is reported
    // instead of quietly losing a subtree.
    for (const auto& [key, value] : object.items()) {
        bool ok = false;
        for (const char* name : known) ok = ok || key == name;
        Check(ok, place + "." + key, "an object has no such key");
    }
    Sceno* sceno = nullptr;
    if (const auto path = object.find("template"); path != object.end()) {
        Check(path->is_string(), place + ".template", "a template path is expected");
        // Counts templates within templates, not levels of the tree: children are passed the same
        // depth. Instances at depths 0 to 15 are allowed, so a template that names itself fails at
        // depth 16.
        Check(templateDepth < maxTemplateDepth, place + ".template", "templates nest too deep");
        const Scenes::Reader& reader = SceneTemplateReader();
        // Without a reader this yields no text and ends in the same error as an unknown path.
        std::optional<std::string> text = reader ? reader(path->get<std::string>()) : std::nullopt;
        Check(text.has_value(), place + ".template", "no template " + path->get<std::string>());
        std::shared_ptr<const ParsedTree> inner = ParseTemplate(*text, path->get<std::string>());
        // A separate builder gives the template its own file name in errors and its own roots for
        // paths.
        Builder nested(inner->file);
        // `top` is true so that the template's root is listed in `nested.roots` even when it has a
        // parent; otherwise its own references could not find it.
        sceno = nested.BuildObject(inner->document, "template", parent, templateDepth + 1, true);
        // Must happen here, for two reasons. The queued references point into `inner`, which is
        // released at the end of this block. And the template's paths use its own root name: if
        // root "Button" is instantiated as "Ok", the inner path "Button/Label" holds only until
        // the name is overridden below, after which this file's paths say "Ok/Label".
        nested.ResolveReferences();
    } else {
        const auto name = object.find("name");
        Check(name == object.end() || name->is_string(), place + ".name", "a text is expected");
        // The presence of "rect" decides here, once, which kind of transform the object gets.
        sceno =
            new Sceno(name == object.end() ? "New Sceno" : name->get<std::string>(), object.contains("rect"));
        if (parent) sceno->transform().SetParent(&parent->transform(), false);
    }
    // Listed before the remaining keys are read, so that a failure in any of them finds the object
    // in `roots`.
    if (!parent || top) roots.push_back(sceno);
    if (const auto name = object.find("name"); name != object.end()) sceno->SetName(name->get<std::string>());
    if (const auto tag = object.find("tag"); tag != object.end()) {
        Check(tag->is_string(), place + ".tag", "a text is expected");
        sceno->SetTag(tag->get<std::string>());
    }
    if (const auto layer = object.find("layer"); layer != object.end()) {
        // Stays -1 for a value that is neither text nor a whole number, such as true or 2.5, and
        // then fails the range check.
        int index = -1;
        if (layer->is_string())
            index = Layers::NameToLayer(layer->get<std::string>());
        else if (layer->is_number_integer())
            index = layer->get<int>();
        Check(index >= 0 && index < Layers::Count, place + ".layer", "no such layer");
        sceno->SetLayer(index);
    }
    if (const auto active = object.find("active"); active != object.end()) {
        Check(active->is_boolean(), place + ".active", "true or false is expected");
        sceno->SetActive(active->get<bool>());
    }
    ApplyTransform(*sceno, object, place);
    if (const auto components = object.find("components"); components != object.end()) {
        Check(components->is_array(), place + ".components", "an array is expected");
        for (std::size_t i = 0; i < components->size(); ++i) {
            const std::string here = place + ".components[" + std::to_string(i) + "]";
            const Json& description = (*components)[i];
            Check(description.is_object() && description.contains("type") && description["type"].is_string(),
                  here, "a component is an object with a \"type\"");
            const std::string typeName = description["type"].get<std::string>();
            const TypeInfo* type = Types::Find(typeName);
            Check(type && type->IsA(Types::Of<Component>()) && !type->IsAbstract(), here + ".type",
                  "no component type " + typeName);
            // An object has its transform from the start, so an entry of a transform type sets
            // fields on that one. Any other entry goes to AddComponent, on a template instance as
            // well, without looking for a component the template brought.
            Component* component =
                type->IsA(Types::Of<Transform>()) ? &sceno->transform() : sceno->AddComponent(*type);
            ApplyComponent(*component, description, here);
        }
    }
    // Children come last and are added to those a template has already supplied.
    if (const auto children = object.find("children"); children != object.end()) {
        Check(children->is_array(), place + ".children", "an array is expected");
        for (std::size_t i = 0; i < children->size(); ++i)
            BuildObject((*children)[i], place + ".children[" + std::to_string(i) + "]", sceno, templateDepth);
    }
    return sceno;
}

// Finds the object for one queued reference, or null for an empty one. If a value has both "asset"
// and "ref", the asset is taken.
Object* Builder::Resolve(const PendingRef& ref) const {
    const Json& value = *ref.value;
    if (value.is_null()) return nullptr;
    const TypeInfo& target = *ref.type->target();
    if (const auto asset = value.find("asset"); asset != value.end()) {
        Check(asset->is_string(), ref.place + ".asset", "an asset path is expected");
        const Scenes::AssetResolver& resolver = SceneAssetResolver();
        if (!resolver) return nullptr;
        Ref<Object> found = resolver(asset->get<std::string>(), target);
        Check(!found || target.IsInstance(found.Raw()), ref.place, "the asset is no " + target.Name());
        return found.Raw();
    }
    const Json& path = value["ref"];
    Check(path.is_string(), ref.place + ".ref", "an object path is expected");
    const std::string text = path.get<std::string>();
    // Splits at the first slash: "Root/Child/Leaf" gives the root name "Root" and the rest
    // "Child/Leaf" for Transform::Find. Without a slash the whole text is the root's name.
    const std::size_t slash = text.find('/');
    const std::string first = text.substr(0, slash);
    Sceno* found = nullptr;
    // Roots may share a name, so a root that matches but lacks the rest of the path does not end
    // the search. The first one with the whole path wins. In BuildParsedObjects there are no
    // roots, so every "ref" path fails there.
    for (Sceno* root : roots) {
        if (root->Name() != first) continue;
        Transform* at =
            slash == std::string::npos ? &root->transform() : root->transform().Find(text.substr(slash + 1));
        if (at) {
            found = at->Owner();
            break;
        }
    }
    Check(found != nullptr, ref.place, "no object " + text + " in this file");
    Object* result = found;
    if (const auto component = value.find("component"); component != value.end()) {
        Check(component->is_string(), ref.place + ".component", "a type name is expected");
        result = found->GetComponent(component->get<std::string>());
        Check(result != nullptr, ref.place, text + " has no " + component->get<std::string>());
    } else if (!target.IsInstance(found)) {
        // No component was named and the field does not take the Sceno itself, so the field's own
        // type picks the component.
        result = found->GetComponent(target);
        if (!result && target.IsA(Types::Of<Transform>())) result = &found->transform();
    }
    // Catches a named component of the wrong type, and also the transform fallback above: a
    // RectTransform field that points at an object with a plain transform ends here.
    Check(result && target.IsInstance(result), ref.place, text + " is no " + target.Name());
    return result;
}

// Run once the whole tree of this builder exists, as a path may lead to an object that comes later
// in the file.
void Builder::ResolveReferences() {
    for (const PendingRef& ref : refs) {
        ref.type->assignRef(ref.address, Resolve(ref));
    }
    refs.clear();
}

/// Builds inside a staging bracket, so that no Awake runs before the whole tree is set; on failure the
/// objects made so far go.
template <class Build>
auto Staged(Builder& builder, Build build) {
    Lifecycle::BeginStaging();
    try {
        auto result = build();
        // Inside the bracket, so that the references are already filled when Awake runs.
        builder.ResolveReferences();
        Lifecycle::EndStaging();
        return result;
    } catch (...) {
        // Destroyed while staging is still open, so that closing it does not wake half-built
        // objects.
        for (Sceno* root : builder.roots) DestroyImmediate(root);
        Lifecycle::EndStaging();
        throw;
    }
}

}  // namespace

// Confirms that "objects" is an array, which BuildParsedScene then indexes without testing again.
// The optional "settings" are checked at build time.
std::shared_ptr<const ParsedTree> ParseScene(std::string_view text, std::string_view file) {
    auto tree = Parse(text, file);
    if (!tree->document.is_object() || !tree->document.contains("objects") ||
        !tree->document["objects"].is_array())
        throw SceneFormatError(std::string(file) + ": a scene is { \"objects\": [...] }");
    return tree;
}

std::shared_ptr<const ParsedTree> ParseTemplate(std::string_view text, std::string_view file) {
    auto tree = Parse(text, file);
    if (!tree->document.is_object()) throw SceneFormatError(std::string(file) + ": a template is one object");
    return tree;
}

// Builds the objects and then the settings in a single staging bracket, so references in the
// settings can name scene objects. With a null `settings` they are still built and checked, but
// not handed over.
std::vector<Sceno*> BuildParsedScene(const ParsedTree& tree, std::vector<Ref<Object>>* settings) {
    Builder builder(tree.file);
    const auto found = tree.document.find("settings");
    if (found != tree.document.end() && !found->is_array())
        Fail(tree.file, "settings", "an array of described objects is expected");
    std::vector<Sceno*> roots;
    try {
        roots = Staged(builder, [&] {
            const Json& objects = tree.document["objects"];
            for (std::size_t i = 0; i < objects.size(); ++i)
                builder.BuildObject(objects[i], "objects[" + std::to_string(i) + "]", nullptr);
            // After the objects on purpose: the first BuildDescribed switches the builder to
            // accepting inline objects in reference fields.
            if (found != tree.document.end())
                for (std::size_t i = 0; i < found->size(); ++i) {
                    const std::string place = "settings[" + std::to_string(i) + "]";
                    const Object* made = builder.BuildDescribed((*found)[i], place);
                    // The object already exists at this point; failing leads to the handler below,
                    // which destroys it.
                    if (!dynamic_cast<const SceneSettings*>(made))
                        Fail(tree.file, place + ".type", "not a type of scene settings");
                }
            return builder.roots;
        });
    } catch (...) {
        // Staged has by now removed the scene objects; described objects are not among the roots
        // and have to go separately.
        for (const Ref<Object>& made : builder.described) DestroyImmediate(made);
        throw;
    }
    // Only the top objects are settings; what they hold inline lives on through their references.
    if (settings)
        for (const Ref<Object>& made : builder.described)
            if (dynamic_cast<SceneSettings*>(made.Raw())) settings->push_back(made);
    return roots;
}

// Needs no staging bracket, since BuildDescribed refuses Scenos and components. It has to clean up
// after itself for the same reason.
std::vector<Ref<Object>> BuildParsedObjects(const ParsedTree& tree) {
    Builder builder(tree.file);
    try {
        builder.BuildDescribed(tree.document, "object");
        builder.ResolveReferences();
    } catch (...) {
        for (const Ref<Object>& made : builder.described) DestroyImmediate(made);
        throw;
    }
    // A member is not moved implicitly on return; without std::move the whole list of Refs would
    // be copied.
    return std::move(builder.described);
}

Sceno* BuildParsedTemplate(const ParsedTree& tree, Sceno* parent) {
    Builder builder(tree.file);
    Sceno* made = nullptr;
    return Staged(builder, [&] {
        // With `top` set the root is listed even under a parent, so paths start at the template's
        // root and a failure removes the new tree while leaving `parent` in place.
        made = builder.BuildObject(tree.document, "template", parent, 0, true);
        return made;
    });
}

}  // namespace kiln
