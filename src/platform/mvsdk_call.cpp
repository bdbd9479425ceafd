/*
 * Opens the native mvsdk library on first need, looks up its functions by name and converts data
 * that crosses the border to it. Resolve keeps the open handle and each address it has found in
 * one process-wide Library behind a mutex, so SetLibraryPath has to come before the first
 * successful open to matter. CopyText and ByteCount guard the text and sizes exchanged with C
 * code. The MVSDKCall methods create the callback object on Start, and log each purchase call
 * before passing it to mvsdk::Call.
 */
#include "platform/mvsdk_call.h"

#include <array>
#include <climits>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <dlfcn.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "platform/mvsdk_callback.h"

namespace hbr {
namespace mvsdk {
namespace {

/// The opened library and the addresses looked up in it. The library stays loaded for the process
/// (it may still be calling back from its own threads), so it is never closed.
struct Library {
    // Guards all the fields below; SetLibraryPath and Resolve hold it for their whole body.
    std::mutex lock;
    std::string path;
    void* handle = nullptr;
    // One slot per Entry value, with null meaning not found yet.
    std::array<void*, static_cast<std::size_t>(Entry::Count)> addresses{};
};

Library& Lib() {
    return kiln::ProcessState<Library>::Get();
}

/// The library's file: its name as a shared library, next to the executable.
std::string NextToExecutable() {
    const std::string file = "lib" + std::string(MVSDKCall::MVSDKLIB) + ".so";
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the executable's path the bare file name is returned, and dlopen then looks for it
    // in the system's library search path.
    if (error) return file;
    return (exe.parent_path() / file).string();
}

}  // namespace

// Has no effect once the library is open. After a failed open a new path is used on the next
// Resolve, and an empty path brings back the default location.
void SetLibraryPath(std::string path) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    lib.path = std::move(path);
}

// The cache is keyed by entry alone: on a hit the name is not looked at, so each entry must be
// used with one fixed name.
void* Resolve(Entry entry, const char* name) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    // A reference into the table, so the dlsym result assigned below is stored for later calls. A
    // failed lookup leaves null and is tried again next time.
    void*& address = lib.addresses[static_cast<std::size_t>(entry)];
    if (address) return address;
    if (!lib.handle) {
        const std::string path = lib.path.empty() ? NextToExecutable() : lib.path;
        // RTLD_NOW makes unresolved symbols fail here, where the error can be reported, instead of
        // at a later call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded
        // afterwards.
        lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle) {
            const char* why = dlerror();
            throw MissingEntryPoint(std::string("mvsdk: cannot open ") + path + " for " + name + ": " +
                                    (why ? why : "unknown error"));
        }
    }
    dlerror();
    address = dlsym(lib.handle, name);
    if (!address) throw MissingEntryPoint(std::string("mvsdk: no entry point ") + name);
    return address;
}

// Null stays an absent Text and "" becomes an empty one. The result is valid UTF-8 whatever bytes
// come in.
Text CopyText(const char* text) {
    if (!text) return std::nullopt;
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p;
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0;
        // The closing zero is not a continuation byte, so a sequence cut short fails here before
        // anything past the end is read.
        for (int i = 1; valid && i < length; ++i) valid = (p[i] & 0xC0) == 0x80;
        if (valid && length > 1) {
            // Reject overlong forms, surrogates and values past U+10FFFF.
            std::uint32_t cp = c & (0x7F >> length);
            // The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9, which is at least 0x80 and
            // passes. C0 80 gives 0, below 0x80, and is refused as overlong.
            for (int i = 1; i < length; ++i) cp = (cp << 6) | (p[i] & 0x3F);
            static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= least[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (valid) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
            p += length;
        } else {
            // Writes the replacement character and moves on by one byte only, so valid text right
            // after a bad byte is kept. C0 80 therefore yields two replacements.
            out += "\xEF\xBF\xBD";
            ++p;
        }
    }
    return out;
}

// The size must fit a signed 32-bit count: 2147483647 bytes pass, and one more throws instead of
// wrapping to a negative number.
std::int32_t ByteCount(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("mvsdk: " + std::to_string(bytes.size()) +
                                " bytes are more than one call takes");
    return static_cast<std::int32_t>(bytes.size());
}

}  // namespace mvsdk

void MVSDKCall::Start() {
    kiln::debug::Log("MVSDKCall Start", this);
    callBack = MVSDKCallBackBase::Create<MVSDKCallBack>();
}

namespace {
// For log lines only: absent and empty texts look the same here, while the call itself still
// receives the original Text. The view is valid as long as that text is.
std::string_view Shown(const Text& text) {
    return text ? std::string_view(*text) : std::string_view();
}
}  // namespace

bool MVSDKCall::API_IAP_OrderStart(const Text& _kItem, const Text& _kPayload, std::int32_t _nSubsType) {
    std::string line(TAG);
    line += "call API_IAP_OrderStart: ";
    line += Shown(_kItem);
    line += '/';
    line += Shown(_kPayload);
    line += '/';
    line += std::to_string(_nSubsType);
    // Logged before the call, so the line is there even if the call throws. An absent item with
    // payload "p" and type 1 shows as "/p/1".
    kiln::debug::Log(line);
    return mvsdk::Call<E::IAP_OrderStart>(_kItem, _kPayload, _nSubsType);
}

void MVSDKCall::API_IAP_OrderFinish(const Text& _kItem, const Text& _kPayload) {
    std::string line(TAG);
    line += "call API_IAP_OrderFinish: ";
    line += Shown(_kItem);
    line += '/';
    line += Shown(_kPayload);
    kiln::debug::Log(line);
    mvsdk::Call<E::IAP_OrderFinish>(_kItem, _kPayload);
}

void MVSDKCall::API_IAP_OrderRetry() {
    kiln::debug::Log(std::string(TAG) + "call API_IAP_OrderRetry");
    mvsdk::Call<E::IAP_OrderRetry>();
}

}  // namespace hbr
