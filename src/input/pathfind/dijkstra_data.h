#pragma once
// One map's waypoint graph, read from the map's waypoint file, and the solver over it.
//
// The waypoint file is the text asset "block_texture/<map>_assist" of the resource manager, which must
// have loaded it (the scripts preload a map's assets), lines ended by line feeds:
//
//     255          the format mark; with any other number the map has no waypoints
//     3            N, the number of waypoints; below 1 the map has none
//     0,0          then for each waypoint: where it lies, x and z (further fields are ignored),
//     1,           and the waypoints it joins, each index followed by a comma (the text after the last
//     5,0          comma is ignored, so "3,7,12" joins 3 and 7; an empty line joins none)
//     0,2,
//     10.5,0
//     1,
//
// Every line read must end with a line feed, the last neighbour line too; what follows it is ignored.
// Numbers may carry blanks around them and a carriage return after them; decimals use a point. A line
// missing, a number that does not parse (or is not finite) and an index outside 0 to N-1 fail the load.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input/pathfind/graph.h"

namespace hbr::GraphCollection {

/// A waypoint file that is missing or cannot be read; the text names the file (and the line).
class WaypointFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DijkstraData {
public:
    DijkstraData() = default;
    DijkstraData(const DijkstraData&) = delete;
    DijkstraData& operator=(const DijkstraData&) = delete;

    /// Reads the waypoint file of `scene` and builds its graph and solver. A failure is thrown; the
    /// fields after the one that failed stay empty (a missing file leaves only `name` set).
    void LoadFromData(const std::string& scene);

    /// The waypoints of the map's file, fetched through ResMgr::GetTextAsset (which matches the path in
    /// lower case). A missing file is logged as an error before it is thrown.
    static void DoReadConfig(const std::string& fileName, std::vector<WayPoint>& list);
    /// The waypoints of a waypoint file's text; `fileName` names the file in errors.
    static std::vector<WayPoint> ReadWaypoints(std::string_view text, std::string_view fileName);
    static WayPoint& CreateNewWayPoint(kiln::Vector2 pos, std::vector<WayPoint>& list);
    /// A node per waypoint, in order, and an undirected edge per listed neighbour, weighing the distance
    /// between them rounded down (a distance past the largest int weighs the largest int). A pair that
    /// both waypoints list gives two edges. Throws std::out_of_range for a neighbour index outside the
    /// list.
    static std::vector<GraphNode<GraphPoint>> CreateGraph(const std::vector<WayPoint>& list);

    std::string name;
    std::vector<WayPoint> optWayPaths;
    /// The nodes point at one another: the list is built whole and never changes size.
    std::vector<GraphNode<GraphPoint>> graph;
    std::unique_ptr<Dijkstra<GraphPoint>> dijkstra;
};

}  // namespace hbr::GraphCollection
