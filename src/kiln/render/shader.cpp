/*
 * Reads shader files, compiles their passes and draws with materials. Shader::Parse turns text
 * into passes and property defaults without compiling anything; ProgramFor compiles a pass when a
 * keyword combination is first asked for and caches the program. Property names become
 * process-wide integer ids, by which property blocks, materials, globals and shader defaults are
 * all searched. DrawWithMaterial walks the passes: ApplyPass sets state and uniforms, then the
 * mesh, the renderer or a full-screen quad issues the indices. The ids, globals, shader list and
 * detail limit live in RenderState.
 */
#include "kiln/render/shader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include <GLES3/gl3.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/render/gl_program.h"
#include "kiln/render/graphics.h"
#include "kiln/render/light.h"
#include "kiln/render/render_state.h"
#include "kiln/render/renderer.h"
#include "kiln/render/texture.h"

namespace kiln {

// ---- property ids and sheets ----

int ShaderProperty::ToID(std::string_view name) {
    // An id is the name's index in propertyNames, given on first use and kept afterwards, so one
    // name means the same id in shaders, materials and blocks. On an empty table "_A" gets 0 and
    // "_B" gets 1. Merely asking registers the name, even from a getter.
    RenderState& state = RenderState::Get();
    if (auto found = state.propertyIds.find(name); found != state.propertyIds.end()) return found->second;
    const std::string key(name);
    const int id = static_cast<int>(state.propertyNames.size());
    state.propertyNames.push_back(key);
    state.propertyIds.emplace(key, id);
    return id;
}

const std::string& ShaderProperty::Name(int id) {
    // Throws std::out_of_range for an id that ToID has not given out; Known() tests for that
    // first.
    return RenderState::Get().propertyNames.at(static_cast<std::size_t>(id));
}

bool ShaderProperty::Known(int id) {
    return id >= 0 && static_cast<std::size_t>(id) < RenderState::Get().propertyNames.size();
}

const PropertyValue* PropertySheet::Find(int id) const {
    // The entries are sorted by id, so a binary search finds the first one not below it, which is
    // either the match or the place where it would go. The result points into the sheet: do not
    // hold it across a Set, which may overwrite or move the entry.
    auto at = std::lower_bound(values.begin(), values.end(), id,
                               [](const auto& entry, int key) { return entry.first < key; });
    return at != values.end() && at->first == id ? &at->second : nullptr;
}

void PropertySheet::Set(int id, PropertyValue value) {
    // Inserting at the lower bound keeps the order that Find relies on. With ids 2 and 7 stored, 5
    // goes between them, while a second 7 replaces the first, whatever type it held.
    auto at = std::lower_bound(values.begin(), values.end(), id,
                               [](const auto& entry, int key) { return entry.first < key; });
    if (at != values.end() && at->first == id)
        at->second = std::move(value);
    else
        values.insert(at, {id, std::move(value)});
}

namespace {

Color AsColor(const PropertyValue* value) {
    // A single number fills all four channels, alpha included, so 0.5 gives (0.5, 0.5, 0.5, 0.5).
    // A missing value, a texture, a matrix or an array gives the clear colour.
    if (!value) return Color::Clear();
    if (const auto* c = std::get_if<Color>(value)) return *c;
    if (const auto* v = std::get_if<Vector4>(value)) return {v->x, v->y, v->z, v->w};
    if (const auto* f = std::get_if<float>(value)) return {*f, *f, *f, *f};
    return Color::Clear();
}

Vector4 AsVector(const PropertyValue* value) {
    // Colours and vectors stand in for each other channel by channel, so a property set as one can
    // be read as the other; types that do not convert give zeros.
    if (!value) return Vector4(0);
    if (const auto* v = std::get_if<Vector4>(value)) return *v;
    if (const auto* c = std::get_if<Color>(value)) return {c->r, c->g, c->b, c->a};
    if (const auto* f = std::get_if<float>(value)) return Vector4(*f);
    return Vector4(0);
}

float AsFloat(const PropertyValue* value) {
    // Takes the first component of a vector or colour, so a vector (3, 4, 5, 6) reads as 3.
    if (!value) return 0;
    if (const auto* f = std::get_if<float>(value)) return *f;
    if (const auto* v = std::get_if<Vector4>(value)) return v->x;
    if (const auto* c = std::get_if<Color>(value)) return c->r;
    return 0;
}

}  // namespace

// Uniforms whose values come from the draw context, the clock or the scene settings. None marks a
// uniform that is looked up as a property instead.
enum class Builtin {
    None,
    ObjectToWorld,
    WorldToObject,
    MatrixV,
    MatrixP,
    MatrixVP,
    Time,
    LightDirection,
    LightColor,
    Ambient,
    Lightmap,
    LightmapST
};

// One linked program for a pass and a keyword mask, with the uniforms worked out at link time so
// that a draw needs no lookups by name.
struct Shader::Program {
    int pass;
    std::uint32_t mask;
    GLuint id = 0;
    struct Uniform {
        GLint location;
        GLenum type;
        GLint size;        ///< The length of an array; 1 otherwise.
        int property;      ///< Property id, or -1 for a built-in.
        bool scaleOffset;  ///< "_X_ST" of texture property `property`.
        Builtin builtin;
    };
    std::vector<Uniform> uniforms;
};

// ---- parsing ----

namespace {

// The returned views point into the line, so they last only as long as the shader text does.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        if (at >= line.size()) break;
        std::size_t end = at;
        // A quoted word may hold spaces and loses its quotes: shader "My Lit" gives two words,
        // shader and My Lit. Without a closing quote the word runs to the end of the line.
        if (line[at] == '"') {
            end = line.find('"', at + 1);
            if (end == std::string_view::npos) end = line.size();
            words.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Turns single words into values and reports bad ones with the file and line. Parse advances the
// line count before it reads a line, so the messages count from 1.
struct Parser {
    std::string_view file;
    int line = 0;

    [[noreturn]] void Fail(const std::string& what) const {
        throw ShaderError(std::string(file) + ":" + std::to_string(line) + ": " + what);
    }

    float Number(std::string_view word) const {
        float value = 0;
        // The whole word has to be used up, so "1.5x" fails rather than reading as 1.5.
        // std::from_chars ignores the locale and takes a leading minus but no leading plus.
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size())
            Fail("\"" + std::string(word) + "\" is not a number");
        return value;
    }

    int Queue(std::string_view word) const {
        static const std::pair<std::string_view, int> names[] = {{"Background", queue::Background},
                                                                 {"Geometry", queue::Geometry},
                                                                 {"AlphaTest", queue::AlphaTest},
                                                                 {"Transparent", queue::Transparent},
                                                                 {"Overlay", queue::Overlay}};
        // Accepts a name, a name with an offset, or a bare number. "Geometry+10" is
        // queue::Geometry plus 10 and "Transparent-5" is queue::Transparent minus 5.
        for (const auto& [name, value] : names) {
            if (word.substr(0, name.size()) != name) continue;
            std::string_view rest = word.substr(name.size());
            if (rest.empty()) return value;
            // The plus is dropped because Number refuses it; a minus stays and makes the offset
            // negative.
            if (rest[0] == '+') rest.remove_prefix(1);
            // A fractional offset is cut towards zero, so +2.7 adds 2.
            return value + static_cast<int>(Number(rest));
        }
        return static_cast<int>(Number(word));
    }

    BlendFactor Factor(std::string_view word) const {
        static const std::pair<std::string_view, BlendFactor> names[] = {
            {"Zero", BlendFactor::Zero},         {"One", BlendFactor::One},
            {"SrcColor", BlendFactor::SrcColor}, {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
            {"SrcAlpha", BlendFactor::SrcAlpha}, {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
            {"DstColor", BlendFactor::DstColor}, {"OneMinusDstColor", BlendFactor::OneMinusDstColor},
            {"DstAlpha", BlendFactor::DstAlpha}, {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha}};
        for (const auto& [name, value] : names)
            if (word == name) return value;
        Fail("no blend factor " + std::string(word));
    }

    bool OnOff(std::string_view word) const {
        if (word == "on") return true;
        if (word == "off") return false;
        Fail("\"" + std::string(word) + "\" is neither on nor off");
    }

    /// A comparison by name: the depth test's names, or "never" and "disabled" for the stencil test.
    CompareFunction Compare(std::string_view word, bool stencil) const {
        static const std::pair<std::string_view, CompareFunction> names[] = {
            {"less", CompareFunction::Less},        {"lequal", CompareFunction::LessEqual},
            {"equal", CompareFunction::Equal},      {"gequal", CompareFunction::GreaterEqual},
            {"greater", CompareFunction::Greater},  {"notequal", CompareFunction::NotEqual},
            {"always", CompareFunction::Always},    {"never", CompareFunction::Never},
            {"disabled", CompareFunction::Disabled}};
        // Only "disabled" depends on `stencil`; the depth test takes all the other names.
        for (const auto& [name, value] : names)
            if (word == name && (stencil || value != CompareFunction::Disabled)) return value;
        Fail(std::string(stencil ? "no stencil test " : "no depth test ") + std::string(word));
    }

    /// A pass setting: a property's name (starting with '_'), else what `literal` makes of the word.
    template <class Literal>
    Shader::StateValue Setting(std::string_view word, Literal&& literal) const {
        // A property is stored as its id and read at draw time, so materials can change the
        // setting without another program. A literal is stored with property -1, which
        // Sources::Setting takes as the sign to use the value itself.
        if (word.starts_with('_')) return {0, ShaderProperty::ToID(word)};
        return {literal(word), -1};
    }

    int Byte(std::string_view word) const {
        const float value = Number(word);
        if (value < 0 || value > 255 || value != static_cast<float>(static_cast<int>(value)))
            Fail("\"" + std::string(word) + "\" is not a whole number from 0 to 255");
        return static_cast<int>(value);
    }

    int Operation(std::string_view word) const {
        // Returned as an int because a stencil setting may also come from a property, which holds
        // a plain number.
        static const std::pair<std::string_view, StencilOp> names[] = {
            {"keep", StencilOp::Keep},
            {"zero", StencilOp::Zero},
            {"replace", StencilOp::Replace},
            {"incrsat", StencilOp::IncrementSaturate},
            {"decrsat", StencilOp::DecrementSaturate},
            {"invert", StencilOp::Invert},
            {"incrwrap", StencilOp::IncrementWrap},
            {"decrwrap", StencilOp::DecrementWrap}};
        for (const auto& [name, value] : names)
            if (word == name) return static_cast<int>(value);
        Fail("no stencil operation " + std::string(word));
    }

    int Channels(std::string_view word) const {
        // "0" turns off all colour writing. Otherwise each letter adds its bit, so order and
        // repeats do not matter: "rgb" and "bgrr" give the same mask.
        if (word == "0") return 0;
        int mask = 0;
        for (const char c : word) {
            const int bit = c == 'r'   ? ColorWriteMask::Red
                            : c == 'g' ? ColorWriteMask::Green
                            : c == 'b' ? ColorWriteMask::Blue
                            : c == 'a' ? ColorWriteMask::Alpha
                                       : 0;
            if (!bit) Fail("a colour mask is made of r, g, b and a, or 0, not " + std::string(word));
            mask |= bit;
        }
        return mask;
    }
};

}  // namespace

Ref<Shader> Shader::Parse(std::string_view text, std::string_view file) {
    // Works line by line in one of three sections. Header lines are read as settings, while stage
    // lines are copied untouched into the current pass. Any error throws ShaderError, and the
    // half-built shader goes with its Ref.
    Ref<Shader> shader = New<Shader>();
    Shader& s = *shader;
    s.fileName = std::string(file);
    Parser parser{file};
    enum class Section { Header, Vertex, Fragment } section = Section::Header;
    Pass* pass = nullptr;
    std::size_t at = 0;
    // The test includes the end so that a last line without a newline is read, and empty text
    // counts as one empty line. For "a\nb", of size 3, `at` goes 0, 2, 4 and then stops.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        ++parser.line;
        at = end + 1;
        const std::vector<std::string_view> words = Words(line);
        const std::string_view first = words.empty() ? std::string_view() : words[0];
        // Pass and stage lines are looked for before the section is considered, because they are
        // what ends a stage's source. A stage line of one or two words starting with the word pass
        // would therefore begin a new pass.
        if (first == "pass" && words.size() <= 2) {
            s.passes.emplace_back();
            // Taken anew for each pass, since adding one can move those before it in memory.
            pass = &s.passes.back();
            if (words.size() == 2) pass->name = std::string(words[1]);
            section = Section::Header;
            continue;
        }
        if (first == "#pragma" && words.size() == 2 && (words[1] == "vertex" || words[1] == "fragment")) {
            if (!pass) parser.Fail("a stage comes before the first pass");
            section = words[1] == "vertex" ? Section::Vertex : Section::Fragment;
            (section == Section::Vertex ? pass->vertexLine : pass->fragmentLine) = parser.line + 1;
            continue;
        }
        // Source lines are kept even when blank or comments, so that compiler messages still point
        // at the right line of the file.
        if (section == Section::Vertex) {
            pass->vertex.append(line).push_back('\n');
            continue;
        }
        if (section == Section::Fragment) {
            pass->fragment.append(line).push_back('\n');
            continue;
        }
        // From here on the line belongs to a header, where blank lines and comments mean nothing.
        if (words.empty() || first.substr(0, 2) == "//") continue;
        // The count includes the setting's own name, so need(2) asks for one value. Surplus words
        // are ignored by the settings that do not look at them.
        const auto need = [&](std::size_t count) {
            if (words.size() < count) parser.Fail("\"" + std::string(first) + "\" needs more values");
        };
        if (first == "shader") {
            need(2);
            s.shaderName = std::string(words[1]);
        } else if (first == "queue") {
            need(2);
            s.queueValue = parser.Queue(words[1]);
        } else if (first == "tag") {
            need(3);
            s.tags.emplace_back(std::string(words[1]), std::string(words[2]));
        } else if (first == "keywords") {
            for (std::size_t i = 1; i < words.size(); ++i) s.keywords.emplace_back(words[i]);
            // A keyword is a bit of a 32-bit mask, the one with index i being 1u << i, so a 33rd
            // would have no bit. The count runs over all the keyword lines together.
            if (s.keywords.size() > 32) parser.Fail("a shader declares at most 32 keywords");
        } else if (first == "property") {
            need(3);
            // Starts as a float of 0, so the float case below only has to fill in its number.
            Property property{ShaderProperty::ToID(words[1]), std::string(words[1]), PropertyType::Float,
                              0.0f};
            const std::string_view type = words[2];
            // Missing trailing numbers take the fallback: "property _Tint color 1 0 0" leaves out
            // alpha and gets 1, while a vector's missing parts are 0.
            const auto number = [&](std::size_t i, float fallback) {
                return i < words.size() ? parser.Number(words[i]) : fallback;
            };
            if (type == "color") {
                property.type = PropertyType::Color;
                property.defaultValue = Color{number(3, 1), number(4, 1), number(5, 1), number(6, 1)};
            } else if (type == "float") {
                property.defaultValue = number(3, 0);
            } else if (type == "vector") {
                property.type = PropertyType::Vector;
                property.defaultValue = Vector4(number(3, 0), number(4, 0), number(5, 0), number(6, 0));
            } else if (type == "texture") {
                property.type = PropertyType::Texture;
                // Any other word, or none, gives the white texture.
                const bool black = words.size() > 3 && words[3] == "black";
                property.defaultValue = TextureSlot{black ? &Texture2D::Black() : &Texture2D::White()};
            } else if (type == "matrix") {
                property.type = PropertyType::Matrix;
                property.defaultValue = Matrix4x4(1);
            } else {
                parser.Fail("no property type " + std::string(type));
            }
            s.properties.push_back(std::move(property));
        } else if (!pass) {
            // The settings tested above concern the whole shader and may come before or after a
            // pass line. Those below change the current pass and so need one.
            parser.Fail("\"" + std::string(first) + "\" is not a header line");
        } else if (first == "blend") {
            need(2);
            // Off stands alone; blending otherwise needs both a source and a destination factor.
            if (words[1] == "off") {
                pass->blend = false;
            } else {
                need(3);
                pass->blend = true;
                pass->source = parser.Factor(words[1]);
                pass->destination = parser.Factor(words[2]);
            }
        } else if (first == "cull") {
            need(2);
            if (words[1] == "back")
                pass->cull = CullMode::Back;
            else if (words[1] == "front")
                pass->cull = CullMode::Front;
            else if (words[1] == "off")
                pass->cull = CullMode::Off;
            else
                parser.Fail("cull is back, front or off");
        } else if (first == "lod") {
            need(2);
            const float lod = parser.Number(words[1]);
            // Written as a negated range so that NaN fails as well, and the upper bound keeps the
            // conversion to int within range. 200 passes; 150.5 does not equal its whole part 150
            // and fails.
            if (!(lod >= 0 && lod <= 1e9f) || lod != static_cast<float>(static_cast<int>(lod)))
                parser.Fail("lod is a whole number, 0 or more");
            pass->lod = static_cast<int>(lod);
        } else if (first == "zwrite") {
            need(2);
            pass->zwrite = parser.OnOff(words[1]);
        } else if (first == "ztest") {
            need(2);
            pass->ztest = parser.Compare(words[1], false);
        } else if (first == "stencil") {
            need(3);
            // The setting's name plus complete pairs make an odd number of words: "stencil ref 1
            // comp always" has five. An even number means that a name lacks its value.
            if (words.size() % 2 == 0) parser.Fail("stencil settings come in pairs of a name and a value");
            Stencil& stencil = pass->stencil;
            stencil.declared = true;
            const auto byte = [&](std::string_view word) { return parser.Byte(word); };
            const auto operation = [&](std::string_view word) { return parser.Operation(word); };
            // Settings that are not named keep what they had, so several stencil lines in a pass
            // add up.
            for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
                const std::string_view key = words[i], value = words[i + 1];
                if (key == "ref")
                    stencil.ref = parser.Setting(value, byte);
                else if (key == "readmask")
                    stencil.readMask = parser.Setting(value, byte);
                else if (key == "writemask")
                    stencil.writeMask = parser.Setting(value, byte);
                else if (key == "comp")
                    stencil.comp = parser.Setting(value, [&](std::string_view word) {
                        return static_cast<int>(parser.Compare(word, true));
                    });
                else if (key == "pass")
                    stencil.pass = parser.Setting(value, operation);
                else if (key == "fail")
                    stencil.fail = parser.Setting(value, operation);
                else if (key == "zfail")
                    stencil.zfail = parser.Setting(value, operation);
                else
                    parser.Fail("no stencil setting " + std::string(key));
            }
        } else if (first == "colormask") {
            need(2);
            pass->colorMask =
                parser.Setting(words[1], [&](std::string_view word) { return parser.Channels(word); });
        } else {
            parser.Fail("\"" + std::string(first) + "\" is not a header line");
        }
    }
    // These checks wait for the end because the lines may come in many orders and a stage is
    // complete only when the next one, or the end of the text, is reached.
    if (s.shaderName.empty()) throw ShaderError(std::string(file) + ": the shader has no name line");
    if (s.passes.empty()) throw ShaderError(std::string(file) + ": the shader has no pass");
    for (const Pass& p : s.passes)
        if (p.vertex.empty() || p.fragment.empty())
            throw ShaderError(std::string(file) + ": a pass lacks its vertex or fragment stage");
    s.SetName(s.shaderName);
    // The list holds a plain pointer that the destructor takes off again. Joining last keeps a
    // shader that failed to parse from being found.
    RenderState::Get().shaders.push_back(&s);
    return shader;
}

Shader::Shader() = default;

Shader::~Shader() {
    // Programs have to be deleted while the context they belong to may still exist. The state is
    // only peeked at, because at shutdown it can be gone before the last shader.
    LoseDevice();
    if (RenderState* state = RenderState::Peek()) EraseValue(state->shaders, this);
}

const Shader::Property* Shader::FindProperty(int id) const {
    for (const Property& property : properties)
        if (property.id == id) return &property;
    return nullptr;
}

std::uint32_t Shader::KeywordBit(std::string_view keyword) const {
    // The bit follows the order of declaration: with keywords A, B and C, C gives 4. An undeclared
    // keyword gives 0, which leaves a mask unchanged when combined with it.
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (keywords[i] == keyword) return 1u << i;
    return 0;
}

const std::string* Shader::Tag(std::string_view name) const {
    for (const auto& [tag, value] : tags)
        if (tag == name) return &value;
    return nullptr;
}

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts are needed because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

int Shader::FindPass(std::string_view name) const {
    // Unnamed passes are never matched, not even by an empty name; of several with the same name
    // the first wins.
    for (std::size_t i = 0; i < passes.size(); ++i)
        if (!passes[i].name.empty() && SameIgnoringCase(passes[i].name, name)) return static_cast<int>(i);
    return -1;
}

Shader* Shader::Find(std::string_view name) {
    // Live shaders are searched first. Only when none has the name are package files read, one by
    // one until a match turns up, since the name stands inside the file and not in its path.
    RenderState& state = RenderState::Get();
    for (Shader* shader : state.shaders)
        if (shader->shaderName == name) return shader;
    // Not loaded yet: read the package's shaders that have not been read.
    const io::Package* package = nullptr;
    try {
        package = &io::CurrentPackage();
    } catch (const std::logic_error&) {
        return nullptr;  // No package: only the shaders made so far.
    }
    for (const std::string& entry : package->List("shaders")) {
        if (!entry.ends_with(".shader")) continue;
        const std::string path = "shaders/" + entry;
        // Files loaded or failed before are skipped, so a repeated search for a name that does not
        // exist does not parse them again.
        if (state.assets.contains(path) || state.failedShaders.contains(path)) continue;
        try {
            std::optional<std::string> text = package->Read(path);
            // A file without text is not marked as failed, so the next search tries it again.
            if (!text) continue;
            Ref<Shader> shader = Parse(*text, path);
            // The asset table keeps a reference, which is why returning a plain pointer below is
            // enough. Shaders parsed on the way to the wanted one stay loaded too, and later
            // searches find them in the first loop.
            state.assets[path] = shader;
            if (shader->shaderName == name) return shader.Get();
        } catch (const std::exception& error) {
            // Remembering the path makes a broken file log its error once instead of at every
            // search, and the loop goes on to the other files.
            state.failedShaders.insert(path);
            debug::Error(error.what());
        }
    }
    return nullptr;
}

// ---- globals ----

void Shader::SetGlobalColor(std::string_view name, const Color& value) {
    // A global counts in a draw only where the block, the renderer and the material have no value
    // for the property; it still wins over the shader's default.
    RenderState::Get().globals.Set(ShaderProperty::ToID(name), value);
}
void Shader::SetGlobalFloat(std::string_view name, float value) {
    RenderState::Get().globals.Set(ShaderProperty::ToID(name), value);
}
void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
    RenderState::Get().globals.Set(ShaderProperty::ToID(name), value);
}
void Shader::SetGlobalTexture(std::string_view name, Texture* value) {
    // The slot starts with its default scale and offset, and its Ref holds the texture while it is
    // set.
    RenderState::Get().globals.Set(ShaderProperty::ToID(name), TextureSlot{Ref<Texture>(value)});
}
Color Shader::GetGlobalColor(std::string_view name) {
    return AsColor(Globals().Find(ShaderProperty::ToID(name)));
}
float Shader::GetGlobalFloat(std::string_view name) {
    return AsFloat(Globals().Find(ShaderProperty::ToID(name)));
}
Vector4 Shader::GetGlobalVector(std::string_view name) {
    return AsVector(Globals().Find(ShaderProperty::ToID(name)));
}
const PropertySheet& Shader::Globals() {
    return RenderState::Get().globals;
}

