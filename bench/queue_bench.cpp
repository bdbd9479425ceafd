// The lock-free queue against the same queue built on 16-byte links (a node pointer and a change
// counter swapped together): a 64-bit link of index and counter must be the quicker of the two.

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "harness.h"
#include "services/lock_free_queue.h"

namespace hbr::bench {
namespace {

constexpr int swaps = 2'000'000;

/// The reference: a first-in-first-out queue of linked nodes with a sentinel and a stack of spare
/// nodes, the same steps as the subject's, but every link a 16-byte atomic of pointer and counter.
class WideLinkQueue {
public:
    WideLinkQueue() {
        Node* sentinel = MakeNode();
        head.store({sentinel, 0});
        tail.store({sentinel, 0});
    }
    WideLinkQueue(const WideLinkQueue&) = delete;
    WideLinkQueue& operator=(const WideLinkQueue&) = delete;

    void Enqueue(std::uint64_t item) {
        Node* node = PopSpare();
        if (node) {
            const Link reused = node->next.load();
            node->next.store({nullptr, reused.count + 1});
        } else {
            node = MakeNode();
        }
        node->item.store(item, std::memory_order_relaxed);
        Link last;
        for (;;) {
            last = tail.load();
            const Link next = last.node->next.load();
            if (!Same(last, tail.load())) continue;
            if (next.node) {
                Swap(tail, last, {next.node, last.count + 1});
                continue;
            }
            if (Swap(last.node->next, next, {node, next.count + 1})) break;
        }
        Swap(tail, last, {node, last.count + 1});
    }

    bool Dequeue(std::uint64_t& item) {
        item = 0;
        for (;;) {
            const Link first = head.load();
            const Link last = tail.load();
            const Link next = first.node->next.load();
            if (!Same(first, head.load())) continue;
            if (!next.node) return false;
            if (first.node == last.node) {
                Swap(tail, last, {next.node, last.count + 1});
                continue;
            }
            const std::uint64_t value = next.node->item.load(std::memory_order_relaxed);
            if (Swap(head, first, {next.node, first.count + 1})) {
                PushSpare(first.node);
                item = value;
                return true;
            }
        }
    }

private:
    struct Node;
    struct Link {
        Node* node = nullptr;
        std::uint64_t count = 0;
    };
    struct Node {
        std::atomic<Link> next{};
        std::atomic<std::uint64_t> item{0};
    };

    static bool Same(const Link& a, const Link& b) { return a.node == b.node && a.count == b.count; }
    static bool Swap(std::atomic<Link>& location, Link expected, Link wanted) {
        return location.compare_exchange_strong(expected, wanted, std::memory_order_acq_rel,
                                                std::memory_order_acquire);
    }

    Node* MakeNode() {
        nodes.push_back(std::make_unique<Node>());  // Only when no spare is left, as in the subject.
        return nodes.back().get();
    }
    void PushSpare(Node* node) {
        node->item.store(0, std::memory_order_relaxed);
        Link top = spares.load();
        for (;;) {
            const Link below = node->next.load();
            node->next.store({top.node, below.count + 1});
            if (Swap(spares, top, {node, top.count + 1})) return;
            top = spares.load();
        }
    }
    Node* PopSpare() {
        Link top = spares.load();
        for (;;) {
            if (!top.node) return nullptr;
            const Link below = top.node->next.load();
            if (Swap(spares, top, {below.node, top.count + 1})) return top.node;
            top = spares.load();
        }
    }

    alignas(64) std::atomic<Link> head{};
    alignas(64) std::atomic<Link> tail{};
    alignas(64) std::atomic<Link> spares{};
    std::vector<std::unique_ptr<Node>> nodes;  ///< Made by the one enqueuing thread.
};

/// One thread: an enqueue and a dequeue, again and again, on a queue that has its nodes.
template <class Queue>
void Swaps(Stopwatch& watch) {
    Queue queue;
    std::uint64_t item = 0, sum = 0;
    for (int i = 0; i < 64; ++i) queue.Enqueue(i);
    while (queue.Dequeue(item)) {
    }
    watch.Start();
    for (int i = 0; i < swaps; ++i) {
        queue.Enqueue(i);
        queue.Dequeue(item);
        sum += item;
    }
    watch.Stop();
    if (sum != std::uint64_t{swaps} * (swaps - 1) / 2) throw std::runtime_error("queue lost an item");
}

}  // namespace

void AddQueueBenchmarks(Harness& harness) {
    using Subject = LockFreeQueue<std::uint64_t>;
    harness.Add({"queue: an enqueue and a dequeue, against 16-byte links", 1, Swaps<WideLinkQueue>,
                 Swaps<Subject>, 5, swaps, "a swap"});
}

}  // namespace hbr::bench
