/*
 * Runs Dear ImGui for the engine: a draw hook feeds it the frame's input, runs OnGUI of the live
 * behaviours inside one transparent full-screen window and draws the result as a mesh. Behaviours
 * join a shared list when constructed and leave it when deleted. The GUI and GUILayout functions
 * reach the shared state through Drawing, which throws outside that pass. Windows and scroll views
 * push a scope that moves the origin of rectangles, and scopes close innermost first, at the
 * latest when the behaviour's OnGUI is over.
 */
#include "kiln/gui/gui.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace kiln {
namespace {

/// A window or scroll view that is open and must be closed in the same frame.
struct Scope {
    // Decides whether End or EndChild closes the scope; ImGui asserts when the two are mixed up.
    enum class Kind { Window, Scroll } kind;
    ImVec2 origin;  ///< Where rectangles were measured from before the scope opened.
    bool popStyle;  ///< A scroll bar width was pushed.
};

// Owns the ImGui context and the font texture, material and mesh that the GUI is drawn with. The
// public members are what the controls further down work on during a pass; Frame and its helpers
// are entered from the draw hook alone.
class GuiState : public ProcessState<GuiState> {
public:
    GuiState() : context(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        // Without file names ImGui neither saves window places to disk nor writes a log.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // ImGui finds its own keys through this table, whose values are indexes into KeysDown.
        // FeedInput walks the same table, so apart from the modifiers a key without an entry here
        // is not reported as held.
        io.KeyMap[ImGuiKey_Tab] = static_cast<int>(KeyCode::Tab);
        io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(KeyCode::LeftArrow);
        io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(KeyCode::RightArrow);
        io.KeyMap[ImGuiKey_UpArrow] = static_cast<int>(KeyCode::UpArrow);
        io.KeyMap[ImGuiKey_DownArrow] = static_cast<int>(KeyCode::DownArrow);
        io.KeyMap[ImGuiKey_PageUp] = static_cast<int>(KeyCode::PageUp);
        io.KeyMap[ImGuiKey_PageDown] = static_cast<int>(KeyCode::PageDown);
        io.KeyMap[ImGuiKey_Home] = static_cast<int>(KeyCode::Home);
        io.KeyMap[ImGuiKey_End] = static_cast<int>(KeyCode::End);
        io.KeyMap[ImGuiKey_Insert] = static_cast<int>(KeyCode::Insert);
        io.KeyMap[ImGuiKey_Delete] = static_cast<int>(KeyCode::Delete);
        io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(KeyCode::Backspace);
        io.KeyMap[ImGuiKey_Space] = static_cast<int>(KeyCode::Space);
        io.KeyMap[ImGuiKey_Enter] = static_cast<int>(KeyCode::Return);
        io.KeyMap[ImGuiKey_Escape] = static_cast<int>(KeyCode::Escape);
        io.KeyMap[ImGuiKey_KeyPadEnter] = static_cast<int>(KeyCode::KeypadEnter);
        // The letters serve the Ctrl shortcuts of text fields: select all, copy, paste, cut, redo
        // and undo.
        io.KeyMap[ImGuiKey_A] = static_cast<int>(KeyCode::A);
        io.KeyMap[ImGuiKey_C] = static_cast<int>(KeyCode::C);
        io.KeyMap[ImGuiKey_V] = static_cast<int>(KeyCode::V);
        io.KeyMap[ImGuiKey_X] = static_cast<int>(KeyCode::X);
        io.KeyMap[ImGuiKey_Y] = static_cast<int>(KeyCode::Y);
        io.KeyMap[ImGuiKey_Z] = static_cast<int>(KeyCode::Z);
        drawHook = Graphics::AddDrawHook([](Camera* camera) {
            // Calls that carry a camera are passed over; only a call without one draws the GUI.
            if (!camera) Get().Frame();
        });
    }
    ~GuiState() {
        // The hook goes first, so that no draw can reach a state whose context is already
        // destroyed.
        Graphics::RemoveDrawHook(drawHook);
        ImGui::DestroyContext(context);
    }
    GuiState(const GuiState&) = delete;
    GuiState& operator=(const GuiState&) = delete;

