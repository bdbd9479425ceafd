#pragma once
// Undirected graphs with integer edge weights, and the shortest path between two of their nodes.
//
// A graph is a list of nodes that point at one another. It is built whole and never grows, so the
// pointers stay good for as long as the list lives. A search keeps nothing between calls: it starts by
// marking every node unreached, and what it leaves in the nodes is read by no one afterwards.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "kiln/math/math.h"

namespace hbr::GraphCollection {

/// The length of a path: a sum of edge weights. Edge weights are ints; a sum of them over a path of
/// any length a graph can hold stays far below the limit of this type, so a sum never wraps.
using PathLength = std::int64_t;
/// The tentative distance of a node that no search has reached.
inline constexpr PathLength Unreached = std::numeric_limits<PathLength>::max();

template <class T>
class GraphNode {
public:
    using Node = GraphNode<T>;
    struct Neighbour {
        int Distance = 0;
        Node* GraphNode = nullptr;
    };

    explicit GraphNode(T value) : Value(std::move(value)) {}
    GraphNode(const GraphNode&) = delete;
    GraphNode& operator=(const GraphNode&) = delete;
    GraphNode(GraphNode&&) = default;

    /// An undirected edge: (distance, other) joins this node's list and (distance, this) the other's.
    void AddNeighbour(Node& graphNode, int distance) {
        Neighbours.push_back({distance, &graphNode});
        graphNode.Neighbours.push_back({distance, this});
    }

    std::vector<Neighbour> Neighbours;
    bool Visited = false;
    T Value;
    PathLength TentativeDistance = Unreached;
};

template <class T>
class IPriorityQueue {
public:
    virtual void Push(T item) = 0;
    /// The first item by the queue's order, taken out; none when the queue is empty.
    virtual std::optional<T> Pop() = 0;
    virtual bool Contains(const T& item) const = 0;

protected:
    ~IPriorityQueue() = default;
};

/// A binary heap ordered by a three-way comparer: `Compare{}(x, y)` is below 0 when x comes first,
/// above 0 when y does. Among items that compare equal, the order of popping is not defined.
template <class T, class Compare>
class PriorityQueue final : public IPriorityQueue<T> {
public:
    std::size_t Count() const { return _innerList.size(); }
    void Push(T item) override {
        _innerList.push_back(std::move(item));
        std::push_heap(_innerList.begin(), _innerList.end(), Later{_comparer});
    }
    std::optional<T> Pop() override {
        if (_innerList.empty()) return std::nullopt;
        std::pop_heap(_innerList.begin(), _innerList.end(), Later{_comparer});
        T first = std::move(_innerList.back());
        _innerList.pop_back();
        return first;
    }
    bool Contains(const T& item) const override {
        return std::find(_innerList.begin(), _innerList.end(), item) != _innerList.end();
    }
    /// Empties the queue; its storage is kept for the next search.
    void Clear() { _innerList.clear(); }

private:
    /// The heap keeps its greatest item by this order on top: the one that comes first.
    struct Later {
        const Compare& compare;
        bool operator()(const T& x, const T& y) const { return compare(x, y) > 0; }
    };

    std::vector<T> _innerList;
    Compare _comparer;
};

/// A node in the queue of a search, with the tentative distance it had when it was queued. A node is
/// queued again each time its distance drops; the entries it leaves behind are skipped when popped.
template <class T>
struct QueuedNode {
    PathLength TentativeDistance = Unreached;
    GraphNode<T>* node = nullptr;
    friend bool operator==(const QueuedNode&, const QueuedNode&) = default;
};

/// Orders queued nodes by tentative distance, the nearest first.
template <class T>
struct CompareNeighbour {
    int operator()(const QueuedNode<T>& x, const QueuedNode<T>& y) const {
        if (y.TentativeDistance < x.TentativeDistance) return 1;
        if (x.TentativeDistance < y.TentativeDistance) return -1;
        return 0;
    }
};

template <class T>
class Dijkstra {
public:
    using Node = GraphNode<T>;

    explicit Dijkstra(std::vector<Node*> graph) : _graph(std::move(graph)) {}