void Shader::SetGlobalMaximumLOD(int lod) {
    // All negative limits become -1, the one value that stands for no limit.
    RenderState::Get().maximumLOD = lod < 0 ? -1 : lod;
}

int Shader::globalMaximumLOD() {
    return RenderState::Get().maximumLOD;
}

bool Shader::PassWithinLOD(int pass) const {
    // A pass is drawn when its lod is at most the limit: with a limit of 200, lod 200 is drawn and
    // lod 300 is not. A pass number outside the shader counts as within the limit, leaving the
    // range check to the caller.
    const int maximum = RenderState::Get().maximumLOD;
    return maximum < 0 || pass < 0 || pass >= passCount() ||
           passes[static_cast<std::size_t>(pass)].lod <= maximum;
}

// ---- compiling ----

namespace {

// Put before both stages. The text starts right after the opening bracket because GLSL ES wants
// #version on the very first line. Names declared here must match the table in BuiltinNamed, or
// the uniform would be taken for a property.
const char* const commonHeader = R"(#version 300 es
precision highp float;
precision highp int;
precision mediump sampler2D;
uniform mat4 kiln_ObjectToWorld;
uniform mat4 kiln_WorldToObject;
uniform mat4 kiln_MatrixV;
uniform mat4 kiln_MatrixP;
uniform mat4 kiln_MatrixVP;
uniform vec4 kiln_Time;
uniform vec4 kiln_LightDirection;
uniform vec4 kiln_LightColor;
uniform vec4 kiln_Ambient;
uniform sampler2D kiln_Lightmap;
uniform vec4 kiln_LightmapST;
)";

