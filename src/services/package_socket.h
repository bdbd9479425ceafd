#pragma once
// A non-blocking IPv4 TCP client that its owner pumps once a frame: bytes to send are queued and go out
// in later Update calls, received bytes wait in a fixed buffer until read. One thread, the owner's.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hbr {

enum class PackageSocketError {
    None = 0,
    SocketShutdown = 1,
    RecviveBufferNotEnough = 2,
    RecviveTimeout = 3
};

class PackageSocket {
public:
    enum class State { Closed = 0, Connecting = 1, Connected = 2, UserClosed = 3, Error = 4 };

    static constexpr int MemInitSize = 64;       ///< Capacity of a new send buffer.
    static constexpr int MaxSizePerSend = 4096;  ///< Most bytes handed to the system in one send.
    static constexpr int RecvBufferSize = 65537;

    PackageSocket();
    ~PackageSocket();
    PackageSocket(const PackageSocket&) = delete;
    PackageSocket& operator=(const PackageSocket&) = delete;

    std::function<void(bool connected)> OnConnect;
    /// (the system's socket error code, 0 for none; the package error).
    std::function<void(int systemError, PackageSocketError error)> OnDisconnect;
    int ConnectTimeoutSetting = 3000;  ///< Milliseconds a connect may take.

    /// Starts connecting to a host name or IPv4 address. A failure other than the normal in-progress one
    /// throws std::system_error (a name that does not resolve: std::runtime_error).
    void Connect(const std::string& server, int port);
    /// The per-frame pump.
    void Update();
    /// Queues `length` bytes of `buffer` from `start` on. Throws std::out_of_range outside the buffer.
    void Send(std::span<const std::uint8_t> buffer, int start, int length);
    /// Up to `expect` unread bytes, or none when nothing is unread.
    std::optional<std::vector<std::uint8_t>> Read(int expect);
    /// Copies up to `expect` unread bytes into `buff` from `startIndex` on; returns the count. Throws
    /// std::out_of_range when they would not fit.
    int Read(std::span<std::uint8_t> buff, int startIndex, int expect);
    /// Receives what the socket has, then copies up to `expect` unread bytes to `pointer`.
    int Read(void* pointer, int expect);
    /// Closes the connection; the next Update resets.
    void Close();
    void SetError(int socketError, PackageSocketError packageError);
    /// The first IPv4 address of the host, as text, or none.
    static std::optional<std::string> GetIPAddress(const std::string& server);
    std::vector<std::uint8_t> GetMem();
    void FreeMem(std::vector<std::uint8_t> buffer);
    void Reset();
    /// "State:{0} SendQueue:{1}".
    std::string ToString() const;

    State CurState() const { return curState; }
    int LastSystemSocketError() const { return lastSystemSocketError; }
    PackageSocketError LastPackageSocketError() const { return lastPackageSocketError; }
    /// Received bytes not read yet.
    int Unread() const { return RecvBufferEndIndex - RecvBufferBeginIndex; }

private:
    void ProcessConnect();
    void ProcessSend();
    void ProcessReceive();
    /// Poll without waiting; the events that are ready.
    short Poll(short events) const;
    int Take(std::uint8_t* into, int expect);

    State curState = State::Closed;
    std::chrono::steady_clock::time_point CheckTimeout;
    int CurSocket = -1;  ///< -1 while closed.
    int lastSystemSocketError = 0;
    PackageSocketError lastPackageSocketError = PackageSocketError::None;
    std::deque<std::vector<std::uint8_t>> SendQueue;
    int SendQueueStartIndex = 0;
    std::vector<std::vector<std::uint8_t>> FreeMemList;
    std::vector<std::uint8_t> SendBuff;
    std::vector<std::uint8_t> RecvBuffer;
    int RecvBufferBeginIndex = 0;
    int RecvBufferEndIndex = 0;
};

}  // namespace hbr
