/*
 * Decodes a length-prefixed binary document into a JsonNode tree and writes such a tree as the
 * text of a Lua table. FromBytes and FromStream both hand a Reader the bytes of one document;
 * FromStream first collects them from the stream. Document and Element call each other for nested
 * documents and share one cursor, with each level passing down the limit its content may not
 * cross. ToLuaString walks a finished tree through Value, which calls itself for objects and
 * arrays. Malformed input ends in a JsonError that gives a byte position.
 */
#include "services/json/json_binary_helper.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

namespace hbr::JsonBinaryHelper {
namespace {

// The span does not own its bytes, so the buffer must outlive the reader. The rule that holds
// everything together is position <= limit <= bytes.size(): every read is checked against the
// limit of the innermost open document.
class Reader {
public:
    /// `origin` is where the first byte lies in the stream the caller knows, for error texts.
    Reader(std::span<const std::uint8_t> bytes, std::size_t origin) : bytes(bytes), origin(origin) {}

    /// A document that must end at or before `limit`.
    JsonNode Document(bool isArray, std::size_t limit, int depth) {
        // Tested before anything is read, so deeply nested input cannot exhaust the call stack.
        // The root has depth 1.
        if (depth > JsonNode::MaxDepth)
            throw JsonError(fmt::format("JsonBinary: documents nest deeper than {} at byte {}",
                                        JsonNode::MaxDepth, origin + position));
        const std::size_t start = position;
        const std::int32_t length = Int32(limit);
        // The length counts its own four bytes and the end byte, so 5 is an empty document.
        // Testing for less than 5 first keeps a negative length out of the unsigned cast.
        if (length < 5 || static_cast<std::size_t>(length) > limit - start)
            throw JsonError(fmt::format("JsonBinary: document length {} at byte {} does not fit its {} bytes",
                                        length, origin + start, limit - start));
        // Elements get the end byte as their limit and cannot run over it. With start 0 and length
        // 9, the elements fill bytes 4 to 7 and the end byte is byte 8, enough for one boolean
        // with a one-letter key.
        const std::size_t endByte = start + static_cast<std::size_t>(length) - 1;
        JsonNode node = isArray ? JsonNode::Array() : JsonNode::Object();
        while (position < endByte) Element(node, endByte, depth);
        ++position;  // The end byte; not checked.
        return node;
    }

private:
    void Element(JsonNode& node, std::size_t limit, int depth) {
        const std::uint8_t tag = Byte(limit);
        // The tag is checked before the key is read, so an unknown one is reported as such and not
        // as a broken key. The position in the message is the byte after the tag.
        switch (static_cast<ByteType>(tag)) {
            case ByteType::Float:
            case ByteType::String:
            case ByteType::Document:
            case ByteType::Array:
            case ByteType::Boolean: break;
            default: throw JsonError(fmt::format("JsonBinary格式解析错误:{} / {}", tag, origin + position));
        }
        std::string key = Key(limit);
        JsonNode value;
        switch (static_cast<ByteType>(tag)) {
            case ByteType::Float: value = JsonNode::Number(Float(limit)); break;
            case ByteType::String: value = JsonNode::String(Text(limit)); break;
            case ByteType::Document: value = Document(false, limit, depth + 1); break;
            case ByteType::Array: value = Document(true, limit, depth + 1); break;
            case ByteType::Boolean: value = JsonNode::Bool(Byte(limit) != 0); break;
        }
        // Array elements carry a key in the data too. It has to be read to reach the value but is
        // then dropped: the order in the data sets the index.
        if (node.IsArray())
            node.Add(std::move(value));
        else
            node.AddField(std::move(key), std::move(value));
    }

    void Need(std::size_t count, std::size_t limit) const {
        // The first test keeps the unsigned subtraction from wrapping, and subtracting instead of
        // adding keeps a huge count from overflowing. The message names the limit, where the data
        // ends, not the cursor.
        if (position > limit || count > limit - position)
            throw JsonError(fmt::format("JsonBinary: unexpected end of data at byte {}", origin + limit));
    }

    std::uint8_t Byte(std::size_t limit) {
        Need(1, limit);
        return bytes[position++];
    }

    std::uint32_t Word(std::size_t limit) {
        Need(4, limit);
        std::uint32_t word = 0;
        // Put together from the lowest byte up, so the result does not depend on the machine's
        // byte order: 00 00 00 3F gives 0x3F000000, which Float reads as 0.5.
        for (int i = 0; i < 4; ++i) word |= std::uint32_t{bytes[position++]} << (8 * i);
        return word;
    }

    std::int32_t Int32(std::size_t limit) { return static_cast<std::int32_t>(Word(limit)); }
    float Float(std::size_t limit) { return std::bit_cast<float>(Word(limit)); }

    std::string Key(std::size_t limit) {
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(position);
        const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(limit);
        // The search stops at the limit, so a key without its 0 byte cannot reach into the
        // enclosing document. An empty key is accepted and takes one byte.
        const auto zero = std::find(begin, end, std::uint8_t{0});
        if (zero == end)
            throw JsonError(fmt::format("JsonBinary: unexpected end of data at byte {}", origin + limit));
        std::string key(begin, zero);
        position += key.size() + 1;
        return key;
    }

