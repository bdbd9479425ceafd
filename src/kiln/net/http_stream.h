#pragma once
// The blocking HTTP client of worker threads: a GET whose body is read in pieces as it arrives. Each
// stream belongs to the thread that uses it; any number of threads may run their own streams at once.
// Connections are reused between streams, certificates are checked, and redirects lead to http(s) only.
// A stop requested from any thread ends the wait of Open or Read at once, as a cancelled exchange.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/net/failure.h"

namespace kiln::net {

class HttpStream {
public:
    /// Sends a GET and waits until the head of the answer has arrived. `timeouts.response` bounds that
    /// wait, `timeouts.read` each later Read. Throws std::invalid_argument for an address that is not
    /// http(s), and HttpError for a failed exchange or an answer with an error status (Failure::HttpStatus).
    /// Once `stop` is requested, Open and every later Read throw HttpError with Failure::Cancelled.
    static std::unique_ptr<HttpStream> Open(const std::string& url, const Timeouts& timeouts = {},
                                            std::stop_token stop = {});
    /// Whether Open takes the address: http or https.
    static bool Accepts(std::string_view url);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    long Status() const;
    /// A header of the answer by name, compared without case.
    std::optional<std::string> Header(std::string_view name) const;
    /// The body length that the answer announced, if it did.
    std::optional<std::uint64_t> ContentLength() const;

    /// Fills `into` with the next bytes of the body, waiting for at least one; returns how many, or 0 at
    /// the end of the body. Throws HttpError when the exchange fails (a cut-short body is
    /// Failure::ConnectionClosed, a stall longer than the read time-out Failure::Timeout).
    std::size_t Read(std::span<char> into);

    struct Exchange;  ///< Private to the implementation.

private:
    explicit HttpStream(std::unique_ptr<Exchange> exchange);
    std::unique_ptr<Exchange> exchange;
};

}  // namespace kiln::net
