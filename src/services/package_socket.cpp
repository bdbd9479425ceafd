/*
 * Runs a TCP connection as a state machine that Update advances one step a call, with zero-wait
 * polls and a non-blocking socket. Connect leaves it Connecting; Update then finds it connected or
 * timed out, and once connected sends from the queue before it receives. Failures on an open
 * connection are only recorded by SetError, and the following Update resets and reports them
 * through OnDisconnect. Reset is the common way back to Closed, from where Connect can start
 * again.
 */
#include "services/package_socket.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kiln/core/log_stream.h"

namespace hbr {
namespace {

/// Outcomes that only mean "not now": the pump tries again next frame.
bool IsTransient(int error) {
    return error == EINTR || error == EWOULDBLOCK || error == EAGAIN;
}

const char* StateName(PackageSocket::State state) {
    switch (state) {
        case PackageSocket::State::Closed: return "Closed";
        case PackageSocket::State::Connecting: return "Connecting";
        case PackageSocket::State::Connected: return "Connected";
        case PackageSocket::State::UserClosed: return "UserClosed";
        case PackageSocket::State::Error: return "Error";
    }
    return "Unknown";
}

std::optional<sockaddr_in> Resolve(const std::string& server, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    // No service is passed, so the port is filled in below. The lookup itself may block, although
    // the socket does not.
    if (getaddrinfo(server.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    sockaddr_in address;
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

PackageSocket::PackageSocket() : SendBuff(MaxSizePerSend), RecvBuffer(RecvBufferSize) {
    Reset();
}

PackageSocket::~PackageSocket() {
    Reset();
}

void PackageSocket::Connect(const std::string& server, int port) {
    // Reset comes before the checks, so a bad port or an unknown host still ends the earlier
    // connection and drops its queue. Bytes queued before Connect are dropped as well.
    Reset();
    if (port < 0 || port > 65535) throw std::out_of_range("not a port: " + std::to_string(port));
    auto address = Resolve(server, port);
    if (!address) throw std::runtime_error("cannot resolve " + server);
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "cannot create a socket");
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 &&
        errno != EINPROGRESS && errno != EWOULDBLOCK) {
        // Saved first because close may overwrite errno.
        int error = errno;
        close(descriptor);
        throw std::system_error(error, std::generic_category(), "cannot connect to " + server);
    }
    CurSocket = descriptor;
    curState = State::Connecting;
    CheckTimeout = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConnectTimeoutSetting);
}

void PackageSocket::Update() {
    switch (curState) {
        case State::Connecting: ProcessConnect(); break;
        case State::Connected:
            ProcessSend();
            ProcessReceive();
            break;
        case State::UserClosed: Reset(); break;
        case State::Error: {
            // The codes are copied and the reset done before the callback, so a handler may call
            // Connect at once without its new socket being closed here.
            int systemError = lastSystemSocketError;
            PackageSocketError packageError = lastPackageSocketError;
            Reset();
            if (OnDisconnect) OnDisconnect(systemError, packageError);
            break;
        }
        case State::Closed: break;
    }
}

short PackageSocket::Poll(short events) const {
    pollfd entry{CurSocket, events, 0};
    // A zero timeout returns at once; a failed poll and a socket with nothing ready both give 0.
    if (poll(&entry, 1, 0) <= 0) return 0;
    return entry.revents;
}

void PackageSocket::ProcessConnect() {
    bool connected = false;
    if (Poll(POLLOUT) & POLLOUT) {
        // A refused connect leaves the socket writable too, and its error is reported only once: only a
        // socket that has a peer is connected.
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        connected = getpeername(CurSocket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
    }
    if (connected) {
        // The state goes first, so that a callback that closes or sends sees a connected socket.
        curState = State::Connected;
        if (OnConnect) OnConnect(true);
    } else if (std::chrono::steady_clock::now() >= CheckTimeout) {
        // A refused connect also ends here, once the timeout has passed. Resetting first lets the
        // callback start another Connect.
        Reset();
        if (OnConnect) OnConnect(false);
    }
}

void PackageSocket::ProcessSend() {
    if (!(Poll(POLLOUT) & POLLOUT)) return;
    while (curState == State::Connected && !SendQueue.empty()) {
        auto& oldest = SendQueue.front();
        // SendQueueStartIndex counts the bytes of the oldest buffer already sent. With 10000
        // bytes, if the system takes 4096 and then 1000, the index is 5096 and 4904 remain. A
        // transient error returns with the index kept, so the next Update goes on from there.
        int remaining = static_cast<int>(oldest.size()) - SendQueueStartIndex;
        while (remaining > 0) {
            int piece = std::min(MaxSizePerSend, remaining);
            std::memcpy(SendBuff.data(), oldest.data() + SendQueueStartIndex, static_cast<size_t>(piece));
            // MSG_NOSIGNAL turns a send to a closed connection into an EPIPE error instead of a
            // SIGPIPE, which by default ends the process.
            ssize_t sent = send(CurSocket, SendBuff.data(), static_cast<size_t>(piece), MSG_NOSIGNAL);
            if (sent < 0) {
                if (IsTransient(errno)) return;
                SetError(errno, PackageSocketError::None);
                return;
            }
            SendQueueStartIndex += static_cast<int>(sent);
            remaining -= static_cast<int>(sent);
        }
        // The storage is moved to the spare list before pop_front destroys the emptied element
        // that `oldest` refers to.
        FreeMem(std::move(oldest));
        SendQueue.pop_front();
        SendQueueStartIndex = 0;
    }
}

void PackageSocket::ProcessReceive() {
    if (curState != State::Connected || !(Poll(POLLIN) & (POLLIN | POLLHUP | POLLERR))) return;
    // Reads until the socket has no more, the buffer is full or an error changes the state. When
    // the buffer is full, further bytes wait in the system.
    while (curState == State::Connected && RecvBufferEndIndex < RecvBufferSize) {
        ssize_t got = recv(CurSocket, RecvBuffer.data() + RecvBufferEndIndex,
                           static_cast<size_t>(RecvBufferSize - RecvBufferEndIndex), 0);
        if (got > 0) {
            RecvBufferEndIndex += static_cast<int>(got);
        } else if (got == 0) {
            // Zero bytes means that the peer has ended its stream. What was received earlier stays
            // readable until the next Update resets.
            SetError(0, PackageSocketError::SocketShutdown);
        } else if (IsTransient(errno)) {
            return;
        } else {
            SetError(errno, PackageSocketError::None);
        }
    }
}

void PackageSocket::Send(std::span<const std::uint8_t> buffer, int start, int length) {
    // The signs are tested first, since a negative value cast to size_t would become huge; adding
    // as size_t keeps the sum from overflowing int.
    if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > buffer.size())
        throw std::out_of_range("PackageSocket.Send: bytes outside the buffer");
    auto bytes = GetMem();
    bytes.assign(buffer.begin() + start, buffer.begin() + start + length);
    SendQueue.push_back(std::move(bytes));
}

int PackageSocket::Take(std::uint8_t* into, int expect) {
    int count = std::min(std::max(expect, 0), Unread());
    if (count > 0) std::memcpy(into, RecvBuffer.data() + RecvBufferBeginIndex, static_cast<size_t>(count));
    RecvBufferBeginIndex += count;
    // Space is regained only when everything is read. With 10 bytes unread, taking 4 moves the
    // begin to 4; taking the other 6 makes both indexes 10, and they return to 0.
    if (RecvBufferBeginIndex == RecvBufferEndIndex) RecvBufferBeginIndex = RecvBufferEndIndex = 0;
    return count;
}

std::optional<std::vector<std::uint8_t>> PackageSocket::Read(int expect) {
    if (Unread() == 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(std::min(std::max(expect, 0), Unread())));
    Take(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

int PackageSocket::Read(std::span<std::uint8_t> buff, int startIndex, int expect) {
    int count = std::min(std::max(expect, 0), Unread());
    // Checked before Take, so a throw leaves the bytes unread.
    if (startIndex < 0 || static_cast<size_t>(startIndex) + static_cast<size_t>(count) > buff.size())
        throw std::out_of_range("PackageSocket.Read: bytes do not fit the buffer");
    return Take(buff.data() + startIndex, count);
}

int PackageSocket::Read(void* pointer, int expect) {
    // Unlike the other overloads, this one does not depend on Update for fresh bytes.
    if (curState == State::Connected) ProcessReceive();
    return Take(static_cast<std::uint8_t*>(pointer), expect);
}

void PackageSocket::Close() {
    if (curState == State::Closed) return;
    curState = State::UserClosed;
    kiln::debug::Log("close socket");
    if (CurSocket >= 0) {
        int closing = CurSocket;
        // Cleared so that the Reset in the next Update does not close the same descriptor number
        // again, which may by then belong to something else.
        CurSocket = -1;
        if (close(closing) != 0)
            kiln::debug::Error(std::string("Failed to Close PackageSocket:") + std::strerror(errno));
    }
}

void PackageSocket::SetError(int socketError, PackageSocketError packageError) {
    lastSystemSocketError = socketError;
    lastPackageSocketError = packageError;
    curState = State::Error;
}

std::optional<std::string> PackageSocket::GetIPAddress(const std::string& server) {
    auto address = Resolve(server, 0);
    if (!address) return std::nullopt;
    char text[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) return std::nullopt;
    return std::string(text);
}

std::vector<std::uint8_t> PackageSocket::GetMem() {
    if (FreeMemList.empty()) {
        std::vector<std::uint8_t> fresh;
        fresh.reserve(MemInitSize);
        return fresh;
    }
    auto spare = std::move(FreeMemList.back());
    FreeMemList.pop_back();
    // Clearing keeps the capacity, so a reused buffer often needs no allocation.
    spare.clear();
    return spare;
}

void PackageSocket::FreeMem(std::vector<std::uint8_t> buffer) {
    FreeMemList.push_back(std::move(buffer));
}

void PackageSocket::Reset() {
    if (CurSocket >= 0) close(CurSocket);
    CurSocket = -1;
    curState = State::Closed;
    RecvBufferBeginIndex = RecvBufferEndIndex = 0;
    // Unsent buffers become spares; their bytes are never sent. The last error codes are left as
    // they are.
    for (auto& queued : SendQueue) FreeMem(std::move(queued));
    SendQueue.clear();
    SendQueueStartIndex = 0;
}

std::string PackageSocket::ToString() const {
    return std::string("State:") + StateName(curState) + " SendQueue:" + std::to_string(SendQueue.size());
}

}  // namespace hbr
