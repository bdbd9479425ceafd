// World-space labels: a frame of still labels against a frame of components that only check a flag (a
// still label rebuilds nothing), and the label engine's wrapping and printing of ten times the text
// against the text itself (both walk each character once).

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "kiln/text/utf8.h"
#include "kiln/ui/register_types.h"
#include "ui/label/label.h"
#include "ui/label/label_text.h"
#include "ui/register_types.h"

namespace hbr::bench {
namespace {

constexpr int labelCount = 1'000;
constexpr int frames = 200;

kiln::Ref<kiln::Font> SystemFont() {
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return kiln::Font::Decode(bytes.str(), "fonts/wqy-microhei.ttc");
}

/// What a still label does each frame: look at its flag.
class Flagged : public kiln::ScriptComponent {
public:
    void Update() override {
        if (changed) changed = false;
    }
    bool changed = false;
};

void Frames(Stopwatch& watch, bool labels) {
    kiln::RegisterCoreTypes();
    kiln::RegisterRenderTypes();
    kiln::RegisterTextTypes();
    kiln::ui::RegisterUiTypes();
    RegisterUiTypes();
    kiln::Types::Register<Flagged, kiln::ScriptComponent>();
    kiln::Ref<kiln::Font> font = labels ? SystemFont() : nullptr;
    for (int i = 0; i < labelCount; ++i) {
        auto* object = new kiln::Sceno("Name");
        if (!labels) {
            object->AddComponent<Flagged>();
            continue;
        }
        auto* label = object->AddComponent<QNLabel>();
        label->SetTrueTypeFont(font.Get());
        label->SetText("[ffcc00]勇者[-] Lv." + std::to_string(i));
    }
    kiln::Time::SetFixedFrameTime(1.0f / 30.0f);
    kiln::Engine::RunFrame();  // The labels are laid out and uploaded once.
    kiln::Engine::RunFrame();
    watch.Start();
    for (int frame = 0; frame < frames; ++frame) kiln::Engine::RunFrame();
    watch.Stop();
    font = nullptr;
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
}

/// Latin words and Chinese sentences, `characters` of them.
std::string Paragraph(int characters) {
    const std::u32string pattern = U"The hero walks on. 勇者继续前进，穿过山谷。 [ff0000]Red[-] words ";
    std::string text;
    for (int i = 0; i < characters; ++i)
        kiln::AppendUtf8(text, pattern[static_cast<std::size_t>(i) % pattern.size()]);
    return text;
}

/// The engine set to the font at size 16, wrapping into a column 300 wide.
struct Engine {
    Engine() {
        kiln::RegisterCoreTypes();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        font = SystemFont();
        text.dynamicFont = font;
        text.encoding = true;
        text.regionWidth = text.rectWidth = 300;
        text.alignment = QNLabelText::Alignment::Center;
        text.Update();
    }
    ~Engine() {
        text.dynamicFont = nullptr;
        font = nullptr;
        kiln::Engine::Shutdown();
        kiln::ProcessStates::DropAll();
    }
    kiln::Ref<kiln::Font> font;
    QNLabelText text;
};

constexpr int shortText = 2'000;
constexpr int repeats = 20;

void Wrap(Stopwatch& watch, int characters) {
    Engine engine;
    const std::string text = Paragraph(characters);
    std::string wrapped;
    engine.text.WrapText(text, wrapped);  // The glyphs are rendered before the clock starts.
    watch.Start();
    for (int i = 0; i < repeats; ++i) engine.text.WrapText(text, wrapped);
    watch.Stop();
}

void Print(Stopwatch& watch, int characters) {
    Engine engine;
    std::string wrapped;
    engine.text.WrapText(Paragraph(characters), wrapped);
    QNLabel::VertexList verts;
    QNLabel::UvList uvs;
    QNLabel::ColorList cols;
    engine.text.Print(wrapped, verts, uvs, cols);
    watch.Start();
    for (int i = 0; i < repeats; ++i) {
        verts.Clear(), uvs.Clear(), cols.Clear();
        engine.text.Print(wrapped, verts, uvs, cols);
    }
    watch.Stop();
}

}  // namespace

void AddLabelBenchmarks(Harness& harness) {
    harness.Add({"label: a frame of 1,000 still labels against 1,000 components that check a flag", 2,
                 [](Stopwatch& watch) { Frames(watch, false); },
                 [](Stopwatch& watch) { Frames(watch, true); }});
    harness.Add({"label text: wrapping 20,000 characters against 2,000", 12,
                 [](Stopwatch& watch) { Wrap(watch, shortText); },
                 [](Stopwatch& watch) { Wrap(watch, 10 * shortText); }});
    harness.Add({"label text: printing 20,000 characters against 2,000", 12,
                 [](Stopwatch& watch) { Print(watch, shortText); },
                 [](Stopwatch& watch) { Print(watch, 10 * shortText); }});
}

}  // namespace hbr::bench
