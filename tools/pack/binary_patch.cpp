#include "tools/pack/binary_patch.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tools/pack/content.h"

namespace hbr::pack {
namespace {

constexpr std::size_t kMatch = 16;  ///< Shorter runs cost more as segments than as patch bytes.
constexpr std::uint64_t kMultiplier = 0x100000001b3;

std::uint64_t Hash(const char* bytes) {
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < kMatch; ++i) hash = hash * kMultiplier + static_cast<unsigned char>(bytes[i]);
    return hash;
}

/// kMultiplier to the power kMatch - 1, which takes the leaving byte out of a rolling hash.
std::uint64_t Leaving() {
    std::uint64_t power = 1;
    for (std::size_t i = 1; i < kMatch; ++i) power *= kMultiplier;
    return power;
}

/// Where each hashed run first occurs in the base: open addressing over a power-of-two table, probing on.
class FirstIndex {
public:
    explicit FirstIndex(std::size_t count) {
        std::size_t size = 16;
        while (size < count * 2) size <<= 1;
        slots.resize(size);
        mask = size - 1;
    }
    /// Keeps the first position given for a hash.
    void Add(std::uint64_t hash, std::uint32_t at) {
        for (std::size_t slot = Slot(hash);; slot = (slot + 1) & mask) {
            if (!slots[slot].used) {
                slots[slot] = {hash, at, true};
                return;
            }
            if (slots[slot].hash == hash) return;
        }
    }
    /// The first position of a hash, or -1.
    std::int64_t Find(std::uint64_t hash) const {
        for (std::size_t slot = Slot(hash);; slot = (slot + 1) & mask) {
            if (!slots[slot].used) return -1;
            if (slots[slot].hash == hash) return slots[slot].at;
        }
    }

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::uint32_t at = 0;
        bool used = false;
    };
    std::size_t Slot(std::uint64_t hash) const {
        return (hash ^ (hash >> 29)) * 0x9e3779b97f4a7c15 >> 20 & mask;
    }

    std::vector<Entry> slots;
    std::size_t mask = 0;
};

class Builder {
public:
    void Copy(std::size_t offset, std::size_t size) {
        if (size == 0) return;
        if (!out.segments.empty() && !out.segments.back().isPatch &&
            static_cast<std::size_t>(out.segments.back().offset) + out.segments.back().size == offset) {
            out.segments.back().size += static_cast<std::int32_t>(size);
            return;
        }
        out.segments.push_back({static_cast<std::int32_t>(offset), static_cast<std::int32_t>(size), false});
    }
    void Literal(std::string_view bytes) {
        if (bytes.empty()) return;
        if (!out.segments.empty() && out.segments.back().isPatch)
            out.segments.back().size += static_cast<std::int32_t>(bytes.size());
        else
            out.segments.push_back(
                {static_cast<std::int32_t>(out.patch.size()), static_cast<std::int32_t>(bytes.size()), true});
        out.patch.append(bytes);
    }
    BinaryPatch Finish() { return std::move(out); }

private:
    BinaryPatch out;
};

}  // namespace

BinaryPatch MakeBinaryPatch(std::string_view base, std::string_view target) {
    constexpr auto limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (base.size() > limit || target.size() > limit)
        throw PackError("a binary patch takes files below 2 GiB");
    Builder builder;
    if (base.size() < kMatch || target.size() < kMatch) {
        builder.Literal(target);
        return builder.Finish();
    }

    // Where each run of kMatch bytes first occurs in the base; for large bases only every stride-th
    // position is kept, which still finds every match of kMatch + stride - 1 bytes or more.
    const std::size_t stride = std::max<std::size_t>(1, base.size() >> 22);
    const std::uint64_t leaving = Leaving();
    FirstIndex first(base.size() / stride + 1);
    std::uint64_t rolling = Hash(base.data());
    for (std::size_t at = 0;; ++at) {
        if (at % stride == 0) first.Add(rolling, static_cast<std::uint32_t>(at));
        if (at + kMatch >= base.size()) break;
        rolling = (rolling - static_cast<unsigned char>(base[at]) * leaving) * kMultiplier +
                  static_cast<unsigned char>(base[at + kMatch]);
    }

    std::size_t pending = 0;  ///< Start of the bytes not yet covered by a segment.
    std::size_t at = 0;
    std::uint64_t hash = Hash(target.data());
    while (at + kMatch <= target.size()) {
        const std::int64_t found = first.Find(hash);
        if (found >= 0 && std::memcmp(base.data() + found, target.data() + at, kMatch) == 0) {
            const auto from = static_cast<std::size_t>(found);
            std::size_t length = kMatch;
            while (from + length < base.size() && at + length < target.size() &&
                   base[from + length] == target[at + length])
                ++length;
            // The match may also reach back into bytes not yet covered.
            std::size_t back = 0;
            while (back < at - pending && back < from && base[from - back - 1] == target[at - back - 1])
                ++back;
            builder.Literal(target.substr(pending, at - back - pending));
            builder.Copy(from - back, length + back);
            at += length;
            pending = at;
            if (at + kMatch <= target.size()) hash = Hash(target.data() + at);
            continue;
        }
        if (at + kMatch < target.size())
            hash = (hash - static_cast<unsigned char>(target[at]) * leaving) * kMultiplier +
                   static_cast<unsigned char>(target[at + kMatch]);
        ++at;
    }
    builder.Literal(target.substr(pending));
    return builder.Finish();
}

}  // namespace hbr::pack