// Added to the vertex stage only. The locations are fixed here so that one vertex layout fits
// every program.
const char* const vertexInputs = R"(layout(location = 0) in vec3 kiln_Position;
layout(location = 1) in vec3 kiln_Normal;
layout(location = 2) in vec2 kiln_UV;
layout(location = 3) in vec2 kiln_UV2;
layout(location = 4) in vec4 kiln_Color;
)";

Builtin BuiltinNamed(std::string_view name) {
    static const std::pair<std::string_view, Builtin> names[] = {
        {"kiln_ObjectToWorld", Builtin::ObjectToWorld},
        {"kiln_WorldToObject", Builtin::WorldToObject},
        {"kiln_MatrixV", Builtin::MatrixV},
        {"kiln_MatrixP", Builtin::MatrixP},
        {"kiln_MatrixVP", Builtin::MatrixVP},
        {"kiln_Time", Builtin::Time},
        {"kiln_LightDirection", Builtin::LightDirection},
        {"kiln_LightColor", Builtin::LightColor},
        {"kiln_Ambient", Builtin::Ambient},
        {"kiln_Lightmap", Builtin::Lightmap},
        {"kiln_LightmapST", Builtin::LightmapST}};
    for (const auto& [known, value] : names)
        if (name == known) return value;
    return Builtin::None;
}

}  // namespace

