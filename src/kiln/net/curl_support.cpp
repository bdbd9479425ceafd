/*
 * Keeps the libcurl state that exchanges share, and translates libcurl's options, header lines and
 * result codes for its clients. A client takes the shared Curl, prepares an easy handle with
 * SetCommonOptions, feeds header lines to ResponseHead until the head is complete, and maps a
 * failed result through Classify and Describe. Locks guard the shared caches and the pool of spare
 * multi handles. The Curl must outlive the handles attached to its share.
 */
#include "kiln/net/curl_support.h"

#include <charconv>

#include "kiln/core/process_state.h"

namespace kiln::net::detail {
namespace {

constexpr size_t kMostSpareMultis = 8;

struct CurlState {
    std::shared_ptr<Curl> curl = std::make_shared<Curl>();
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

Curl::Curl() {
    // Thread-safe and counted by libcurl itself.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Curl::Lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Curl::Unlock);
    // The share keeps this pointer for the lock callbacks, so the object must stay at one address;
    // the deleted copy operations see to that.
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

Curl::~Curl() {
    // The spare multi handles close their kept connections first, then the share goes, and the
    // global clean-up that matches the constructor's set-up comes last.
    for (CURLM* multi : spare) curl_multi_cleanup(multi);
    curl_share_cleanup(share);
    curl_global_cleanup();
}

void Curl::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // Each kind of shared data has its own mutex, so a name look-up does not wait for the TLS
    // sessions. Shared and exclusive access are treated alike.
    static_cast<Curl*>(self)->locks[data].lock();
}

void Curl::Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Curl*>(self)->locks[data].unlock();
}

CURLM* Curl::TakeMulti() {
    {
        std::lock_guard lock(spareLock);
        if (!spare.empty()) {
            // The handle given back last goes out first, as its connections are the likeliest to
            // be still open.
            CURLM* multi = spare.back();
            spare.pop_back();
            return multi;
        }
    }
    CURLM* multi = curl_multi_init();
    if (!multi) throw std::bad_alloc();
    return multi;
}

void Curl::ReleaseMulti(CURLM* multi) {
    {
        std::lock_guard lock(spareLock);
        // The handle must have no easy handle attached by now, since another thread may take it
        // next. With eight spares held, a ninth is closed below, outside the lock, so that closing
        // connections does not hold up other threads.
        if (spare.size() < kMostSpareMultis) {
            spare.push_back(multi);
            return;
        }
    }
    curl_multi_cleanup(multi);
}

std::shared_ptr<Curl> SharedCurl() {
    return ProcessState<CurlState>::Get().curl;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsHttpAddress(std::string_view url) {
    auto starts = [url](std::string_view scheme) {
        return url.size() > scheme.size() && EqualsIgnoringCase(url.substr(0, scheme.size()), scheme);
    };
    return starts("http://") || starts("https://");
}

void ResponseHead::Line(std::string_view line) {
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        // A new answer: an interim one, a redirect, or the final one.
        headers.clear();
        statusLine = std::string(Trim(line));
        status = 0;
        complete = false;
        // For "HTTP/1.1 404 Not Found" the digits after the first blank give 404. Without a
        // readable number the status stays 0.
        size_t blank = statusLine.find(' ');
        if (blank != std::string::npos) {
            std::string_view code = std::string_view(statusLine).substr(blank + 1);
            std::from_chars(code.data(), code.data() + code.size(), status);
        }
        return;
    }
    std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
        // End of a head. Interim answers and the redirects that libcurl goes on to follow have no body of
        // ours; their heads are replaced by the next status line.
        bool interim = status >= 100 && status < 200;
        // A redirect status without a Location has nowhere to lead, so it counts as the final
        // answer.
        bool followed = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                        Find("Location").has_value();
        if (!interim && !followed) complete = true;
        return;
    }
    size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos) return;
    headers.emplace_back(std::string(Trim(trimmed.substr(0, colon))),
                         std::string(Trim(trimmed.substr(colon + 1))));
}

std::optional<std::string> ResponseHead::Find(std::string_view name) const {
    // The first match in order of arrival wins when a name repeats.
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

curl_slist* SetCommonOptions(CURL* easy, const Curl& curl, const std::string& url, const Timeouts& timeouts,
                             const std::vector<Header>& headers, char* errorBuffer) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which do not go well with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SHARE, curl.Share());
    // libcurl writes here during the transfer, so the buffer needs CURL_ERROR_SIZE bytes and must
    // last as long as the handle uses it. The cleared first byte lets Describe tell that nothing
    // was written.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    errorBuffer[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    curl_slist* list = nullptr;
    bool expect = false;
    for (const auto& [name, value] : headers) {
        expect |= EqualsIgnoringCase(name, "Expect");
        // "Name;" is how libcurl sends a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    // Waiting for "100 Continue" before a larger body costs a second with servers that never send it.
    if (!expect) list = curl_slist_append(list, "Expect:");
    // libcurl keeps the pointer and does not copy the list, so the list must last until the
    // transfer has ended.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return list;
}

// An HTTP error status arrives as CURLE_OK, as the common options do not ask libcurl to fail on
// it; the caller has to check the status itself.
Failure Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK: return Failure::None;
        case CURLE_COULDNT_RESOLVE_HOST: return Failure::NameNotResolved;
        case CURLE_COULDNT_RESOLVE_PROXY: return Failure::ProxyNameNotResolved;
        case CURLE_COULDNT_CONNECT: return Failure::ConnectFailed;
        case CURLE_RECV_ERROR: return Failure::ReceiveFailed;
        case CURLE_SEND_ERROR:
        case CURLE_SEND_FAIL_REWIND: return Failure::SendFailed;
        case CURLE_ABORTED_BY_CALLBACK: return Failure::Cancelled;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING: return Failure::ConnectionClosed;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: return Failure::CertificateNotTrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_USE_SSL_FAILED: return Failure::SecureChannelFailed;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING: return Failure::ProtocolViolation;
        case CURLE_OPERATION_TIMEDOUT: return Failure::Timeout;
        case CURLE_FILESIZE_EXCEEDED: return Failure::MessageTooLong;
        default: return Failure::Unclassified;
    }
}

std::string Describe(CURLcode code, const char* errorBuffer) {
    if (errorBuffer && errorBuffer[0]) return errorBuffer;
    return curl_easy_strerror(code);
}

}  // namespace kiln::net::detail