    /// The state of the frame being drawn; the controls can only be called then.
    static GuiState& Drawing() {
        GuiState* state = Peek();
        if (!state || !state->drawing) throw std::logic_error("GUI controls can only be called from OnGUI");
        // ImGui works on one current context. Setting it here lets a control work even if
        // something in OnGUI made another one current.
        ImGui::SetCurrentContext(state->context);
        return *state;
    }

    /// Closes the scopes opened above `depth`.
    void CloseScopes(std::size_t depth) {
        // ImGui wants ends to mirror begins, so the newest scope goes first. With a window and a
        // scroll view inside it open, a depth of 0 runs EndChild and then End; a depth equal to
        // the current size does nothing.
        while (scopes.size() > depth) {
            const Scope scope = scopes.back();
            scopes.pop_back();
            if (scope.kind == Scope::Kind::Window)
                ImGui::End();
            else
                ImGui::EndChild();
            // The width was pushed before BeginChild, so it is popped after EndChild.
            if (scope.popStyle) ImGui::PopStyleVar();
            origin = scope.origin;
        }
    }

    // Not owned. Construction order is also the order in which OnGUI runs, and a behaviour's index
    // here seeds the ImGui ids of its controls.
    std::vector<GuiBehaviour*> behaviours;
    // The scopes open in the running OnGUI, innermost last.
    std::vector<Scope> scopes;
    ImVec2 origin{0, 0};  ///< Top-left of the area that rectangles are measured from, in screen pixels.
    int nextId = 0;       ///< Controls are told apart by the order of their calls.
    // Kept between calls so that building a window's title can reuse the memory.
    std::string title;
    // True only while Frame runs the behaviours, which is what Drawing tests.
    bool drawing = false;

private:
    static bool Live(const GuiBehaviour& behaviour) {
        return behaviour.enabled() && !behaviour.IsDestroying() && behaviour.sceno().activeInHierarchy();
    }

    void Frame() {
        // With no live behaviour the frame is left before ImGui is touched, so nothing is fed,
        // laid out or drawn.
        if (std::none_of(behaviours.begin(), behaviours.end(), [](auto* b) { return Live(*b); })) return;
        ImGui::SetCurrentContext(context);
        // The atlas has to be built before NewFrame, which asserts on a font that is not. It is
        // made here on the first frame that needs it.
        if (!font) MakeFont();
        const float width = static_cast<float>(Graphics::ScreenWidth());
        const float height = static_cast<float>(Graphics::ScreenHeight());
        // Leaving on an empty screen has to come before NewFrame, so that a started frame still
        // reaches Render.
        if (width <= 0 || height <= 0) return;
        FeedInput(width, height);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({width, height});
        // Without padding and border the layout cursor starts exactly at the screen's top-left
        // pixel.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        // The host for controls called outside a GUI::Window. It must not come to the front on a
        // click, or it would cover the windows that behaviours open.
        ImGui::Begin("##screen", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollWithMouse);
        // Begin has read both values by now. Left pushed, they would also strip the padding and
        // border from the windows opened in OnGUI.
        ImGui::PopStyleVar(2);
        drawing = true;
        // Numbers run on across behaviours within a frame, so an extra control in one behaviour
        // also renumbers the controls of those after it.
        nextId = 0;
        origin = {0, 0};
        // Goes by index and reads the size anew on each turn, because OnGUI may construct a
        // behaviour, and the push_back can move the array.
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            GuiBehaviour* behaviour = behaviours[i];
            // Checked again just before its turn, since an earlier OnGUI in this loop may have
            // disabled or destroyed this one.
            if (!Live(*behaviour)) continue;
            ImGui::PushID(static_cast<int>(i));
            Lifecycle::Guarded(*behaviour, "OnGUI", [&] { behaviour->OnGUI(); });
            // Closes what OnGUI left open. This has to precede PopID, because the id was pushed on
            // the screen window's stack and the screen window must be current again to pop it.
            CloseScopes(0);
            ImGui::PopID();
        }
        drawing = false;
        ImGui::End();
        ImGui::Render();
        Draw(*ImGui::GetDrawData(), width, height);
    }