Shader::Program* Shader::ProgramFor(int pass, std::uint32_t keywordMask) {
    // One failed pass marks the whole shader as failed, and from then on even programs that were
    // built earlier are no longer handed out. This keeps a broken shader from being compiled, and
    // its error logged, at every draw.
    if (failed || !Graphics::Available()) return nullptr;
    // Programs are told apart by pass and mask together: two passes drawn with masks 0 and 1 make
    // four programs.
    for (const auto& program : programs)
        if (program->pass == pass && program->mask == keywordMask) return program.get();
    // The caller has to pass a number within the shader's passes; it is not checked here.
    const Pass& source = passes[static_cast<std::size_t>(pass)];
    std::string defines;
    // Turns the mask back into names. With keywords A, B and C, mask 5 defines A and C as 1, and
    // the stages choose their code with #ifdef.
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (keywordMask & (1u << i)) defines += "#define " + keywords[i] + " 1\n";
    const auto compile = [&](GLenum stage, const std::string& body, int line) -> GLuint {
        // The order matters: the version line from the header first, then the defines, and the
        // stage's own text last so that it can use everything before it.
        std::string text = commonHeader + defines;
        if (stage == GL_VERTEX_SHADER) text += vertexInputs;
        text += "#line " + std::to_string(line) + "\n" + body;
        std::string log;
        const GLuint object = gl::CompileStage(stage, text.c_str(), log);
        if (!object)
            throw ShaderError(fileName + ": the " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                              " stage of pass " + std::to_string(pass + 1) + " does not compile: " + log);
        return object;
    };
    auto program = std::make_unique<Program>();
    program->pass = pass;
    program->mask = keywordMask;
    try {
        const GLuint vertex = compile(GL_VERTEX_SHADER, source.vertex, source.vertexLine);
        GLuint fragment = 0;
        try {
            fragment = compile(GL_FRAGMENT_SHADER, source.fragment, source.fragmentLine);
        } catch (...) {
            // The vertex stage is compiled already and has no owner yet, so it would leak if the
            // fragment stage failed.
            glDeleteShader(vertex);
            throw;
        }
        std::string log;
        program->id = gl::LinkProgram({vertex, fragment}, log);
        if (!program->id)
            throw ShaderError(fileName + ": pass " + std::to_string(pass + 1) + " does not link: " + log);
    } catch (const ShaderError& error) {
        // The error ends here: callers get null and skip the draw, so a bad shader does not stop
        // the frame.
        failed = true;
        debug::Error(error.what(), this);
        return nullptr;
    }
    GLint count = 0;
    // Lists only the uniforms the linker kept. Those declared in the header but not used by the
    // stages mostly drop out here and cost nothing when drawing.
    glGetProgramiv(program->id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program->id, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string_view uniformName(name, static_cast<std::size_t>(length));
        // OpenGL reports an array under the name of its first element, so _Weights[0] has to
        // become _Weights to match the property name.
        if (uniformName.ends_with("[0]")) uniformName.remove_suffix(3);
        Program::Uniform uniform{
            glGetUniformLocation(program->id, name), type, size, -1, false, BuiltinNamed(uniformName)};
        // Members of uniform blocks are listed as well but have no location, so they cannot be set
        // one by one.
        if (uniform.location < 0) continue;
        if (uniform.builtin == Builtin::None) {
            // _MainTex_ST is no property of its own: it takes the scale and offset from the
            // texture slot of _MainTex. The type is tested too, so a float that happens to end in
            // _ST stays an ordinary property.
            if (uniformName.ends_with("_ST") && type == GL_FLOAT_VEC4) {
                uniform.property = ShaderProperty::ToID(uniformName.substr(0, uniformName.size() - 3));
                uniform.scaleOffset = true;
            } else {
                uniform.property = ShaderProperty::ToID(uniformName);
            }
        }
        program->uniforms.push_back(uniform);
    }
    // Programs are held by pointer, so one handed out stays where it is when the list grows, until
    // LoseDevice clears it.
    programs.push_back(std::move(program));
    return programs.back().get();
}

