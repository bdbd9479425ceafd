#pragma once
// How a web exchange can fail, and the time-outs that bound one.

#include <chrono>
#include <stdexcept>
#include <string>

namespace kiln::net {

/// The kind of a failed exchange. The values are the web status codes that the scripts are handed, so a
/// caller may pass them on as they are.
enum class Failure {
    None = 0,
    NameNotResolved = 1,
    ConnectFailed = 2,
    ReceiveFailed = 3,
    SendFailed = 4,
    Cancelled = 6,
    HttpStatus = 7,        ///< The server answered with an error status (400 and above).
    ConnectionClosed = 8,  ///< The connection ended before the whole response had arrived.
    CertificateNotTrusted = 9,
    SecureChannelFailed = 10,
    ProtocolViolation = 11,  ///< Includes a redirect to anything but http(s).
    Timeout = 14,
    ProxyNameNotResolved = 15,
    Unclassified = 16,
    MessageTooLong = 17,
};

/// A failed exchange of the streaming client.
class HttpError : public std::runtime_error {
public:
    HttpError(Failure kind, long status, const std::string& message)
        : std::runtime_error(message), kind(kind), status(status) {}

    Failure Kind() const { return kind; }
    /// The HTTP status of the answer, when one arrived; else 0.
    long Status() const { return status; }

private:
    Failure kind;
    long status;
};

/// Zero means no limit of that kind.
struct Timeouts {
    std::chrono::milliseconds connect{30000};  ///< Name look-up, TCP and TLS set-up.
    std::chrono::milliseconds response{0};     ///< From the start until the response head has arrived.
    std::chrono::milliseconds read{0};         ///< The longest wait for more of the body.
    std::chrono::milliseconds total{0};        ///< The whole exchange.
};

}  // namespace kiln::net
