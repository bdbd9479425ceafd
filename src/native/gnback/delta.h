#pragma once
// Deltas between two versions of a text (the operations are described in format.h).

#include <string>
#include <string_view>

namespace vq::gnb {

/// The operations that turn `older` into `newer`. The same texts always give the same bytes.
std::string MakeDelta(std::string_view older, std::string_view newer);

/// `older` with `delta` applied. The result must be `textLength` bytes long; any operation outside
/// `older` or past that length throws PackageError naming `package` and `path`.
std::string ApplyDelta(std::string_view older, std::string_view delta, std::size_t textLength,
                       const std::string& package, std::string_view path);

}  // namespace vq::gnb
