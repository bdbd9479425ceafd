/*
 * Turns a map's waypoint text into a graph and a solver over it. LoadFromData has the text fetched
 * and parsed through a LineReader into a list, makes one node per list entry, joins the nodes and
 * hands their addresses to the solver. An index in the file is therefore also the position in the
 * list and in the graph. Malformed text ends in a WaypointFileError, while another format mark or
 * a count below 1 gives an empty list and so an empty graph.
 */
#include "input/pathfind/dijkstra_data.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

#include "kiln/core/log_stream.h"
#include "res/res_mgr.h"

namespace hbr::GraphCollection {
namespace {

/// Reads a waypoint file line by line; every failure names the file and the line.
class LineReader {
public:
    // Only views are kept, and the lines handed out point into the same text, so its storage must
    // outlive them.
    LineReader(std::string_view text, std::string_view fileName) : rest(text), fileName(fileName) {}

    /// The next line, without its line feed.
    std::string_view Next() {
        ++number;
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) Fail("has no line " + std::to_string(number));
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return line;
    }
    /// How many more lines there are at most.
    std::size_t LinesLeft() const { return static_cast<std::size_t>(std::ranges::count(rest, '\n')); }

    int Integer(std::string_view field) {
        field = Unsigned(Trimmed(field));
        int value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The parser stops without an error at the first character it cannot use, so "12x" is
        // caught only by comparing `end` with the field's end. An empty field fails through
        // `error`.
        if (error != std::errc{} || end != field.data() + field.size())
            Fail("line " + std::to_string(number) + " holds \"" + std::string(field) + "\", not an integer");
        return value;
    }
    float Decimal(std::string_view field) {
        field = Unsigned(Trimmed(field));
        float value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The parser accepts "inf" and "nan" as floats, hence the finite test.
        if (error != std::errc{} || end != field.data() + field.size() || !std::isfinite(value))
            Fail("line " + std::to_string(number) + " holds \"" + std::string(field) + "\", not a number");
        return value;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw WaypointFileError("the waypoint file " + std::string(fileName) + " " + what);
    }
    int Number() const { return number; }

private:
    static std::string_view Trimmed(std::string_view text) {
        constexpr std::string_view blanks = " \t\r\v\f";
        const std::size_t first = text.find_first_not_of(blanks);
        if (first == std::string_view::npos) return {};
        return text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }
    /// Without a leading plus sign, which the number parser does not take; a second sign stays and fails.
    static std::string_view Unsigned(std::string_view text) {
        if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
        return text;
    }

    std::string_view rest;
    std::string_view fileName;
    int number = 0;
};

/// The fields of a line between its commas.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t comma; (comma = line.find(',')) != std::string_view::npos; line.remove_prefix(comma + 1))
        fields.push_back(line.substr(0, comma));
    // The rest after the last comma is added even when empty: "0,2," gives "0", "2" and "", and an
    // empty line gives one empty field, so the result has at least one entry.
    fields.push_back(line);
    return fields;
}

/// The distance rounded down; a distance past the largest int (or not a number) weighs the largest int.
int EdgeWeight(kiln::Vector2 a, kiln::Vector2 b) {
    const float distance = glm::distance(a, b);
    // The bound is 2^31, as a float cannot hold INT_MAX exactly; converting a value that large to
    // int would be undefined. The negated comparison also catches NaN, which compares false with
    // everything.
    if (!(distance < 2147483648.0f)) return INT_MAX;
    return static_cast<int>(std::floor(distance));
}

}  // namespace

void DijkstraData::LoadFromData(const std::string& scene) {
    name = scene;
    // Filled apart and moved in whole, so a read that throws leaves `optWayPaths` untouched.
    std::vector<WayPoint> list;
    DoReadConfig(scene, list);
    optWayPaths = std::move(list);
    // Moving the vector hands over its storage, so the neighbour pointers between the nodes stay
    // good.
    graph = CreateGraph(optWayPaths);
    std::vector<GraphNode<GraphPoint>*> nodes;
    nodes.reserve(graph.size());
    for (GraphNode<GraphPoint>& node : graph) nodes.push_back(&node);
    dijkstra = std::make_unique<Dijkstra<GraphPoint>>(std::move(nodes));
}

void DijkstraData::DoReadConfig(const std::string& fileName, std::vector<WayPoint>& list) {
    const std::string path = "block_texture/" + fileName + "_assist";
    const res::Bytes text = res::ResMgr::GetTextAsset(path);
    if (!text) {
        kiln::debug::Error("读取: " + path + " 失败");
        throw WaypointFileError("the waypoint file " + path + " is missing");
    }
    list = ReadWaypoints(*text, path);
}

std::vector<WayPoint> DijkstraData::ReadWaypoints(std::string_view text, std::string_view fileName) {
    LineReader reader(text, fileName);
    std::vector<WayPoint> list;
    if (reader.Integer(reader.Next()) != 255) return list;
    const int count = reader.Integer(reader.Next());
    if (count < 1) return list;
    // Two lines a waypoint: a count larger than the file can hold fails when its lines run out.
    list.reserve(std::min(static_cast<std::size_t>(count), reader.LinesLeft() / 2));
    for (int i = 0; i < count; ++i) {
        const std::vector<std::string_view> position = Fields(reader.Next());
        if (position.size() < 2) reader.Fail("line " + std::to_string(reader.Number()) + " has no z");
        WayPoint& waypoint =
            CreateNewWayPoint({reader.Decimal(position[0]), reader.Decimal(position[1])}, list);
        const std::vector<std::string_view> neighbours = Fields(reader.Next());
        for (std::size_t j = 0; j + 1 < neighbours.size(); ++j) {
            const int index = reader.Integer(neighbours[j]);
            // Checked against the declared count rather than the list's size, because a waypoint
            // may join one that is read later.
            if (index < 0 || index >= count)
                reader.Fail("line " + std::to_string(reader.Number()) + " joins waypoint " +
                            std::to_string(index) + ", outside 0 to " + std::to_string(count - 1));
            waypoint.connections.push_back(index);
        }
    }
    return list;
}

WayPoint& DijkstraData::CreateNewWayPoint(kiln::Vector2 pos, std::vector<WayPoint>& list) {
    return list.emplace_back(WayPoint{pos, {}});
}

std::vector<GraphNode<GraphPoint>> DijkstraData::CreateGraph(const std::vector<WayPoint>& list) {
    std::vector<GraphNode<GraphPoint>> nodes;
    nodes.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        nodes.emplace_back(GraphPoint(static_cast<int>(i), list[i].pos));
    // Edges are added only once every node is in place, since they store node addresses that a
    // growing vector would invalidate.
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (const int j : list[i].connections) {
            if (j < 0 || static_cast<std::size_t>(j) >= list.size())
                throw std::out_of_range("waypoint " + std::to_string(i) + " joins waypoint " +
                                        std::to_string(j) + ", outside the list of " +
                                        std::to_string(list.size()));
            // Waypoints at (5,0) and (10.5,0) lie 5.5 apart and get an edge of weight 5, entered
            // in both nodes' lists.
            nodes[i].AddNeighbour(nodes[static_cast<std::size_t>(j)], EdgeWeight(list[i].pos, list[j].pos));
        }
    }
    return nodes;
}

}  // namespace hbr::GraphCollection