    std::string Text(std::size_t limit) {
        const std::size_t at = position;
        const std::int32_t length = Int32(limit);
        // The length counts the closing 0 byte, so 1 is the empty string. "hi" is stored with
        // length 3: two characters are copied and the cursor moves by three. Zero bytes inside the
        // text are kept, since the length decides.
        if (length < 1 || static_cast<std::size_t>(length) > limit - position)
            throw JsonError(fmt::format("JsonBinary: string length {} at byte {} does not fit its {} bytes",
                                        length, origin + at, limit - position));
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(position);
        std::string text(begin, begin + (length - 1));
        position += static_cast<std::size_t>(length);  // The text and its 0 byte, not checked.
        return text;
    }

    std::span<const std::uint8_t> bytes;
    std::size_t origin;
    std::size_t position = 0;
};

// Covers what would end or break a Lua string in single quotes: "it's" becomes "it\'s". Other
// bytes, tabs and UTF-8 among them, pass unchanged.
void Escaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

// The general format of a 32-bit float: up to 7 significant digits ("0.5", "3", "1E+10").
void Number(std::string& out, float number) {
    // NaN and the infinities are handled apart because the G format would write them as "NAN" and
    // "INF". Seven digits hide the noise of widening to double, so 0.1f prints as "0.1"; from
    // 10000000 upward the exponent form is used.
    if (std::isnan(number))
        out += "NaN";
    else if (std::isinf(number))
        out += number > 0 ? "Infinity" : "-Infinity";
    else
        fmt::format_to(std::back_inserter(out), "{:.7G}", static_cast<double>(number));
}

// The depth is the number of tabs before each member, and the closing brace gets one fewer. It
// must be at least 1, or depth - 1 would wrap to a huge count. An object with the one field a =
// true gives a line "{", a line with a tab and "['a']=true,", and a line "}".
void Value(std::string& out, const JsonNode& node, int depth) {
    switch (node.Kind()) {
        case JsonKind::Null: out += "nil"; break;
        case JsonKind::String:
            out += '\'';
            Escaped(out, node.Text());
            out += '\'';
            break;
        case JsonKind::Number: Number(out, node.AsNumber()); break;
        case JsonKind::Bool: out += node.AsBool() ? "true" : "false"; break;
        case JsonKind::Object:
        case JsonKind::Array:
            out += "{\n";
            for (std::size_t i = 0; i < node.Count(); ++i) {
                out.append(static_cast<std::size_t>(depth), '\t');
                // Array elements are written without a key, so Lua numbers them itself, from 1. A
                // null element is written as nil and so still takes up its index.
                if (node.IsObject()) {
                    out += "['";
                    Escaped(out, node.Key(i));
                    out += "']=";
                }
                Value(out, node[i], depth + 1);
                out += ",\n";
            }
            out.append(static_cast<std::size_t>(depth - 1), '\t');
            out += '}';
            break;
    }
}

}  // namespace

JsonNode FromBytes(std::span<const std::uint8_t> buffer, bool isArray) {
    Reader reader(buffer, 0);
    // The root has no tag, so the caller must say whether it is an array. Bytes after the declared
    // length are ignored.
    return reader.Document(isArray, buffer.size(), 1);
}

JsonNode FromStream(std::unique_ptr<std::istream> stream, bool isArray) {
    if (!stream) throw std::invalid_argument("JsonBinaryHelper.FromStream: no stream");
    const std::streamoff start = stream->tellg();
    // A stream that cannot tell its position answers -1; error positions then count from where
    // reading began.
    const std::size_t origin = start < 0 ? 0 : static_cast<std::size_t>(start);
    // Read only as far as the document says, in steps, so that a length that lies costs no more
    // memory than the stream really holds.
    std::vector<std::uint8_t> bytes(4);
    stream->read(reinterpret_cast<char*>(bytes.data()), 4);
    if (stream->gcount() != 4)
        throw JsonError(
            fmt::format("JsonBinary: unexpected end of data at byte {}", origin + stream->gcount()));
    // The four length bytes stay at the front of the buffer, because Document reads the length
    // again itself.
    std::uint32_t declared = 0;
    for (int i = 0; i < 4; ++i) declared |= std::uint32_t{bytes[i]} << (8 * i);
    const std::int32_t length = static_cast<std::int32_t>(declared);
    // This must come before the loop: a negative length cast to an unsigned size would ask for an
    // enormous read.
    if (length < 5) throw JsonError(fmt::format("JsonBinary: document length {} at byte {}", length, origin));
    constexpr std::size_t step = 64 * 1024;
    while (bytes.size() < static_cast<std::size_t>(length)) {
        const std::size_t have = bytes.size();
        // A length of 100000 is read as 4, then 65536, then 34460 bytes. Nothing past the document
        // is requested from the stream.
        const std::size_t want = std::min(step, static_cast<std::size_t>(length) - have);
        bytes.resize(have + want);
        stream->read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(want));
        if (static_cast<std::size_t>(stream->gcount()) != want)
            throw JsonError(fmt::format("JsonBinary: unexpected end of data at byte {}",
                                        origin + have + static_cast<std::size_t>(stream->gcount())));
    }
    Reader reader(bytes, origin);
    return reader.Document(isArray, bytes.size(), 1);
}

std::string ToLuaString(const JsonNode& node) {
    // Only the root must be an object; arrays are written wherever they occur inside it.
    if (!node.IsObject()) throw std::invalid_argument("JsonBinaryHelper.ToLuaString: the node is no object");
    std::string out;
    // A starting capacity that spares small outputs repeated growth, not a limit on the length.
    out.reserve(65535);
    Value(out, node, 1);
    return out;
}

}  // namespace hbr::JsonBinaryHelper
