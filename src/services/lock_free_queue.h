#pragma once
// A lock-free first-in-first-out queue that keeps the nodes leaving it in a lock-free stack of spares:
// how results cross from worker threads to the main thread and records reach the log writer.
//
// Nodes live in an arena of chunks that never move and are named by a 32-bit index. Every shared
// link (the queue's head and tail, the pool's top, a node's next) is one 64-bit word: the index in the
// low half and a change counter in the high half, bumped by every write. A node that leaves a link
// and comes back before another thread's compare-and-swap therefore never matches that thread's stale
// read, and each link swaps with a plain 64-bit compare-and-swap, which is lock-free everywhere and
// about three times quicker than a 16-byte one.
//
// The head and the tail move one node at a time (a batch moves the head by its length), so their
// counters are also their places along the chain: a consumer knows how many linked nodes lie between
// them from the two words alone.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <type_traits>

namespace hbr {

/// What a queue can carry: an integer, a pointer or a small handle, copied in one atomic read. A
/// dequeuer copies the item of a node that another thread may be recycling at that moment and keeps
/// the copy only when its compare-and-swap succeeds, so the copy has to be a single atomic load.
template <class T>
concept QueueItem = std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T> &&
                        sizeof(T) <= sizeof(std::uint64_t) &&
                    std::atomic<T>::is_always_lock_free;

namespace SyncMethods {

/// One compare-and-swap with acquire and release ordering: stores `newValue` when `location` still
/// holds `comparand`, and returns true exactly then.
template <class U>
bool CAS(std::atomic<U>& location, U comparand, U newValue) {
    return location.compare_exchange_strong(comparand, newValue, std::memory_order_acq_rel,
                                            std::memory_order_acquire);
}

}  // namespace SyncMethods

namespace lock_free {

/// A link word: node index (0 for none) and change counter.
using Link = std::uint64_t;

constexpr std::uint32_t IndexOf(Link link) {
    return static_cast<std::uint32_t>(link);
}

/// The change counter of a link; for the head and the tail, its place along the chain.
constexpr std::uint32_t CountOf(Link link) {
    return static_cast<std::uint32_t>(link >> 32);
}

/// The link that replaces `previous` and names `index`: the counter moves on by `steps`.
constexpr Link Relink(Link previous, std::uint32_t index, std::uint32_t steps = 1) {
    return (Link{static_cast<std::uint32_t>(CountOf(previous) + steps)} << 32) | index;
}

}  // namespace lock_free

template <QueueItem T>
struct SingleLinkNode {
    std::atomic<lock_free::Link> Next{0};  ///< Index of the next node, 0 at the end.
    std::atomic<T> Item{T{}};
};

/// Where a queue's nodes live. Chunk k holds 64 << k nodes, so the arena doubles as it grows, never
/// moves a node and never frees one before it is destroyed.
template <QueueItem T>
class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() {
        for (auto& chunk : chunks) delete[] chunk.load(std::memory_order_relaxed);
    }

    /// The node of an index that Make() returned.
    SingleLinkNode<T>& operator[](std::uint32_t index) const {
        const std::uint64_t slot = std::uint64_t{index} - 1 + firstChunkSize;
        const int chunk = std::bit_width(slot) - 1 - firstChunkBits;
        return chunks[chunk].load(std::memory_order_acquire)[slot - (firstChunkSize << chunk)];
    }

    /// A new node (index 1 and up); allocates only when the node is the first of its chunk.
    std::uint32_t Make() {
        const std::uint32_t index = made.fetch_add(1, std::memory_order_relaxed) + 1;
        if (index == 0) throw std::length_error("lock-free queue: more than 2^32 nodes");
        const std::uint64_t slot = std::uint64_t{index} - 1 + firstChunkSize;
        const int chunk = std::bit_width(slot) - 1 - firstChunkBits;
        if (!chunks[chunk].load(std::memory_order_acquire)) {
            auto* fresh = new SingleLinkNode<T>[firstChunkSize << chunk];
            if (!SyncMethods::CAS(chunks[chunk], static_cast<SingleLinkNode<T>*>(nullptr), fresh))
                delete[] fresh;  // Another thread made this chunk first.
        }
        return index;
    }

private:
    static constexpr int firstChunkBits = 6;
    static constexpr std::uint64_t firstChunkSize = std::uint64_t{1} << firstChunkBits;