    // Turns ImGui's font atlas into an engine texture and makes the material and mesh for Draw. If
    // the shader is not found the material stays empty: controls still run and react, but Draw
    // leaves at once.
    void MakeFont() {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // The atlas's first row is at v = 0, which is the texture's first (bottom) row.
        std::vector<Color32> colors(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        // The atlas holds four bytes per pixel, so pixel 2 takes bytes 8 to 11.
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = {pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3]};
        font = New<Texture2D>(w, h);
        font->SetName("GUI font");
        font->SetPixels32(colors);
        font->Apply();
        // The id is an untyped pointer that Draw casts back to Texture*. It has to go in as
        // Texture* as well, since a pointer to the derived class need not have the same address.
        ImGui::GetIO().Fonts->SetTexID(static_cast<Texture*>(font.Get()));
        // Frees ImGui's copy of the pixels, which `pixels` points into; it must not be read after
        // this. The glyph measures stay.
        ImGui::GetIO().Fonts->ClearTexData();
        if (Shader* shader = Shader::Find("UI/Default")) material = New<Material>(shader);
        mesh = New<Mesh>();
    }

    static void FeedInput(float width, float height) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {width, height};
        const float delta = Time::unscaledDeltaTime();
        // ImGui asserts on a time step that is not positive once frames are running, so a zero
        // step, as on a first frame, becomes a sixtieth of a second.
        io.DeltaTime = delta > 0 ? delta : 1.0f / 60;

        // A press and release inside one frame still holds the button for that frame.
        bool held[3];
        for (int i = 0; i < 3; ++i) held[i] = Input::GetMouseButton(i) || Input::GetMouseButtonDown(i);
        const Vector3 mouse = Input::mousePosition();
        // Input counts y from the bottom and ImGui from the top: on a screen 600 high, a mouse at
        // y 580 becomes 20.
        ImVec2 pointer{mouse.x, height - mouse.y};
        // The count is tested first because GetTouch throws when there is no touch.
        if (!held[0] && !held[1] && !held[2] && Input::touchCount() > 0) {
            const Touch& touch = Input::GetTouch(0);
            pointer = {touch.position.x, height - touch.position.y};
            // A touch that has just ended still gives its position but no longer holds the button,
            // so ImGui sees the release at the place where the finger lifted.
            held[0] = touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
        }
        io.MousePos = pointer;
        for (int i = 0; i < 3; ++i) io.MouseDown[i] = held[i];
        const Vector2 wheel = Input::mouseScrollDelta();
        io.MouseWheel = wheel.y;
        io.MouseWheelH = wheel.x;

