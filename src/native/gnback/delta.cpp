/*
 * Encodes a newer text as copies out of an older one plus literal inserts, and rebuilds it from
 * them. MakeDelta indexes the older text by short windows and scans the newer one greedily;
 * ApplyDelta replays the operations in order, appending to its result. A copy holds just an offset
 * and a length, so both need the same older text.
 */
#include "native/gnback/delta.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "native/gnback/format.h"

namespace vq::gnb {
namespace {

/// Shortest copy worth an operation (9 bytes of its own).
constexpr std::size_t minimumMatch = 12;
// Must fit the 64-bit key of WindowAt, and stay within minimumMatch or the shortest useful matches
// would go unseen.
constexpr std::size_t window = 8;
/// Places kept per window, so runs of one character cost no more than this per byte.
constexpr std::size_t placesPerWindow = 8;

// Needs `window` bytes from `at` on. The value depends on the machine's byte order, which is
// harmless as it is only a lookup key and is never written to the delta.
std::uint64_t WindowAt(std::string_view text, std::size_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, text.data() + at, window);
    return value;
}

void PutInsert(std::string& delta, std::string_view bytes) {
    if (bytes.empty()) return;
    delta.push_back(static_cast<char>(DeltaOp::Insert));
    PutU32(delta, static_cast<std::uint32_t>(bytes.size()));
    delta.append(bytes);
}

void PutCopy(std::string& delta, std::size_t offset, std::size_t length) {
    delta.push_back(static_cast<char>(DeltaOp::Copy));
    PutU32(delta, static_cast<std::uint32_t>(offset));
    PutU32(delta, static_cast<std::uint32_t>(length));
}

}  // namespace

std::string MakeDelta(std::string_view older, std::string_view newer) {
    std::string delta;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> places;
    if (older.size() >= window) {
        places.reserve(older.size());
        for (std::size_t at = 0; at + window <= older.size(); ++at) {
            auto& list = places[WindowAt(older, at)];
            if (list.size() < placesPerWindow) list.push_back(static_cast<std::uint32_t>(at));
        }
    }
    std::size_t pending = 0;  // start of the bytes not yet covered by an operation
    std::size_t at = 0;
    while (at + window <= newer.size()) {
        std::size_t bestLength = 0, bestPlace = 0;
        if (auto found = places.find(WindowAt(newer, at)); found != places.end()) {
            for (std::uint32_t place : found->second) {
                std::size_t length = 0;
                while (place + length < older.size() && at + length < newer.size() &&
                       older[place + length] == newer[at + length])
                    ++length;
                // Strictly longer, so on a tie the earliest place wins.
                if (length > bestLength) bestLength = length, bestPlace = place;
            }
        }
        // Too short to pay for a copy: the byte stays pending and goes out with the next insert.
        if (bestLength < minimumMatch) {
            ++at;
            continue;
        }
        // Grows the match backwards over pending bytes, which helps when an earlier place was left
        // out because its window's list was full. It stops at `pending`, as bytes before that are
        // already encoded.
        while (bestPlace > 0 && at > pending && older[bestPlace - 1] == newer[at - 1])
            --bestPlace, --at, ++bestLength;
        // For "abcdefghijklmnop" becoming "XXabcdefghijklmnop", this inserts "XX", then copies 16
        // bytes from offset 0.
        PutInsert(delta, newer.substr(pending, at - pending));
        PutCopy(delta, bestPlace, bestLength);
        at += bestLength;
        pending = at;
    }
    // The tail after the last copy; a newer text shorter than a window comes here whole.
    PutInsert(delta, newer.substr(pending));
    return delta;
}

std::string ApplyDelta(std::string_view older, std::string_view delta, std::size_t textLength,
                       const std::string& package, std::string_view path) {
    auto fail = [&](const char* what) {
        return PackageError("script package '" + package + "': the change to '" + std::string(path) + "' " +
                            what);
    };
    // A text can only grow by what the delta inserts, so a stated length beyond that is a lie that must
    // not become an allocation.
    if (textLength > older.size() + delta.size()) throw fail("states a length it cannot have");
    std::string text;
    text.reserve(textLength);
    ByteReader reader(delta, package);
    while (!reader.AtEnd()) {
        const auto op = static_cast<DeltaOp>(reader.U8());
        if (op == DeltaOp::Copy) {
            const std::uint32_t offset = reader.U32();
            const std::uint32_t length = reader.U32();
            // The offset is tested first so the subtraction cannot wrap: with 100 older bytes,
            // offset 90 allows a length of at most 10.
            if (offset > older.size() || length > older.size() - offset)
                throw fail("copies from outside the older text");
            // The text never exceeds textLength, because both operations check before appending,
            // so this difference cannot wrap either.
            if (length > textLength - text.size()) throw fail("runs past its stated length");
            text.append(older.substr(offset, length));
        } else if (op == DeltaOp::Insert) {
            const std::uint32_t length = reader.U32();
            if (length > textLength - text.size()) throw fail("runs past its stated length");
            text.append(reader.Bytes(length));
        } else {
            throw fail("holds an unknown operation");
        }
    }
    if (text.size() != textLength) throw fail("ends before its stated length");
    return text;
}

}  // namespace vq::gnb
