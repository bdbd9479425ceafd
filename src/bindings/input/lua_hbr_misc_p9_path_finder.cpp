// The path finder for the scripts: pf = hbr.Misc.P9PathFinder.Instance, then pf:FindPath(map, sx, sz, tx,
// tz) and pf:CheckDone(t), which returns the status and the point count and writes the points into t as
// x, y, z from position 1.

#include <optional>
#include <string>
#include <vector>

#include "bindings/core/drain.h"
#include "bindings/core/type.h"
#include "bindings/input/registrations.h"
#include "input/pathfind/p9_path_finder.h"
#include "services/log.h"

namespace hbr::bindings {
namespace {

using Misc::P9PathFinder;

/// Scripts may pass an argument, which start-up does not use.
void Init(P9PathFinder& finder, const std::optional<LuaAny>& /*unused*/) {
    finder.Init();
}

/// A failure inside the search is logged as a warning here, not reported as the other members report
/// theirs; the call then returns nothing and the status stays as the search left it.
int FindPath(lua_State* L) {
    return Guarded(L, [&] {
        P9PathFinder* finder = detail::ReadSelf<P9PathFinder>(L);
        const std::string map = Value<std::string>::Read(L, 2);
        const float sx = Value<float>::Read(L, 3), sz = Value<float>::Read(L, 4);
        const float tx = Value<float>::Read(L, 5), tz = Value<float>::Read(L, 6);
        try {
            return Push(L, finder->FindPath(map, sx, sz, tx, tz));
        } catch (const std::exception& error) {
            Log::KilnWarning(std::string("[P9PathFinder]:Failed to call FindPath\n") + error.what());
            return 0;
        }
    });
}

/// The status, then the point count; the points of the last rebuild go into the table at 2 whatever the
/// status, so they are the current path only with status 1 (Done).
int CheckDone(lua_State* L) {
    return Guarded(L, [&] {
        P9PathFinder* finder = detail::ReadSelf<P9PathFinder>(L);
        const std::vector<kiln::Vector3>* points = nullptr;
        const P9PathFinder::SearchStatus status = finder->GetPathData(points);
        DrainTable table(L, 2, "CheckDone");
        if (!table) return 0;
        Push(L, status);
        if (!points) return 1;
        for (const kiln::Vector3& point : *points) {
            table.Add(point.x);
            table.Add(point.y);
            table.Add(point.z);
        }
        Push(L, static_cast<lua_Integer>(points->size()));
        return 2;
    });
}

}  // namespace

void Lua_hbr_Misc_P9PathFinder::reg(lua_State* L) {
    Type<P9PathFinder>(L, "hbr.Misc.P9PathFinder")
        .Method<&Init>("Init")
        .Method<&P9PathFinder::Reset>("Reset")
        .Raw("CheckDone", &CheckDone)
        .Raw("FindPath", &FindPath)
        .Static<&P9PathFinder::LoadAStarData>("LoadAStarData")
        .Static<&P9PathFinder::LoadAStarDataAndActive>("LoadAStarDataAndActive")
        .Static<&P9PathFinder::ActivePathData>("ActivePathData")
        .Static<&P9PathFinder::RemovePathData>("RemovePathData")
        .StaticProperty<&P9PathFinder::Instance>("Instance")
        .Finish();
}

}  // namespace hbr::bindings