        // Entries that ImGui left unmapped are negative and skipped. As with the buttons, a key
        // that went down and up within the frame still counts as held for it.
        for (const int key : io.KeyMap)
            if (key >= 0)
                io.KeysDown[key] =
                    Input::GetKey(static_cast<KeyCode>(key)) || Input::GetKeyDown(static_cast<KeyCode>(key));
        io.KeyShift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        io.KeyCtrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
        io.KeyAlt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
        // WantTextInput reflects a field that became active in an earlier frame. With Ctrl held
        // nothing is typed, so Ctrl+C copies without also entering a c.
        if (io.WantTextInput && !io.KeyCtrl) TypeCharacters(io);
    }

    /// Printable keys pressed this frame as the characters of a US keyboard.
    static void TypeCharacters(ImGuiIO& io) {
        // The two strings run in parallel: a character's place in the first gives its shifted form
        // in the second. They must keep equal lengths and order.
        static constexpr std::string_view plain = "`1234567890-=[]\\;',./";
        static constexpr std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";
        // The printable ASCII range, 32 to 126; key codes in it are used directly as characters.
        for (int code = 32; code < 127; ++code) {
            if (!Input::GetKeyDown(static_cast<KeyCode>(code))) continue;
            char c = static_cast<char>(code);
            if (io.KeyShift) {
                // With Shift, a becomes A by its distance from the start of the alphabet, and 1,
                // at index 1 of `plain`, becomes the exclamation mark at index 1 of `shifted`. A
                // space is in neither case and stays as it is.
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
                else if (const auto at = plain.find(c); at != std::string_view::npos)
                    c = shifted[at];
            }
            io.AddInputCharacter(static_cast<unsigned char>(c));
        }
    }

    // Merges ImGui's draw lists into one mesh with a submesh per draw command, because each
    // command has its own clip rectangle and texture, then draws the submeshes in order so that
    // later controls cover earlier ones.
    void Draw(const ImDrawData& data, float width, float height) {
        if (!material || data.TotalVtxCount == 0) return;
        positions.clear();
        uvs.clear();
        colors.clear();
        indices.clear();
        commands.clear();
        for (int n = 0; n < data.CmdListsCount; ++n) {
            const ImDrawList& list = *data.CmdLists[n];
            // Indices count from the start of their own list, so they are shifted by the vertices
            // already gathered: after a first list of 100 vertices, index 3 of the second becomes
            // 103.
            const int base = static_cast<int>(positions.size());
            for (const ImDrawVert& vertex : list.VtxBuffer) {
                positions.emplace_back(vertex.pos.x, vertex.pos.y, 0.0f);
                uvs.emplace_back(vertex.uv.x, vertex.uv.y);
                const ImVec4 c = ImGui::ColorConvertU32ToFloat4(vertex.col);
                colors.push_back({c.x, c.y, c.z, c.w});
            }
            for (const ImDrawCmd& command : list.CmdBuffer) {
                // Commands that carry a callback are skipped and the callback is not run.
                if (command.UserCallback || command.ElemCount == 0) continue;
                const int first = static_cast<int>(indices.size());
                for (unsigned i = 0; i < command.ElemCount; ++i)
                    indices.push_back(base + static_cast<int>(command.VtxOffset) +
                                      list.IdxBuffer[static_cast<int>(command.IdxOffset + i)]);
                commands.push_back({first, static_cast<int>(command.ElemCount), command.ClipRect,
                                    static_cast<Texture*>(command.TextureId)});
            }
        }
        if (commands.empty()) return;
        mesh->SetVertices(positions);
        mesh->SetUV(uvs);
        mesh->SetColors(colors);
        mesh->SetSubMeshCount(static_cast<int>(commands.size()));
        for (std::size_t i = 0; i < commands.size(); ++i)
            mesh->SetTriangles(std::vector<int>(indices.begin() + commands[i].first,
                                                indices.begin() + commands[i].first + commands[i].count),
                               static_cast<int>(i));
        const Matrix4x4 identity(1);
        // Bottom is the height and top is 0, which makes y grow downwards as in ImGui's pixel
        // coordinates.
        const Matrix4x4 projection = glm::ortho(0.0f, width, height, 0.0f, -1.0f, 1.0f);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const ImVec4 clip = commands[i].clip;
            // The clip rectangle holds two corners, not a corner and a size, and may reach past
            // the screen. What remains after cutting it to the screen is skipped when empty.
            const float x0 = std::max(clip.x, 0.0f), y0 = std::max(clip.y, 0.0f);
            const float x1 = std::min(clip.z, width), y1 = std::min(clip.w, height);
            if (x1 <= x0 || y1 <= y0) continue;
            // The scissor is measured from the bottom: on a screen 600 high, a clip from y 20 to
            // 50 starts at 550 and is 30 high.
            Graphics::SetScissor(
                {std::floor(x0), std::floor(height - y1), std::ceil(x1 - x0), std::ceil(y1 - y0)});
            block.SetTexture("_MainTex", commands[i].texture);
            Graphics::DrawMeshNow(*mesh, static_cast<int>(i), *material, identity, identity, projection,
                                  &block);
        }
        // Otherwise whatever is drawn next would still be cut to the last command's rectangle.
        Graphics::ClearScissor();
    }

    struct Command {
        // The command's run in `indices`.
        int first, count;
        ImVec4 clip;
        // Not owned; it is the id that MakeFont gave to ImGui.
        Texture* texture;
    };

    ImGuiContext* context;
    int drawHook = 0;
    Ref<Texture2D> font;
    Ref<Material> material;
    Ref<Mesh> mesh;
    MaterialPropertyBlock block;
    // These buffers are cleared rather than freed on each draw, so their memory serves again in
    // the next frame.
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<int> indices;
    std::vector<Command> commands;
};