bool Shader::IsSupported() {
    // Without a device nothing can be compiled, so the answer is only whether a failure is known.
    // With one, the passes are compiled without keywords, which can make the first call slow.
    if (!Graphics::Available()) return !failed;
    for (int pass = 0; pass < passCount(); ++pass)
        if (!ProgramFor(pass, 0)) return false;
    return true;
}

void Shader::LoseDevice() {
    // Without a device the programs went with their context, and there is nothing to delete.
    // Either way the list is emptied, and ProgramFor builds them again when they are next needed.
    if (Graphics::Available())
        for (const auto& program : programs) glDeleteProgram(program->id);
    programs.clear();
}

// ---- drawing with a material ----

namespace {

GLenum GlFactor(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

GLenum GlCompare(CompareFunction function) {
    switch (function) {
        // As a depth test, "disabled" would mean that everything passes; the stencil test is
        // turned off before it gets here.
        case CompareFunction::Disabled:
        case CompareFunction::Always: return GL_ALWAYS;
        case CompareFunction::Never: return GL_NEVER;
        case CompareFunction::Less: return GL_LESS;
        case CompareFunction::LessEqual: return GL_LEQUAL;
        case CompareFunction::Equal: return GL_EQUAL;
        case CompareFunction::GreaterEqual: return GL_GEQUAL;
        case CompareFunction::Greater: return GL_GREATER;
        case CompareFunction::NotEqual: return GL_NOTEQUAL;
    }
    return GL_LEQUAL;
}

GLenum GlStencilOp(int operation) {
    // The number may come from a material property and match no operation, in which case the
    // stencil value is kept.
    switch (static_cast<StencilOp>(operation)) {
        case StencilOp::Keep: return GL_KEEP;
        case StencilOp::Zero: return GL_ZERO;
        case StencilOp::Replace: return GL_REPLACE;
        case StencilOp::IncrementSaturate: return GL_INCR;
        case StencilOp::DecrementSaturate: return GL_DECR;
        case StencilOp::Invert: return GL_INVERT;
        case StencilOp::IncrementWrap: return GL_INCR_WRAP;
        case StencilOp::DecrementWrap: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

void DrawMeshRange(Mesh& mesh, int subMesh, const Mesh::Range* only) {
    // Binding may fail, and then nothing is drawn. The check on the sub-mesh also applies when
    // `only` is given, although the range then decides which indices are drawn.
    if (subMesh >= mesh.subMeshCount() || !mesh.Bind()) return;
    const Mesh::Range range = only ? *only : mesh.SubMeshRange(subMesh);
    if (range.count == 0) return;
    // OpenGL takes the start as a byte offset into the bound index buffer: starting at index 12
    // gives 48.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(range.start) * sizeof(std::uint32_t)));
}

/// Where a draw's property values come from, in the order they win.
struct Sources {
    const MaterialPropertyBlock* block;
    const Renderer* renderer;
    const Material& material;
    const PropertySheet& globals;
    const Shader& shader;

    const PropertyValue* Find(int id) const {
        // The first source that has the id wins, whatever type its value is. A float in the block
        // under a texture's id therefore hides the material's texture, and the sampler gets white.
        const PropertyValue* value = block ? block->Sheet().Find(id) : nullptr;
        if (!value && renderer)
            if (const PropertySheet* own = renderer->OwnProperties()) value = own->Find(id);
        if (!value) value = material.Sheet().Find(id);
        if (!value) value = globals.Find(id);
        if (!value)
            if (const Shader::Property* property = shader.FindProperty(id)) value = &property->defaultValue;
        return value;
    }
    int Setting(const Shader::StateValue& setting) const {
        // A literal from the shader file needs no lookup.
        if (setting.property < 0) return setting.value;
        const float value = AsFloat(Find(setting.property));
        // Converting a float outside the range of int is undefined, so the value is limited first
        // and infinities and NaN become 0. The rest is cut towards zero: 2.9 gives 2.
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f)) : 0;
    }
};

void ApplyState(const Shader::Pass& pass, const Sources& sources) {
    // Blending, culling, depth and the colour mask are decided anew for each pass, so a pass does
    // not inherit them from the draw before.
    if (pass.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GlFactor(pass.source), GlFactor(pass.destination));
    } else {
        glDisable(GL_BLEND);
    }
    // Front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    if (pass.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(pass.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // Stays enabled even for a test that always passes, because OpenGL writes no depth while the
    // test is off, whatever the depth mask says.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(pass.ztest));
    glDepthMask(pass.zwrite ? GL_TRUE : GL_FALSE);

    const Shader::Stencil& stencil = pass.stencil;
    // Properties named by the stencil settings are read here, at draw time, so one shader can
    // serve materials with different stencil tests.
    const int comp = stencil.declared ? sources.Setting(stencil.comp) : 0;
    const int onPass = stencil.declared ? sources.Setting(stencil.pass) : 0;
    const int onFail = stencil.declared ? sources.Setting(stencil.fail) : 0;
    const int onDepthFail = stencil.declared ? sources.Setting(stencil.zfail) : 0;
    // A test that always passes and whose three operations are all 0 is treated as no test.
    const bool inert =
        comp == static_cast<int>(CompareFunction::Always) && onPass == 0 && onFail == 0 && onDepthFail == 0;
    // Also catches a comparison number from a property that lies outside the known functions,
    // which turns the test off.
    if (comp <= static_cast<int>(CompareFunction::Disabled) ||
        comp > static_cast<int>(CompareFunction::Always) || inert) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glEnable(GL_STENCIL_TEST);
        // The stencil values have eight bits, so only the low byte of a property counts: 259
        // becomes 3 and -1 becomes 255.
        glStencilFunc(GlCompare(static_cast<CompareFunction>(comp)), sources.Setting(stencil.ref) & 0xFF,
                      static_cast<GLuint>(sources.Setting(stencil.readMask) & 0xFF));
        // OpenGL takes the operations in the order stencil fail, depth fail, both pass, which is
        // not the order in which they were read above.
        glStencilOp(GlStencilOp(onFail), GlStencilOp(onDepthFail), GlStencilOp(onPass));
        glStencilMask(static_cast<GLuint>(sources.Setting(stencil.writeMask) & 0xFF));
    }
    // A mask of 0 writes no colour at all, while depth and stencil can still be written; this
    // suits passes that only mark an area.
    const int channels = sources.Setting(pass.colorMask);
    glColorMask((channels & ColorWriteMask::Red) != 0, (channels & ColorWriteMask::Green) != 0,
                (channels & ColorWriteMask::Blue) != 0, (channels & ColorWriteMask::Alpha) != 0);
}

