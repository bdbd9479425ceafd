// Waypoint files read into waypoint lists, graphs built from them, and shortest paths over those.

#include <climits>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "input/pathfind/dijkstra_data.h"
#include "log_capture.h"

namespace {

using hbr::GraphCollection::DijkstraData;
using hbr::GraphCollection::GraphNode;
using hbr::GraphCollection::GraphPoint;
using hbr::GraphCollection::WayPoint;
using hbr::GraphCollection::WaypointFileError;
using Node = GraphNode<GraphPoint>;

std::vector<WayPoint> Read(const std::string& text) {
    return DijkstraData::ReadWaypoints(text, "block_texture/test_assist");
}

/// The waypoint indices of a path.
std::vector<int> Indices(const std::vector<Node*>& path) {
    std::vector<int> indices;
    for (const Node* node : path) indices.push_back(node->Value.index);
    return indices;
}

/// A loaded map of the given file text.
struct Graph {
    explicit Graph(const std::string& text)
        : waypoints(Read(text)), nodes(DijkstraData::CreateGraph(waypoints)) {
        std::vector<Node*> list;
        for (Node& node : nodes) list.push_back(&node);
        solver = std::make_unique<hbr::GraphCollection::Dijkstra<GraphPoint>>(list);
    }
    std::vector<int> Path(int from, int to) {
        return Indices(solver->FindShortestPathBetween(nodes[std::size_t(from)], nodes[std::size_t(to)]));
    }
    std::vector<WayPoint> waypoints;
    std::vector<Node> nodes;
    std::unique_ptr<hbr::GraphCollection::Dijkstra<GraphPoint>> solver;
};

TEST(WaypointFile, ReadsPositionsAndTheNeighboursBeforeEachComma) {
    // Three in a row, the middle one joined to both ends; blanks, carriage returns and trailing text.
    const auto list =
        Read("255\r\n 3 \n0,0\n1,\n5 , 0,extra\r\n0,2,\n10.5,-2e1\n1,\ntrailing text without a line end");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].pos, kiln::Vector2(0, 0));
    EXPECT_EQ(list[1].pos, kiln::Vector2(5, 0));
    EXPECT_EQ(list[2].pos, kiln::Vector2(10.5f, -20));
    EXPECT_EQ(list[0].connections, std::vector<int>{1});
    EXPECT_EQ(list[1].connections, (std::vector<int>{0, 2}));
    EXPECT_EQ(list[2].connections, std::vector<int>{1});

    // The text after the last comma is not read; an empty line joins nothing.
    EXPECT_EQ(Read("255\n2\n0,0\n1,0,1\n3,3\n\n")[0].connections, (std::vector<int>{1, 0}));
    EXPECT_TRUE(Read("255\n2\n0,0\n1,0,1\n3,3\n\n")[1].connections.empty());
}

TEST(WaypointFile, AnotherFormatMarkOrNoCountGivesNoWaypointsAndLogsNothing) {
    hbr::test::LogCapture log;
    for (const char* text : {"254\n2\n0,0\n1,\n1,1\n0,\n", "255\n0\n", "255\n-4\n"})
        EXPECT_TRUE(Read(text).empty()) << text;
    EXPECT_EQ(log.Text().find("test_assist"), std::string::npos);
}

TEST(WaypointFile, BadFilesFailNamingTheFileWithoutAllocatingWhatTheyClaim) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "has no line 1"},
        {"255", "has no line 1"},
        {"255\n", "has no line 2"},
        {"255\n1\n0,0\n1,", "has no line 4"},           // the last neighbour line needs its line feed
        {"255\n2000000000\n0,0\n\n", "has no line 5"},  // claims two billion, holds one
        {"255\n99999999999\n", "line 2 holds \"99999999999\", not an integer"},
        {"x\n", "line 1 holds \"x\", not an integer"},
        {"255\n1\n0;0\n\n", "line 3 has no z"},
        {"255\n1\n0,1.5.2\n\n", "line 3 holds \"1.5.2\", not a number"},
        {"255\n1\n0,nan\n\n", "line 3 holds \"nan\", not a number"},
        {"255\n1\n0,inf\n\n", "line 3 holds \"inf\", not a number"},
        {"255\n1\n1e39,0\n\n", "line 3 holds \"1e39\", not a number"},
        {"255\n1\n+-1,0\n\n", "line 3 holds \"+-1\", not a number"},
        {"255\n2\n0,0\n2,\n1,1\n\n", "line 4 joins waypoint 2, outside 0 to 1"},
        {"255\n2\n0,0\n-1,\n1,1\n\n", "line 4 joins waypoint -1, outside 0 to 1"},
        {"255\n2\n0,0\n,\n1,1\n\n", "line 4 holds \"\", not an integer"},
        {"255\n2\n0,0\n1,\n1,1\n0x1,\n", "line 6 holds \"0x1\", not an integer"},
    };
    for (const auto& c : cases) {
        try {
            Read(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const WaypointFileError& error) {
            EXPECT_NE(std::string(error.what()).find("block_texture/test_assist " + std::string(c.says)),
                      std::string::npos)
                << error.what();
        }
    }
    // Signs are read as the format allows them.
    EXPECT_EQ(Read("+255\n+1\n+2,-3\n\n")[0].pos, kiln::Vector2(2, -3));
}