ImU32 ToImColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a});
}

/// The style's font size and text colour for the controls drawn while it lives.
class StyleScope {
public:
    explicit StyleScope(const GUIStyle* style) : style(style) {
        if (!style) return;
        ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(style->textColor));
        if (style->fontSize > 0) {
            font = ImGui::GetFont();
            // Text size is the font's built size times its scale: a style size of 26 on a font
            // built at 13 gives a scale of 2. The scale has to be set before PushFont, which works
            // out the current size from it.
            font->Scale = static_cast<float>(style->fontSize) / font->FontSize;
            ImGui::PushFont(font);
        }
    }
    ~StyleScope() {
        if (!style) return;
        if (font) {
            font->Scale = 1;  // before PopFont, which takes the size back from the font
            ImGui::PopFont();
        }
        // The pops mirror the constructor: a null style pushed nothing, and a style with font size
        // 0 pushed only the colour.
        ImGui::PopStyleColor();
    }
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;

private:
    const GUIStyle* style;
    ImFont* font = nullptr;
};

bool Wraps(const GUIStyle* style) {
    return style && style->wordWrap;
}

/// A button over `size` pixels at the layout cursor: the frame in the button colours, the text centred.
bool ButtonHere(ImVec2 size, std::string_view text, const GUIStyle* style) {
    GuiState& state = GuiState::Drawing();
    // Empty sizes are turned away because InvisibleButton asserts on zero and ImGui reads a
    // negative size as a distance from the far edge.
    if (size.x <= 0 || size.y <= 0) return false;
    // The buttons share one label, so this number alone tells those of a behaviour in the same
    // window apart.
    ImGui::PushID(state.nextId++);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // Takes the layout space and does the click handling without drawing; the state queries below
    // refer to this item, so no other item may come in between.
    const bool pressed = ImGui::InvisibleButton("button", size);
    const ImVec2 max{min.x + size.x, min.y + size.y};
    const ImGuiCol frame = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                           : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                    : ImGuiCol_Button;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(min, max, ImGui::GetColorU32(frame), ImGui::GetStyle().FrameRounding);
    StyleScope scope(style);
    const float wrap = Wraps(style) ? size.x : 0;
    // The two text calls mark no wrapping differently, -1 here and 0 in AddText, hence the
    // conversion. The end pointer is passed because a string_view need not end in a null
    // character.
    const ImVec2 extent =
        ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, wrap > 0 ? wrap : -1);
    // Text 40 wide in a button of 100 starts 30 in. Text 140 wide would start at -20, so it is
    // held at the left edge and cut on the right by the clip.
    const ImVec2 at{min.x + std::max(0.0f, (size.x - extent.x) / 2),
                    min.y + std::max(0.0f, (size.y - extent.y) / 2)};
    draw.PushClipRect(min, max, true);
    draw.AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                 text.data() + text.size(), wrap);
    draw.PopClipRect();
    ImGui::PopID();
    return pressed;
}