void SetMatrix(GLint location, const Matrix4x4& matrix) {
    // Columns lie one after another in memory, as OpenGL expects, so no transposing is asked for.
    glUniformMatrix4fv(location, 1, GL_FALSE, &matrix[0][0]);
}

}  // namespace

namespace {

/// Sets an array uniform from an array value: as many elements as both have. A single value (or none)
/// goes to the first element, as for a plain uniform.
template <class T, class Set>
bool SetArray(const Shader::Program::Uniform& uniform, const PropertyValue* value, Set set) {
    // False means that the value is no array of this type and the caller has to set a single value
    // instead.
    const auto* values = value ? std::get_if<std::vector<T>>(value) : nullptr;
    if (!values) return false;
    // With 3 values for an array of 8, the first 3 elements are set and the other 5 keep what the
    // program held before; with 10 values the last 2 are dropped. An empty array sets nothing but
    // still counts as handled.
    const GLsizei count = static_cast<GLsizei>(std::min<std::size_t>(values->size(), uniform.size));
    if (count > 0) set(uniform.location, count, values->data());
    return true;
}

/// Binds a pass's program and state and sets its uniforms; false when the program cannot be had.
bool ApplyPass(Material& material, int pass, const DrawContext& context, const MaterialPropertyBlock* block,
               Renderer* renderer) {
    // The material must have a shader and the pass must exist; DrawWithMaterial and SetPass see to
    // both before calling.
    Shader* shader = material.shader();
    std::uint32_t keywords = material.KeywordMask();
    // Added for this draw only, without touching the material's keywords. In a shader that does
    // not declare the keyword the bit is 0, and the same program is used with and without a light
    // map.
    if (context.lightmap) keywords |= shader->KeywordBit("LIGHTMAP_ON");
    Shader::Program* program = shader->ProgramFor(pass, keywords);
    if (!program) return false;
    const Sources sources{block, renderer, material, RenderState::Get().globals, *shader};
    ApplyState(shader->Passes()[static_cast<std::size_t>(pass)], sources);
    glUseProgram(program->id);
    // Counts up over all the samplers of the pass, the light map included, so that no two share a
    // texture unit.
    GLint unit = 0;
    // A program keeps its uniform values between draws, so a property without a value is still
    // written, with zeros, identity or white; otherwise the last material's value would show.
    for (const Shader::Program::Uniform& uniform : program->uniforms) {
        // The built-in cases set their uniform and go on to the next one; only None leaves the
        // switch for the property lookup below.
        switch (uniform.builtin) {
            case Builtin::ObjectToWorld: SetMatrix(uniform.location, context.model); continue;
            case Builtin::WorldToObject: SetMatrix(uniform.location, glm::inverse(context.model)); continue;
            case Builtin::MatrixV: SetMatrix(uniform.location, context.view); continue;
            case Builtin::MatrixP: SetMatrix(uniform.location, context.projection); continue;
            case Builtin::MatrixVP: SetMatrix(uniform.location, context.projection * context.view); continue;
            case Builtin::Time: {
                // Ready-made speeds for animation: at 10 seconds the vector is (0.5, 10, 20, 30).
                const float t = Time::time();
                glUniform4f(uniform.location, t / 20, t, 2 * t, 3 * t);
                continue;
            }
            case Builtin::LightDirection:
                glUniform4f(uniform.location, context.lightDirection.x, context.lightDirection.y,
                            context.lightDirection.z, context.lightDirection.w);
                continue;
            case Builtin::LightColor:
                glUniform4f(uniform.location, context.lightColor.r, context.lightColor.g,
                            context.lightColor.b, context.lightColor.a);
                continue;
            case Builtin::Ambient: {
                const Color ambient = RenderSettings::ambientLight();
                glUniform4f(uniform.location, ambient.r, ambient.g, ambient.b, ambient.a);
                continue;
            }
            case Builtin::Lightmap: {
                // The sampler needs some texture even without a light map, and white leaves a
                // colour multiplied by it unchanged.
                Texture* map = context.lightmap ? context.lightmap : &Texture2D::White();
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
                glBindTexture(GL_TEXTURE_2D, map->NativeHandle());
                glUniform1i(uniform.location, unit);
                ++unit;
                continue;
            }
            case Builtin::LightmapST: {
                const Vector4& st = context.lightmapScaleOffset;
                glUniform4f(uniform.location, st.x, st.y, st.z, st.w);
                continue;
            }
            case Builtin::None: break;
        }
        // A draw's block, then the material, then the globals, then the shader's default.
        const PropertyValue* value = sources.Find(uniform.property);
        if (uniform.scaleOffset) {
            // Without a texture slot the scale is 1 and the offset 0, which leaves the texture
            // coordinates as they are.
            const auto* slot = value ? std::get_if<TextureSlot>(value) : nullptr;
            if (slot)
                glUniform4f(uniform.location, slot->scale.x, slot->scale.y, slot->offset.x, slot->offset.y);
            else
                glUniform4f(uniform.location, 1, 1, 0, 0);
            continue;
        }
        switch (uniform.type) {
            case GL_FLOAT:
                if (!SetArray<float>(uniform, value,
                                     [](GLint at, GLsizei n, const float* v) { glUniform1fv(at, n, v); }))
                    glUniform1f(uniform.location, AsFloat(value));
                break;
            // Properties have no integer type, so the float is cut towards zero: 3.7 sets 3.
            case GL_INT: glUniform1i(uniform.location, static_cast<GLint>(AsFloat(value))); break;
            case GL_FLOAT_VEC2: {
                const Vector4 v = AsVector(value);
                glUniform2f(uniform.location, v.x, v.y);
                break;
            }
            case GL_FLOAT_VEC3: {
                const Vector4 v = AsVector(value);
                glUniform3f(uniform.location, v.x, v.y, v.z);
                break;
            }
            case GL_FLOAT_VEC4: {
                // Colour arrays come this way too, since Material::SetColorArray stores them as
                // vectors.
                if (SetArray<Vector4>(uniform, value, [](GLint at, GLsizei n, const Vector4* v) {
                        glUniform4fv(at, n, &(*v)[0]);
                    }))
                    break;
                const Vector4 v = AsVector(value);
                glUniform4f(uniform.location, v.x, v.y, v.z, v.w);
                break;
            }
            case GL_FLOAT_MAT4: {
                if (SetArray<Matrix4x4>(uniform, value, [](GLint at, GLsizei n, const Matrix4x4* m) {
                        glUniformMatrix4fv(at, n, GL_FALSE, &(*m)[0][0]);
                    }))
                    break;
                const auto* m = value ? std::get_if<Matrix4x4>(value) : nullptr;
                SetMatrix(uniform.location, m ? *m : Matrix4x4(1));
                break;
            }
            case GL_SAMPLER_2D: {
                const auto* slot = value ? std::get_if<TextureSlot>(value) : nullptr;
                Texture* texture = slot ? slot->texture.Raw() : nullptr;
                // Covers a property with no value, one of another type, and a slot whose texture
                // is null.
                if (!texture) texture = &Texture2D::White();
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
                glBindTexture(GL_TEXTURE_2D, texture->NativeHandle());
                glUniform1i(uniform.location, unit);
                ++unit;
                break;
            }
            // Uniforms of other types, such as integer vectors, are left untouched.
            default: break;
        }
    }
    // Later code that binds a texture without choosing a unit gets the first one, however many
    // samplers this pass had.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

}  // namespace

void DrawWithMaterial(Material& material, int pass, const DrawContext& context,
                      const MaterialPropertyBlock* block, Renderer* renderer, int subMesh, Mesh* mesh,
                      const Mesh::Range* range) {
    Shader* shader = material.shader();
    if (!shader) return;
    // A negative pass means all of them. Pass 1 of 3 gives the range 1 to 2 and draws once; pass 5
    // of 3 gives 5 to 3 and draws nothing.
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? shader->passCount() : std::min(pass + 1, shader->passCount());
    for (int p = first; p < last; ++p) {
        // Disabled passes and the detail limit count only when all passes are asked for; a pass
        // named by number is drawn regardless.
        if (pass < 0 && (!material.PassEnabled(p) || !shader->PassWithinLOD(p))) continue;
        if (!ApplyPass(material, p, context, block, renderer)) continue;
        // Counts the passes that were set up, even if the mesh then turns out to have nothing to
        // draw.
        ++RenderState::Get().drawCalls;
        if (mesh)
            DrawMeshRange(*mesh, subMesh, range);
        else if (renderer)
            renderer->DrawSubMesh(subMesh);
        else
            DrawFullScreenQuad();
    }
}

// ---- property blocks ----

void MaterialPropertyBlock::SetColor(std::string_view name, const Color& value) {
    sheet.Set(ShaderProperty::ToID(name), value);
}
void MaterialPropertyBlock::SetFloat(std::string_view name, float value) {
    sheet.Set(ShaderProperty::ToID(name), value);
}
void MaterialPropertyBlock::SetTexture(std::string_view name, Texture* value) {
    // A null texture is stored as well and still hides the material's; the sampler then gets
    // white.
    sheet.Set(ShaderProperty::ToID(name), TextureSlot{Ref<Texture>(value)});
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    return AsColor(sheet.Find(ShaderProperty::ToID(name)));
}
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    return AsFloat(sheet.Find(ShaderProperty::ToID(name)));
}