    /// The nodes of a shortest path from `start` to `finish`, both included; empty when `finish`
    /// cannot be reached; [start] when they are the same node.
    ///
    /// Among equally short paths, the one taken is found backwards from `finish`: at each node, the
    /// first entry of its neighbour list that leads to a node one edge nearer the start. A node is never
    /// stepped on twice, so edges of weight 0 cannot turn the walk round; should it run into a node with
    /// no way on, it backs out and takes the next entry where it came from.
    std::vector<Node*> FindShortestPathBetween(Node& start, Node& finish) {
        Search(start, finish);
        if (finish.TentativeDistance == Unreached) return {};
        finish.Visited = true;
        if (&start == &finish) return {&start};
        return Rebuild(start, finish);
    }

private:
    /// Settles every node whose distance is at most the finish's. Those are the only nodes a shortest
    /// path to the finish can pass, and every one of them ends with the distance and the mark that a
    /// search of the whole graph would give it.
    void Search(Node& start, Node& finish) {
        for (Node* node : _graph) {
            node->Visited = false;
            node->TentativeDistance = Unreached;
        }
        _unvistedNodes.Clear();
        start.TentativeDistance = 0;
        _unvistedNodes.Push({0, &start});
        PathLength finishDistance = Unreached;
        while (std::optional<QueuedNode<T>> next = _unvistedNodes.Pop()) {
            Node& current = *next->node;
            if (current.Visited || next->TentativeDistance != current.TentativeDistance) continue;
            if (current.TentativeDistance > finishDistance) break;
            for (const typename Node::Neighbour& neighbour : current.Neighbours) {
                Node& other = *neighbour.GraphNode;
                if (other.Visited) continue;
                const PathLength through = current.TentativeDistance + neighbour.Distance;
                if (through < other.TentativeDistance) {
                    other.TentativeDistance = through;
                    _unvistedNodes.Push({through, &other});
                }
            }
            current.Visited = true;
            if (&current == &finish) finishDistance = current.TentativeDistance;
        }
        _unvistedNodes.Clear();
    }

    /// The walk back from the finish. A node stepped on loses its mark, which keeps the walk from
    /// coming back to it, whether it is still on the path or was backed out of.
    std::vector<Node*> Rebuild(Node& start, Node& finish) {
        struct Step {
            Node* node;
            std::size_t next;  ///< The neighbour entry to try next.
        };
        std::vector<Step> trail{{&finish, 0}};
        finish.Visited = false;
        while (!trail.empty() && trail.back().node != &start) {
            Step& step = trail.back();
            const std::vector<typename Node::Neighbour>& entries = step.node->Neighbours;
            const PathLength distance = step.node->TentativeDistance;
            Node* onward = nullptr;
            while (step.next < entries.size() && !onward) {
                const typename Node::Neighbour& entry = entries[step.next++];
                if (entry.GraphNode->Visited &&
                    entry.GraphNode->TentativeDistance == distance - entry.Distance)
                    onward = entry.GraphNode;
            }
            if (!onward) {
                trail.pop_back();
                continue;
            }
            onward->Visited = false;
            trail.push_back({onward, 0});
        }
        // Every settled node but the start has a neighbour one edge nearer, so the walk reaches it.
        std::vector<Node*> path;
        path.reserve(trail.size());
        for (auto step = trail.rbegin(); step != trail.rend(); ++step) path.push_back(step->node);
        return path;
    }

    std::vector<Node*> _graph;
    PriorityQueue<QueuedNode<T>, CompareNeighbour<T>> _unvistedNodes;
};

/// A waypoint of a map: a point of the ground plane (x is the world x, y the world z) and the indices of
/// the waypoints it joins, as the waypoint file lists them.
struct WayPoint {
    kiln::Vector2 pos{0};
    std::vector<int> connections;
};

/// The value of a graph node: where its waypoint lies and its index in the waypoint file.
struct GraphPoint {
    GraphPoint(int index, kiln::Vector2 pos) : pos(pos), index(index) {}
    kiln::Vector2 pos;
    int index;
};

}  // namespace hbr::GraphCollection