/// A one-line field of `width` at the layout cursor; `height` 0 fits the text.
bool FieldHere(float width, float height, std::string& text, const GUIStyle* style) {
    GuiState& state = GuiState::Drawing();
    ImGui::PushID(state.nextId++);
    StyleScope scope(style);
    // A field is as tall as its font plus the padding twice: for height 40 and font size 13, 13.5
    // on each side. The style scope must be open already, so that its font size is the one
    // measured. A height below the font size gives no padding and a field as tall as the text.
    const float padding =
        height > 0 ? std::max(0.0f, (height - ImGui::GetFontSize()) / 2) : ImGui::GetStyle().FramePadding.y;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {ImGui::GetStyle().FramePadding.x, padding});
    ImGui::SetNextItemWidth(width);
    const bool changed = ImGui::InputText("##field", &text);
    ImGui::PopStyleVar();
    ImGui::PopID();
    return changed;
}

// In a window whose client area starts at (100, 69), a rectangle at (10, 10) lands at (110, 79) on
// the screen.
ImVec2 At(const GuiState& state, const Rect& position) {
    return {state.origin.x + position.x, state.origin.y + position.y};
}

}  // namespace

// ---- components ----

GuiBehaviour::GuiBehaviour() {
    // Drawing starts with the next turn of the loop in Frame that finds the behaviour live.
    GuiState::Get().behaviours.push_back(this);
}

GuiBehaviour::~GuiBehaviour() {
    // Peek may give null when the state no longer exists, and then there is no list to leave.
    // Erasing a second time after OnBeforeDelete finds nothing and is harmless.
    if (GuiState* state = GuiState::Peek()) std::erase(state->behaviours, this);
}

void GuiBehaviour::OnBeforeDelete() {
    // Leaves the list at deletion already, so Frame does not call a behaviour between this point
    // and its destructor.
    if (GuiState* state = GuiState::Peek()) std::erase(state->behaviours, this);
    ScriptComponent::OnBeforeDelete();
}

// ---- controls at rectangles ----

void GUI::Label(const Rect& position, std::string_view text, const GUIStyle* style) {
    const GuiState& state = GuiState::Drawing();
    if (position.width <= 0 || position.height <= 0) return;
    const ImVec2 min = At(state, position);
    const ImVec2 max{min.x + position.width, min.y + position.height};
    StyleScope scope(style);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // Drawn straight into the draw list: the label takes no control number and does not move the
    // layout cursor.
    draw.PushClipRect(min, max, true);
    draw.AddText(ImGui::GetFont(), ImGui::GetFontSize(), min, ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                 text.data() + text.size(), Wraps(style) ? position.width : 0);
    draw.PopClipRect();
}

bool GUI::Button(const Rect& position, std::string_view text, const GUIStyle* style) {
    const GuiState& state = GuiState::Drawing();
    ImGui::SetCursorScreenPos(At(state, position));
    return ButtonHere({position.width, position.height}, text, style);
}

bool GUI::TextField(const Rect& position, std::string& text, const GUIStyle* style) {
    const GuiState& state = GuiState::Drawing();
    if (position.width <= 0 || position.height <= 0) return false;
    ImGui::SetCursorScreenPos(At(state, position));
    return FieldHere(position.width, position.height, text, style);
}

