/*
 * Collects the parts of a form and encodes them as one request body. Until a binary part is added
 * the body is url-encoded; from then on it is multipart, and each further part has the boundary
 * checked again. A later part can therefore change the boundary, so ContentType and Data belong
 * together and are read after the last part is added.
 */
#include "kiln/net/form.h"

#include <random>

namespace kiln::net {
namespace {

bool Mentions(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::string FormEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // The bytes are unsigned so that `c >> 4` stays within 0 to 15 for those above 127. As an
    // example, '&' is 0x26 and becomes "%26".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '*') {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

void Form::AddField(std::string name, std::string value) {
    parts.push_back({std::move(name), std::move(value), {}, {}, false});
    if (multipart) ChooseBoundary();
}

void Form::AddBinaryData(std::string name, std::string bytes, std::string fileName, std::string mimeType) {
    if (mimeType.empty()) mimeType = "application/octet-stream";
    parts.push_back({std::move(name), std::move(bytes), std::move(fileName), std::move(mimeType), true});
    multipart = true;
    // Text fields added earlier were not checked against a boundary, so the choice looks at all
    // parts, not just this one.
    ChooseBoundary();
}

void Form::ChooseBoundary() {
    auto clashes = [this] {
        // An empty boundary counts as a clash, so the first call makes one; after that, a boundary
        // that still fits is kept.
        if (boundary.empty()) return true;
        for (const auto& part : parts)
            if (Mentions(part.value, boundary) || Mentions(part.name, boundary) ||
                Mentions(part.fileName, boundary))
                return true;
        return false;
    };
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the 62 letters and digits and the closing null, 63 in all, so the indexes run
    // from 0 to 61.
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    while (clashes()) {
        boundary = "----kiln";
        for (int i = 0; i < 32; ++i) boundary += kLetters[pick(random)];
    }
}

std::string Form::ContentType() const {
    if (!multipart) return "application/x-www-form-urlencoded";
    return "multipart/form-data; boundary=" + boundary;
}

std::string Form::Data() const {
    std::string data;
    if (!multipart) {
        for (const auto& part : parts) {
            // Each part adds at least "=", so `data` is empty only before the first one.
            if (!data.empty()) data += '&';
            data += FormEncode(part.name);
            data += '=';
            data += FormEncode(part.value);
        }
        return data;
    }
    // Names and file names are quoted; a quote or line break in them would end the header early.
    auto quoted = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (c == '"')
                out += "%22";
            else if (c == '\r')
                out += "%0D";
            else if (c == '\n')
                out += "%0A";
            else
                out += c;
        }
        return out;
    };
    for (const auto& part : parts) {
        data += "--" + boundary + "\r\n";
        data += "Content-Disposition: form-data; name=\"" + quoted(part.name) + "\"";
        if (part.binary && !part.fileName.empty()) data += "; filename=\"" + quoted(part.fileName) + "\"";
        data += "\r\n";
        if (part.binary)
            data += "Content-Type: " + quoted(part.mimeType) + "\r\n";
        else
            data += "Content-Type: text/plain; charset=utf-8\r\n";
        data += "\r\n";
        data += part.value;
        // This line break belongs to the delimiter that follows, not to the value, so the receiver
        // gets the value's bytes unchanged.
        data += "\r\n";
    }
    data += "--" + boundary + "--\r\n";
    return data;
}

}  // namespace kiln::net