// ---- materials ----

Material::Material(Shader* shader) : shaderRef(shader) {}

Material::Material(const Material& source)
    : Object(),
      globalIlluminationFlags(source.globalIlluminationFlags),
      shaderRef(source.shaderRef),
      sheet(source.sheet),
      enabledKeywords(source.enabledKeywords),
      overrideTags(source.overrideTags),
      disabledPasses(source.disabledPasses),
      queueValue(source.queueValue) {
    // The Object part is constructed fresh rather than copied, so the copy is an object of its own
    // and only the name is carried over. Changing a value on the copy leaves the source as it was,
    // which Renderer::Materials depends on.
    SetName(source.Name());
}

void Material::SetShader(Shader* shader) {
    shaderRef = shader;
}

int Material::renderQueue() const {
    // A negative value means that the material sets no queue of its own and follows its shader, or
    // the geometry queue without one.
    if (queueValue >= 0) return queueValue;
    return shaderRef ? shaderRef->renderQueue() : queue::Geometry;
}

TextureSlot* Material::SlotFor(int id) {
    // Returns the material's own slot, making it on first use. The const_cast is needed only
    // because Find is const; the sheet itself can be changed here.
    if (const PropertyValue* value = sheet.Find(id))
        if (std::holds_alternative<TextureSlot>(*value))
            return const_cast<TextureSlot*>(&std::get<TextureSlot>(*value));
    TextureSlot slot;
    // Starts from the shader's default slot, so setting only the scale of a property that defaults
    // to black keeps black as its texture. A value of another type on the material ends the lookup
    // early, and an empty slot replaces it.
    if (const PropertyValue* fallback = Lookup(id))
        if (const auto* known = std::get_if<TextureSlot>(fallback)) slot = *known;
    sheet.Set(id, slot);
    // Looked up again because the sheet holds its own entry, not the local slot.
    return const_cast<TextureSlot*>(&std::get<TextureSlot>(*sheet.Find(id)));
}

void Material::SetTexture(int id, Texture* value) {
    SlotFor(id)->texture = value;
}
void Material::SetTextureScale(int id, Vector2 scale) {
    SlotFor(id)->scale = scale;
}
void Material::SetTextureOffset(int id, Vector2 offset) {
    SlotFor(id)->offset = offset;
}
void Material::SetColorArray(int id, const std::vector<Color>& values) {
    // Stored as vectors, the form in which ApplyPass hands arrays to vec4 uniforms; GetColorArray
    // turns them back.
    VectorArray vectors;
    vectors.reserve(values.size());
    for (const Color& c : values) vectors.emplace_back(c.r, c.g, c.b, c.a);
    sheet.Set(id, std::move(vectors));
}

const PropertyValue* Material::Lookup(int id) const {
    // Globals are left out: a getter answers for the material itself, so its result can differ
    // from what a draw uses when only a global has the property.
    if (const PropertyValue* value = sheet.Find(id)) return value;
    if (shaderRef)
        if (const Shader::Property* property = shaderRef->FindProperty(id)) return &property->defaultValue;
    return nullptr;
}

