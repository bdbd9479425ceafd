#pragma once
// The developers' overlay: five lines of figures at the bottom left of the screen, refreshed every
// `updateInterval` seconds while the static switch is on. The component removes itself when it starts
// with the switch off, so a scene keeps it only where ShowDebug(true) came first.
//
// The fifth line shows the app's memory as the Android-side class named by MemoryInfoClass answers
// "GetMemoryInfo" with "available|used|total|low|threshold"; without that class the line stays empty.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "kiln/gui/gui.h"

namespace hbr::Misc {

class ShowDebugInfo : public kiln::GuiBehaviour {
public:
    static void Describe(kiln::TypeBuilder<ShowDebugInfo>& type);

    static constexpr std::string_view MemoryInfoClass = "MemoryInfoUtil";

    /// The overlay that woke last; none once it is destroyed.
    static ShowDebugInfo* inst();
    /// Whether the overlay shows; off at start.
    static bool showDebugInfo();
    /// Figures that the game hands over for the overlay.
    static void SetEnterSceneTime(float seconds);
    static std::int32_t warId;
    static std::int32_t memInUsed;
    static std::int32_t maxMemUsed;

    float updateInterval = 1;  ///< Seconds.
    std::array<std::string, 5> contents;

    /// Sets the switch; when on, refreshes the lines now and every `updateInterval` seconds until off.
    void ShowDebug(bool show);
    /// Builds the five lines from the figures now.
    void RefreshContents();
    void OnGUI() override;

    /// The fifth line from an answer of "GetMemoryInfo"; empty when the answer is not of that form.
    static std::string AppMemoryLine(std::string_view answer);

private:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    kiln::Routine Refresh();
    kiln::RoutineId refreshing = 0;
};

}  // namespace hbr::Misc
