#pragma once
// The BinaryJson document format, read into a JsonNode tree, and a JsonNode tree written as Lua table
// source.
//
// A document: its total length (signed 32-bit, little-endian, counting itself and the end byte), its
// elements back to back, and an end byte 0. An element: a tag byte (ByteType), a key ended by a 0
// byte, and the value. Every length is checked against the bytes its document has left, and nesting
// is bounded, so a document that lies is an error and never a crash.

#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>

#include "services/json/json_node.h"

namespace hbr::JsonBinaryHelper {

enum class ByteType : std::uint8_t {
    Float = 1,     ///< 4 bytes, IEEE 754 single precision.
    String = 2,    ///< Length counting the 0 byte (signed 32-bit), the UTF-8 bytes, a 0 byte.
    Document = 3,  ///< A nested document, read as an object.
    Array = 4,     ///< A nested document, read as an array: the values in order, keys dropped.
    Boolean = 8,   ///< 1 byte: 0 false, anything else true.
};

constexpr std::uint8_t END_BYTE = 0;

/// Reads one document from the front of `buffer`; `isArray` says what the top level is. Throws
/// JsonError for a malformed or short document, and returns no partial tree.
JsonNode FromBytes(std::span<const std::uint8_t> buffer, bool isArray);

/// The same from a stream, starting at its current position. The stream is closed (dropped) when the
/// read ends, also after a failure.
JsonNode FromStream(std::unique_ptr<std::istream> stream, bool isArray);

/// An object node as Lua table source, a TAB per depth; throws std::invalid_argument for any other kind.
std::string ToLuaString(const JsonNode& node);

}  // namespace hbr::JsonBinaryHelper
