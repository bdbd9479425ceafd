#pragma once
// Private to kiln_net: what web requests and the streaming client share over libcurl. Nothing outside
// this folder includes it, so libcurl's headers stay out of everyone else's build.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "kiln/net/failure.h"
#include "kiln/net/web_request.h"

namespace kiln::net::detail {

/// The library set-up, the name and TLS-session caches shared by every handle, and spare multi handles
/// for the streaming client (each keeps its own open connections). Safe from any thread. Handles hold a
/// shared_ptr to it, so it lasts until the last exchange has ended.
class Curl {
public:
    Curl();
    ~Curl();
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    CURLSH* Share() const { return share; }
    /// A multi handle for one stream at a time; given back with Release.
    CURLM* TakeMulti();
    void ReleaseMulti(CURLM* multi);

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data data, void* self);

    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
    std::mutex spareLock;
    std::vector<CURLM*> spare;
};

/// The process's Curl; made on first use from any thread.
std::shared_ptr<Curl> SharedCurl();

/// The head of the final answer, assembled from header lines as libcurl hands them over.
struct ResponseHead {
    long status = 0;
    std::string statusLine;
    std::vector<Header> headers;
    bool complete = false;  ///< The head of the answer that the body belongs to has ended.

    void Line(std::string_view line);
    std::optional<std::string> Find(std::string_view name) const;
};

bool IsHttpAddress(std::string_view url);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

/// Options every exchange has: the address, the protocols (http(s), also after redirects), certificate
/// checks, the shared caches, the connect and total time-outs, and the request headers (returned; the
/// caller frees the list once the exchange has ended).
curl_slist* SetCommonOptions(CURL* easy, const Curl& curl, const std::string& url, const Timeouts& timeouts,
                             const std::vector<Header>& headers, char* errorBuffer);

Failure Classify(CURLcode code);
/// The error buffer's text when libcurl wrote one, else the code's own text.
std::string Describe(CURLcode code, const char* errorBuffer);

}  // namespace kiln::net::detail