Color Material::GetColor(int id) const {
    return AsColor(Lookup(id));
}
float Material::GetFloat(int id) const {
    return AsFloat(Lookup(id));
}
Vector4 Material::GetVector(int id) const {
    return AsVector(Lookup(id));
}
Texture* Material::GetTexture(int id) const {
    const PropertyValue* value = Lookup(id);
    const auto* slot = value ? std::get_if<TextureSlot>(value) : nullptr;
    return slot ? slot->texture.Raw() : nullptr;
}
Matrix4x4 Material::GetMatrix(int id) const {
    const PropertyValue* value = Lookup(id);
    const auto* matrix = value ? std::get_if<Matrix4x4>(value) : nullptr;
    // Identity stands for a missing matrix, the same value that a draw would use.
    return matrix ? *matrix : Matrix4x4(1);
}
Vector2 Material::GetTextureScale(int id) const {
    const PropertyValue* value = Lookup(id);
    const auto* slot = value ? std::get_if<TextureSlot>(value) : nullptr;
    return slot ? slot->scale : Vector2(1);
}
Vector2 Material::GetTextureOffset(int id) const {
    const PropertyValue* value = Lookup(id);
    const auto* slot = value ? std::get_if<TextureSlot>(value) : nullptr;
    return slot ? slot->offset : Vector2(0);
}
FloatArray Material::GetFloatArray(int id) const {
    const PropertyValue* value = Lookup(id);
    const auto* values = value ? std::get_if<FloatArray>(value) : nullptr;
    return values ? *values : FloatArray();
}
VectorArray Material::GetVectorArray(int id) const {
    const PropertyValue* value = Lookup(id);
    const auto* values = value ? std::get_if<VectorArray>(value) : nullptr;
    return values ? *values : VectorArray();
}
std::vector<Color> Material::GetColorArray(int id) const {
    std::vector<Color> colors;
    for (const Vector4& v : GetVectorArray(id)) colors.push_back({v.x, v.y, v.z, v.w});
    return colors;
}
MatrixArray Material::GetMatrixArray(int id) const {
    const PropertyValue* value = Lookup(id);
    const auto* values = value ? std::get_if<MatrixArray>(value) : nullptr;
    return values ? *values : MatrixArray();
}
bool Material::HasProperty(int id) const {
    // Asks only what the shader declares. A value set on the material under another name is stored
    // and can be read back, but does not count here.
    return shaderRef && shaderRef->FindProperty(id);
}

void Material::EnableKeyword(std::string_view keyword) {
    // Keeps the list free of duplicates. Keywords that the shader does not declare are kept too,
    // and take effect if a shader that does is set later.
    if (!IsKeywordEnabled(keyword)) enabledKeywords.emplace_back(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
    std::erase(enabledKeywords, keyword);
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(enabledKeywords.begin(), enabledKeywords.end(), keyword) != enabledKeywords.end();
}
void Material::SetShaderKeywords(const std::vector<std::string>& keywords) {
    enabledKeywords.clear();
    // Goes through EnableKeyword so that repeated names end up in the list once.
    for (const std::string& keyword : keywords) EnableKeyword(keyword);
}
std::uint32_t Material::KeywordMask() const {
    if (!shaderRef || enabledKeywords.empty()) return 0;
    std::uint32_t mask = 0;
    // With A, B and C declared and A and C enabled the mask is 1 | 4 = 5; an enabled keyword
    // unknown to the shader adds nothing.
    for (const std::string& keyword : enabledKeywords) mask |= shaderRef->KeywordBit(keyword);
    return mask;
}

std::string Material::GetTag(std::string_view tag, bool /*searchFallbacks*/,
                             std::string_view defaultValue) const {
    // The material's override wins over the shader's tag, and the default is used only when
    // neither has it.
    for (const auto& [name, value] : overrideTags)
        if (name == tag) return value;
    if (shaderRef)
        if (const std::string* value = shaderRef->Tag(tag)) return *value;
    return std::string(defaultValue);
}

void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
    // The old entry goes first, so a tag has at most one override. An empty value adds none, which
    // lets the shader's own tag through again.
    std::erase_if(overrideTags, [&](const auto& entry) { return entry.first == tag; });
    if (!value.empty()) overrideTags.emplace_back(std::string(tag), std::string(value));
}

std::string Material::GetPassName(int pass) const {
    if (!shaderRef || pass < 0 || pass >= shaderRef->passCount()) return {};
    return shaderRef->Passes()[static_cast<std::size_t>(pass)].name;
}

int Material::FindPass(std::string_view name) const {
    return shaderRef ? shaderRef->FindPass(name) : -1;
}

void Material::SetShaderPassEnabled(std::string_view passName, bool enabled) {
    // The list names the disabled passes, so removing the name enables the pass. Doing it in both
    // cases keeps a pass disabled twice from being listed twice.
    std::erase_if(disabledPasses, [&](const std::string& name) { return SameIgnoringCase(name, passName); });
    if (!enabled) disabledPasses.emplace_back(passName);
}

bool Material::GetShaderPassEnabled(std::string_view passName) const {
    return std::none_of(disabledPasses.begin(), disabledPasses.end(),
                        [&](const std::string& name) { return SameIgnoringCase(name, passName); });
}

bool Material::PassEnabled(int pass) const {
    // An empty list is the common case and is answered first, without comparing names. A number
    // outside the passes counts as enabled.
    if (disabledPasses.empty() || !shaderRef || pass < 0 || pass >= shaderRef->passCount()) return true;
    const std::string& name = shaderRef->Passes()[static_cast<std::size_t>(pass)].name;
    // Passes are disabled by name, so one without a name stays enabled.
    return name.empty() || GetShaderPassEnabled(name);
}

bool Material::SetPass(int pass) {
    if (!shaderRef || pass < 0 || pass >= shaderRef->passCount() || !Graphics::Available()) return false;
    // Uses a default context: identity matrices, no light map, and neither block nor renderer
    // values. The state and program stay bound for drawing that the caller issues itself.
    return ApplyPass(*this, pass, DrawContext{}, nullptr, nullptr);
}

void Material::Lerp(const Material& start, const Material& end, float t) {
    if (!shaderRef) return;
    // std::clamp does not catch NaN, which would otherwise spread into every blended value.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    // Goes by this material's shader and blends colours and floats only; vectors, textures,
    // matrices and arrays stay as they are. Where an end has no value its shader's default counts.
    // With 2 and 6 at t = 0.25 the result is 2 + 4 * 0.25 = 3.
    for (const Shader::Property& property : shaderRef->Properties()) {
        if (property.type == PropertyType::Color) {
            // Both ends are read before the result is stored, so `start` or `end` may be this very
            // material.
            const Color a = start.GetColor(property.id), b = end.GetColor(property.id);
            SetColor(property.id, {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                                   a.a + (b.a - a.a) * t});
        } else if (property.type == PropertyType::Float) {
            const float a = start.GetFloat(property.id), b = end.GetFloat(property.id);
            SetFloat(property.id, a + (b - a) * t);
        }
    }
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    // Replaces the whole sheet, so values that only this material had are lost. The shader,
    // override tags and disabled passes are not copied.
    sheet = other.sheet;
    enabledKeywords = other.enabledKeywords;
    queueValue = other.queueValue;
}

}  // namespace kiln