    std::atomic<std::uint32_t> made{0};
    mutable std::array<std::atomic<SingleLinkNode<T>*>, 33 - firstChunkBits> chunks{};
};

/// A lock-free stack of spare nodes of one arena. The stack hangs from `head.Next`; the sentinel
/// itself is never handed out.
template <QueueItem T>
class LockFreeLinkPool {
public:
    explicit LockFreeLinkPool(NodeArena<T>& arena) : arena(arena) {}

    /// Clears the node's item, so that a spare keeps nothing alive, and makes it the new top.
    void Push(std::uint32_t node) {
        using namespace lock_free;
        SingleLinkNode<T>& spare = arena[node];
        spare.Item.store(T{}, std::memory_order_relaxed);
        Link top = head.Next.load(std::memory_order_acquire);
        for (;;) {
            spare.Next.store(Relink(spare.Next.load(std::memory_order_relaxed), IndexOf(top)),
                             std::memory_order_relaxed);
            if (SyncMethods::CAS(head.Next, top, Relink(top, node))) return;
            top = head.Next.load(std::memory_order_acquire);
        }
    }

    /// Makes a chain of spares the new top in one step: `first` and the nodes that its `Next` links
    /// lead to, up to `last`, whose items are already clear. Nobody else may reach the chain's links.
    void PushChain(std::uint32_t first, std::uint32_t last) {
        using namespace lock_free;
        auto& lastNext = arena[last].Next;
        Link top = head.Next.load(std::memory_order_acquire);
        for (;;) {
            lastNext.store(Relink(lastNext.load(std::memory_order_relaxed), IndexOf(top)),
                           std::memory_order_relaxed);
            if (SyncMethods::CAS(head.Next, top, Relink(top, first))) return;
            top = head.Next.load(std::memory_order_acquire);
        }
    }

    /// Unlinks the top node; false (and node 0) when the pool is empty.
    bool Pop(std::uint32_t& node) {
        using namespace lock_free;
        Link top = head.Next.load(std::memory_order_acquire);
        for (;;) {
            node = IndexOf(top);
            if (node == 0) return false;
            const Link below = arena[node].Next.load(std::memory_order_acquire);
            if (SyncMethods::CAS(head.Next, top, Relink(top, IndexOf(below)))) return true;
            top = head.Next.load(std::memory_order_acquire);
        }
    }

private:
    NodeArena<T>& arena;
    SingleLinkNode<T> head;
};

/// Any number of threads may enqueue and dequeue at once; nothing takes a lock or waits. Items of one
/// thread come out in the order that thread put them in. Once the pool holds as many spare nodes as
/// items were ever waiting at once, the queue allocates nothing.
template <QueueItem T>
class LockFreeQueue {
public:
    LockFreeQueue() {
        const std::uint32_t sentinel = arena.Make();
        head.store(sentinel, std::memory_order_relaxed);
        tail.store(sentinel, std::memory_order_relaxed);
    }
    LockFreeQueue(const LockFreeQueue&) = delete;
    LockFreeQueue& operator=(const LockFreeQueue&) = delete;

    /// Appends an item; never blocks and never fails.
    void Enqueue(T item) {
        using namespace lock_free;
        std::uint32_t node;
        if (trash.Pop(node)) {
            auto& reused = arena[node].Next;
            reused.store(Relink(reused.load(std::memory_order_relaxed), 0), std::memory_order_relaxed);
        } else {
            node = arena.Make();
        }
        arena[node].Item.store(item, std::memory_order_relaxed);
        Link last;
        for (;;) {
            last = tail.load(std::memory_order_acquire);
            auto& lastNext = arena[IndexOf(last)].Next;
            const Link next = lastNext.load(std::memory_order_acquire);
            // Only a node that was still the tail after its next was read can take the new node:
            // a recycled node may show an empty next that belongs to the pool.
            if (last != tail.load(std::memory_order_acquire)) continue;
            if (IndexOf(next) != 0) {
                SyncMethods::CAS(tail, last, Relink(last, IndexOf(next)));  // Help a lagging append.
                continue;
            }
            if (SyncMethods::CAS(lastNext, next, Relink(next, node))) break;
        }
        SyncMethods::CAS(tail, last, Relink(last, node));  // Fails only when another thread moved it on.
    }