TEST(WaypointGraph, EdgesWeighTheDistanceRoundedDownAndEveryListedPairIsAnEdge) {
    // 0 and 1 are 0.9 apart: weight 0. 1 and 2 list each other: two parallel edges of 3.
    Graph graph("255\n3\n0,0\n1,\n0.9,0\n2,\n0.9,3.99\n1,\n");
    ASSERT_EQ(graph.nodes.size(), 3u);
    ASSERT_EQ(graph.nodes[0].Neighbours.size(), 1u);
    EXPECT_EQ(graph.nodes[0].Neighbours[0].Distance, 0);
    EXPECT_EQ(graph.nodes[0].Neighbours[0].GraphNode, &graph.nodes[1]);
    // Node 1's list, in the order its pairs were processed: 0 (from 0's line), then 2 twice.
    ASSERT_EQ(graph.nodes[1].Neighbours.size(), 3u);
    EXPECT_EQ(graph.nodes[1].Neighbours[0].GraphNode, &graph.nodes[0]);
    EXPECT_EQ(graph.nodes[1].Neighbours[1].Distance, 3);
    EXPECT_EQ(graph.nodes[1].Neighbours[2].GraphNode, &graph.nodes[2]);
    EXPECT_EQ(graph.nodes[2].Value.index, 2);

    // An index outside the list is refused, not followed.
    EXPECT_THROW(DijkstraData::CreateGraph({WayPoint{{0, 0}, {1}}}), std::out_of_range);
    EXPECT_TRUE(DijkstraData::CreateGraph({}).empty());
}

TEST(ShortestPath, EqualPathsFollowTheEarliestEntryBackFromTheFinish) {
    // A square: 0 (0,0), 1 (10,0), 2 (0,10), 3 (10,10); 0-1-3 and 0-2-3 are both 20 long.
    const std::string corners = "255\n4\n0,0\n";
    // The finish's list holds 1 before 2 when 1's line joins it first...
    EXPECT_EQ(Graph(corners + "1,2,\n10,0\n3,\n0,10\n3,\n10,10\n\n").Path(0, 3), (std::vector<int>{0, 1, 3}));
    // ...and 2 before 1 when its own line lists 2 first.
    EXPECT_EQ(Graph(corners + "1,2,\n10,0\n\n0,10\n\n10,10\n2,1,\n").Path(0, 3), (std::vector<int>{0, 2, 3}));
}

TEST(ShortestPath, IsolatedFinishGivesNothingAndStartAsFinishGivesItself) {
    Graph graph("255\n3\n0,0\n1,\n5,0\n\n9,9\n\n");
    EXPECT_TRUE(graph.Path(0, 2).empty());
    EXPECT_EQ(graph.Path(1, 1), std::vector<int>{1});
    EXPECT_EQ(graph.Path(2, 2), std::vector<int>{2});
    EXPECT_EQ(graph.Path(1, 0), (std::vector<int>{1, 0}));
}

TEST(ShortestPath, EdgesOfWeightZeroNeverTurnTheWalkBack) {
    // 0 start (0,0); 1 finish (20,0); 2 (20,0.5) is a dead end joined to the finish by weight 0 and
    // comes first in its list; 3 (10,0) lies between start and finish.
    EXPECT_EQ(Graph("255\n4\n0,0\n3,\n20,0\n2,3,\n20,0.5\n\n10,0\n\n").Path(0, 1),
              (std::vector<int>{0, 3, 1}));
    // The finish joined to itself, first in its list, and to 1 by weight 0; 1 lists the finish first.
    EXPECT_EQ(Graph("255\n3\n10,0\n0,1,\n10,0.5\n2,\n0,0\n\n").Path(2, 0), (std::vector<int>{2, 1, 0}));
    // Everything at one spot: every path weighs 0.
    Graph heap("255\n4\n0,0\n3,1,\n0,0\n2,0,\n0,0\n3,1,\n0,0\n2,\n");
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to) {
            const std::vector<int> path = heap.Path(from, to);
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(path.front(), from);
            EXPECT_EQ(path.back(), to);
            EXPECT_LE(path.size(), 4u);
        }
}

