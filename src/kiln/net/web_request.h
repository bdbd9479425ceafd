#pragma once
// Web requests of the main thread: http(s) through one shared set of connections, and `file:` and
// `jar:file:` addresses read from disk and from the app package. A request is an AsyncOperation, so a
// routine can wait for it; the frame loop calls Pump() once a frame, and completions are delivered
// there, on the main thread. Everything here is main-thread only.
//
// Connections are reused, server certificates are checked, and a redirect may only lead to http(s).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiln/core/async_operation.h"
#include "kiln/net/failure.h"
#include "kiln/net/form.h"

namespace kiln::net {

using Header = std::pair<std::string, std::string>;

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    /// An unsent request; `method` is "GET", "POST", "HEAD", "PUT", ...
    static std::shared_ptr<WebRequest> Create(std::string method, std::string url);
    /// An unsent GET.
    static std::shared_ptr<WebRequest> Get(std::string url);
    /// An unsent POST of `body` as `contentType`.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string_view contentType);
    /// An unsent POST of a form, with the form's own Content-Type (and boundary).
    static std::shared_ptr<WebRequest> Post(std::string url, const Form& form);

    ~WebRequest() override;

    // Before Send:
    /// Sets a request header, replacing one of the same name (names compare without case). A name or a
    /// value holding CR or LF, an empty name or a name with ":" is refused with std::invalid_argument.
    void SetHeader(std::string_view name, std::string_view value);
    void SetBody(std::string body);
    void SetTimeouts(const Timeouts& timeouts);
    /// Asks every cache on the way neither to answer from nor to keep this exchange.
    void DisableCaching();
    /// Starts the request. A request is sent once; an address that is neither http(s) nor a file fails
    /// with Failure::Unclassified, delivered at the next Pump like any other result.
    void Send();
    /// Stops a request in flight; it completes with Failure::Cancelled and "Request aborted".
    void Abort();

    const std::string& Method() const { return method; }
    const std::string& Url() const { return url; }
    const std::string& Body() const { return body; }
    const Timeouts& RequestTimeouts() const { return timeouts; }

    // Results, valid once done (progress also before):
    bool IsDone() const override { return done; }
    /// The received share of the body when its length is known; 1 once done.
    float Progress() const override;
    std::uint64_t BytesReceived() const { return received; }
    /// The HTTP status; 0 for file addresses and when no answer came.
    long ResponseCode() const { return responseCode; }
    /// The response body (also the body of an error answer).
    const std::string& Text() const { return text; }
    /// Empty on success; otherwise what went wrong, such as "HTTP/1.1 404 Not Found".
    const std::string& Error() const { return error; }
    Failure FailureKind() const { return failure; }
    /// A header of the final answer (after redirects) by name, compared without case.
    std::optional<std::string> ResponseHeader(std::string_view name) const;

    struct Transfer;  ///< The exchange in flight; private to the implementation.

private:
    friend struct Transfer;
    friend struct NetState;
    friend void Pump();
    WebRequest(std::string method, std::string url);
    void Finish(Failure kind, std::string message);

    std::string method;
    std::string url;
    std::vector<Header> requestHeaders;
    std::string body;
    Timeouts timeouts;
    bool sent = false;

    bool done = false;
    std::uint64_t received = 0;
    std::uint64_t expected = 0;  ///< Length of the body when the answer gave one.
    long responseCode = 0;
    std::string text;
    std::string error;
    Failure failure = Failure::None;
    std::vector<Header> responseHeaders;
    Transfer* transfer = nullptr;
};

/// Advances every request without blocking and delivers the completions. Call once a frame.
void Pump();
/// Waits up to `milliseconds` for network activity or a ready completion; returns at once when no
/// request is in flight. Returns whether a request is in flight or ready to complete.
bool WaitForActivity(int milliseconds);
/// Requests sent and not yet delivered.
std::size_t RequestsInFlight();
/// The most connections open at once to one host; 0 for no limit (the default).
void SetMaxConnectionsPerHost(long connections);

/// Throws std::invalid_argument when `name` or `value` may not be sent as a header.
void CheckHeader(std::string_view name, std::string_view value);

}  // namespace kiln::net
