#pragma once
// Immediate-mode windows, labels, buttons and text fields for developer tools.
//
// A GuiBehaviour's OnGUI runs once a frame after every camera has drawn, while its object is active and
// it is enabled; the controls it calls are drawn over everything in the order of the calls. Positions
// are screen pixels from the top-left corner (inside a window, from the top-left of its client area,
// below the title bar). Input comes from kiln::Input as it stands that frame: the mouse, or the first
// touch when no button is held, and the keys for text fields.
//
// Controls are told apart by the order of their calls, so a control that is called in the same place
// every frame keeps its state (a held button, the cursor of a text field) from frame to frame.

#include <functional>
#include <string>
#include <string_view>

#include "kiln/core/component.h"
#include "kiln/math/math.h"

namespace kiln {

/// How a control draws its text.
struct GUIStyle {
    int fontSize = 0;  ///< Pixels; 0 for the default size.
    Color textColor{1, 1, 1, 1};
    bool wordWrap = false;  ///< Breaks lines at the control's width.
};

/// A component that draws immediate-mode controls.
class GuiBehaviour : public ScriptComponent {
public:
    GuiBehaviour();
    ~GuiBehaviour() override;
    /// Calls the GUI and GUILayout functions; once a frame.
    virtual void OnGUI() = 0;

protected:
    void OnBeforeDelete() override;
};

class GUI {
public:
    /// Text in `position`, cut at its edges.
    static void Label(const Rect& position, std::string_view text, const GUIStyle* style = nullptr);
    /// A button; true in the frame in which a click on it ends (the button released over it).
    static bool Button(const Rect& position, std::string_view text, const GUIStyle* style = nullptr);
    /// A one-line field that edits `text`; true in a frame in which it changed.
    static bool TextField(const Rect& position, std::string& text, const GUIStyle* style = nullptr);

    using WindowFunction = std::function<void(int id)>;
    /// A titled window at `position`; `body` is called with `id` to draw its controls. Returns where
    /// the window is.
    static Rect Window(int id, const Rect& position, const WindowFunction& body, std::string_view title);
};

/// Controls placed one below the other in the current window (or the screen), each as wide as the
/// space it is in.
class GUILayout {
public:
    static void Label(std::string_view text, const GUIStyle* style = nullptr);
    /// `height` 0 fits the text.
    static bool Button(std::string_view text, const GUIStyle* style = nullptr, float height = 0);
    static bool TextField(std::string& text, const GUIStyle* style = nullptr, float height = 0);
    /// Starts an area that fills the rest of the space and scrolls what follows, up to EndScrollView.
    /// `scroll` is the position the caller keeps; the position after this frame's input is returned.
    /// `scrollbarWidth` 0 keeps the default width.
    static Vector2 BeginScrollView(Vector2 scroll, float scrollbarWidth = 0);
    static void EndScrollView();
};

}  // namespace kiln