    /// Takes the oldest item; false at once, with `item` empty, when the queue is empty.
    bool Dequeue(T& item) {
        using namespace lock_free;
        item = T{};
        for (;;) {
            const Link first = head.load(std::memory_order_acquire);
            const Link last = tail.load(std::memory_order_acquire);
            const Link next = arena[IndexOf(first)].Next.load(std::memory_order_acquire);
            // The head unchanged since it was read means `next` is really the sentinel's next.
            if (first != head.load(std::memory_order_acquire)) continue;
            if (IndexOf(next) == 0) return false;
            if (IndexOf(first) == IndexOf(last)) {
                SyncMethods::CAS(tail, last, Relink(last, IndexOf(next)));  // The tail lags an append.
                continue;
            }
            // The node may be recycled under us; the copy counts only if the head still moves.
            const T value = arena[IndexOf(next)].Item.load(std::memory_order_relaxed);
            if (SyncMethods::CAS(head, first, Relink(first, IndexOf(next)))) {
                trash.Push(IndexOf(first));  // `next` is the new sentinel and keeps the item for now.
                item = value;
                return true;
            }
        }
    }

    /// Takes up to `items.size()` of the oldest items at once, in order, and returns how many it took (0
    /// at once when the queue is empty). The same as that many Dequeues, for a consumer that drains:
    /// the head moves and the spent nodes go back to the pool in one compare-and-swap each, so a
    /// producer at the other end meets the consumer once a batch rather than once an item.
    std::size_t Dequeue(std::span<T> items) {
        using namespace lock_free;
        if (items.empty()) return 0;
        for (;;) {
            const Link first = head.load(std::memory_order_acquire);
            const Link last = tail.load(std::memory_order_acquire);
            const Link next = arena[IndexOf(first)].Next.load(std::memory_order_acquire);
            if (first != head.load(std::memory_order_acquire)) continue;
            if (IndexOf(next) == 0) return 0;
            // Nodes from the head up to the tail are linked and stay in the chain while the head keeps
            // its counter; a tail at the head's place lags an append.
            const auto linked = static_cast<std::int32_t>(CountOf(last) - CountOf(first));
            if (linked <= 0) {
                SyncMethods::CAS(tail, last, Relink(last, IndexOf(next)));
                continue;
            }
            const std::size_t wanted = std::min(items.size(), static_cast<std::size_t>(linked));
            // As in Dequeue, what is read counts only if the head still moves: a node may be recycled
            // under us, and then the walk ends early or reads nonsense that the swap throws away.
            std::uint32_t spent = IndexOf(first), sentinel = IndexOf(next);
            std::size_t taken = 0;
            while (true) {
                items[taken] = arena[sentinel].Item.load(std::memory_order_relaxed);
                if (++taken == wanted) break;
                const std::uint32_t after = IndexOf(arena[sentinel].Next.load(std::memory_order_acquire));
                if (after == 0) break;
                spent = sentinel;
                sentinel = after;
            }
            if (!SyncMethods::CAS(head, first, Relink(first, sentinel, static_cast<std::uint32_t>(taken))))
                continue;
            // The old sentinel and every node taken but the last, still linked in chain order, go back
            // whole; the last taken is the new sentinel and keeps its item until it too leaves.
            for (std::uint32_t node = IndexOf(first);;) {
                arena[node].Item.store(T{}, std::memory_order_relaxed);
                if (node == spent) break;
                node = IndexOf(arena[node].Next.load(std::memory_order_relaxed));
            }
            trash.PushChain(IndexOf(first), spent);
            return taken;
        }
    }

private:
    NodeArena<T> arena;
    alignas(64) std::atomic<lock_free::Link> head{0};  ///< The sentinel, before the oldest item.
    alignas(64) std::atomic<lock_free::Link> tail{0};  ///< The last node, or shortly behind it.
    alignas(64) LockFreeLinkPool<T> trash{arena};
};

}  // namespace hbr