TEST(ShortestPath, DistancesNeverOverflow) {
    // Three edges, each longer than the largest int, in a chain: 3 times the largest int in all.
    const float far = 3e38f;
    std::vector<WayPoint> list{{{-far, 0}, {1}}, {{far, 0}, {2}}, {{-far, 1}, {3}}, {{far, 1}, {}}};
    std::vector<Node> nodes = DijkstraData::CreateGraph(list);
    EXPECT_EQ(nodes[0].Neighbours[0].Distance, INT_MAX);
    std::vector<Node*> all;
    for (Node& node : nodes) all.push_back(&node);
    hbr::GraphCollection::Dijkstra<GraphPoint> solver(all);
    EXPECT_EQ(Indices(solver.FindShortestPathBetween(nodes[0], nodes[3])), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(nodes[3].TentativeDistance, 3LL * INT_MAX);
}

/// Every shortest path found on random graphs with short edges (many of weight 0), parallel edges and
/// loops: it joins neighbours, visits no node twice and weighs what a plain relaxation gives.
TEST(ShortestPath, MatchesPlainRelaxationOnRandomGraphs) {
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const int count = 2 + static_cast<int>(random() % 30);
        std::vector<WayPoint> list(static_cast<std::size_t>(count));
        std::uniform_real_distribution<float> place(0, round % 2 ? 3.0f : 40.0f);
        for (WayPoint& waypoint : list) waypoint.pos = {place(random), place(random)};
        const int edges = static_cast<int>(random() % (2 * count));
        for (int k = 0; k < edges; ++k)
            list[random() % list.size()].connections.push_back(static_cast<int>(random() % list.size()));
        std::vector<Node> nodes = DijkstraData::CreateGraph(list);
        std::vector<Node*> all;
        for (Node& node : nodes) all.push_back(&node);
        hbr::GraphCollection::Dijkstra<GraphPoint> solver(all);

        const int start = static_cast<int>(random() % list.size());
        // Distances from the start by relaxing every edge until nothing changes.
        std::vector<long long> best(list.size(), std::numeric_limits<long long>::max());
        best[std::size_t(start)] = 0;
        for (bool changed = true; changed;) {
            changed = false;
            for (const Node& node : nodes)
                for (const auto& n : node.Neighbours) {
                    const long long from = best[std::size_t(node.Value.index)];
                    long long& to = best[std::size_t(n.GraphNode->Value.index)];
                    if (from != std::numeric_limits<long long>::max() && from + n.Distance < to) {
                        to = from + n.Distance;
                        changed = true;
                    }
                }
        }
        for (int finish = 0; finish < count; ++finish) {
            const std::vector<Node*> path =
                solver.FindShortestPathBetween(nodes[std::size_t(start)], nodes[std::size_t(finish)]);
            if (best[std::size_t(finish)] == std::numeric_limits<long long>::max()) {
                EXPECT_TRUE(path.empty());
                continue;
            }
            ASSERT_FALSE(path.empty()) << "round " << round << " finish " << finish;
            EXPECT_EQ(path.front(), &nodes[std::size_t(start)]);
            EXPECT_EQ(path.back(), &nodes[std::size_t(finish)]);
            long long weight = 0;
            std::vector<bool> seen(list.size());
            for (std::size_t i = 0; i < path.size(); ++i) {
                EXPECT_FALSE(seen[std::size_t(path[i]->Value.index)]) << "a node twice, round " << round;
                seen[std::size_t(path[i]->Value.index)] = true;
                if (i == 0) continue;
                int lightest = INT_MAX;
                bool joined = false;
                for (const auto& n : path[i - 1]->Neighbours)
                    if (n.GraphNode == path[i]) {
                        joined = true;
                        lightest = std::min(lightest, n.Distance);
                    }
                ASSERT_TRUE(joined) << "round " << round;
                weight += lightest;
            }
            EXPECT_EQ(weight, best[std::size_t(finish)]) << "round " << round << " finish " << finish;
        }
    }
}

}  // namespace