Rect GUI::Window(int id, const Rect& position, const WindowFunction& body, std::string_view title) {
    GuiState& state = GuiState::Drawing();
    state.title.assign(title);
    // ImGui takes a window's identity from the ### part alone, so the title can change from frame
    // to frame. Two calls with the same id in a frame fill the same window, even from different
    // behaviours.
    state.title += "###window";
    state.title += std::to_string(id);
    ImGui::SetNextWindowPos(At(state, position));
    ImGui::SetNextWindowSize({std::max(1.0f, position.width), std::max(1.0f, position.height)});
    const bool open = ImGui::Begin(state.title.c_str(), nullptr,
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Taken before the push, so that closing to this depth ends the window together with scroll
    // views the body left open.
    const std::size_t depth = state.scopes.size();
    state.scopes.push_back({Scope::Kind::Window, state.origin, false});
    const ImVec2 corner = ImGui::GetWindowPos();
    // The client area starts one title bar below the corner, and the title bar is as high as a
    // frame with the default font.
    state.origin = {corner.x, corner.y + ImGui::GetFrameHeight()};
    try {
        // Begin returns false when nothing of the window would be visible; the body is then
        // skipped, but End is still due.
        if (open && body) body(id);
    } catch (...) {
        // Balances Begin and puts the origin back before the exception leaves, so that the
        // caller's later controls go to the right window.
        state.CloseScopes(depth);
        throw;
    }
    state.CloseScopes(depth);
    return position;
}

// ---- laid-out controls ----

void GUILayout::Label(std::string_view text, const GUIStyle* style) {
    GuiState::Drawing();
    StyleScope scope(style);
    // A wrap position of 0 means the right edge of the space the label is in.
    if (Wraps(style)) ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (Wraps(style)) ImGui::PopTextWrapPos();
}

bool GUILayout::Button(std::string_view text, const GUIStyle* style, float height) {
    GuiState::Drawing();
    if (height <= 0) {
        // The block measures the height in the style's font and ends before ButtonHere opens its
        // own scope. Both scale one shared font, and the end of an inner scope sets that scale
        // back to 1.
        StyleScope scope(style);
        height = ImGui::GetFrameHeight();
    }
    return ButtonHere({ImGui::GetContentRegionAvail().x, height}, text, style);
}

bool GUILayout::TextField(std::string& text, const GUIStyle* style, float height) {
    GuiState::Drawing();
    // ImGui reads a tiny negative width as reaching to the right edge.
    return FieldHere(-FLT_MIN, height, text, style);
}

Vector2 GUILayout::BeginScrollView(Vector2 scroll, float scrollbarWidth) {
    GuiState& state = GuiState::Drawing();
    if (scrollbarWidth > 0) ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, scrollbarWidth);
    // The id is worked out and popped before BeginChild, because the child has its own id stack
    // and PopID must act on the parent's.
    ImGui::PushID(state.nextId++);
    const ImGuiID id = ImGui::GetID("scroll");
    ImGui::PopID();
    ImGui::BeginChild(id, {0, 0}, false, ImGuiWindowFlags_HorizontalScrollbar);
    state.scopes.push_back({Scope::Kind::Scroll, state.origin, scrollbarWidth > 0});
    // The cursor already includes the scrolling, so controls placed by rectangle move with the
    // content too.
    state.origin = ImGui::GetCursorScreenPos();
    // The caller's position wins when it differs from the one handed out last frame; otherwise the
    // view keeps what the wheel or the scroll bars did to it.
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    // Both the ids and the storage belong to the child window, so views do not mix up their
    // positions.
    const ImGuiID lastX = ImGui::GetID("lastX"), lastY = ImGui::GetID("lastY");
    Vector2 result{ImGui::GetScrollX(), ImGui::GetScrollY()};
    // Say 100 was handed out last frame and the wheel has since moved the view to 130. A caller
    // passing 100 gets 130 back; one passing 0 moves the view to 0. Each axis is decided on its
    // own.
    if (scroll.x != storage.GetFloat(lastX, 0)) {
        ImGui::SetScrollX(scroll.x);
        result.x = scroll.x;
    }
    if (scroll.y != storage.GetFloat(lastY, 0)) {
        ImGui::SetScrollY(scroll.y);
        result.y = scroll.y;
    }
    storage.SetFloat(lastX, result.x);
    storage.SetFloat(lastY, result.y);
    return result;
}

void GUILayout::EndScrollView() {
    GuiState& state = GuiState::Drawing();
    // Only the innermost scope may be closed, so a scroll view opened outside a window cannot be
    // ended from within the window's body.
    if (state.scopes.empty() || state.scopes.back().kind != Scope::Kind::Scroll)
        throw std::logic_error("EndScrollView without a BeginScrollView open");
    state.CloseScopes(state.scopes.size() - 1);
}

}  // namespace kiln
