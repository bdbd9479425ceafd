/*
 * Serves local addresses by reading them at once and http(s) addresses through libcurl, then
 * reports both kinds of result the same way. Send puts a local request straight into NetState's
 * ready list and a network one into its transfers list. Pump drives libcurl, whose callbacks fill
 * in the request, and Complete moves an ended exchange from transfers to ready. Pump then marks
 * the ready requests done and notifies them, so an outcome already known inside Send or Abort
 * still waits for a Pump. The state is shared without a lock, which ties these calls to one
 * thread.
 */
#include "kiln/net/web_request.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "kiln/core/process_state.h"
#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"
#include "kiln/net/curl_support.h"

namespace kiln::net {

using Clock = std::chrono::steady_clock;

// libcurl holds raw pointers to this object and its errorBuffer until the easy handle is cleaned
// up, so its address must not change. Owning it through a unique_ptr lets the transfers vector
// grow without moving it.
struct WebRequest::Transfer {
    std::shared_ptr<WebRequest> request;  ///< Kept alive while in flight, whoever else holds it.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    detail::ResponseHead head;
    Clock::time_point started;
    Clock::time_point lastActivity;
    char errorBuffer[CURL_ERROR_SIZE];

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
};

// A null multi means that Start has not succeeded yet; State() and Peek() both test for it. The
// lists hold a sent request until delivery, so a caller may drop its own pointer after Send.
struct NetState {
    /// Made on first use. A state's constructor may not reach for another state (the making holds the
    /// process-state lock), so State() hands the library over afterwards.
    void Start(std::shared_ptr<detail::Curl> library) {
        curl = std::move(library);
        multi = curl_multi_init();
        if (!multi) throw std::bad_alloc();
    }

    ~NetState() {
        // Requests still in flight end here without a completion: nothing is left to deliver it to.
        for (auto& transfer : transfers) {
            Release(*transfer);
            transfer->request->failure = Failure::Cancelled;
            transfer->request->error = "Request aborted";
            transfer->request->done = true;
        }
        for (auto& request : ready) request->done = true;
        if (multi) curl_multi_cleanup(multi);
    }

    // Frees the libcurl side and leaves the Transfer to its owner. The handle must leave multi
    // before its cleanup, and the header list goes last because the handle refers to it until
    // then. Clearing the request's pointer turns a later Abort into a no-op.
    void Release(WebRequest::Transfer& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
        transfer.request->transfer = nullptr;
    }

    /// Ends an exchange: fills in the request and queues it for delivery.
    void Complete(WebRequest::Transfer* transfer, Failure kind, std::string message) {
        // A reference of its own, since the erase below destroys the Transfer and with it what may
        // be the last pointer to the request.
        auto request = transfer->request;
        request->responseCode = transfer->head.status;
        request->responseHeaders = std::move(transfer->head.headers);
        // libcurl's success can still carry an error answer: status 404 becomes HttpStatus with
        // the status line as its message, while 200 passes. A timeout or abort keeps its own kind
        // even if a status had arrived.
        if (kind == Failure::None && request->responseCode >= 400) {
            kind = Failure::HttpStatus;
            message = transfer->head.statusLine;
        }
        request->failure = kind;
        request->error = std::move(message);
        Release(*transfer);
        auto found = std::find_if(transfers.begin(), transfers.end(),
                                  [transfer](const auto& held) { return held.get() == transfer; });
        transfers.erase(found);
        ready.push_back(std::move(request));
    }

    // Applies one of two limits, chosen by whether the head is complete; a limit of 0 is off. With
    // a response limit of 10 s, a request still lacking its head after 10.1 s expires. Once the
    // head is in, the gap since the last received data counts instead, so a long download may go
    // on while data keeps coming.
    void CheckTimeouts(Clock::time_point now) {
        expired.clear();
        for (auto& transfer : transfers) {
            const Timeouts& limits = transfer->request->timeouts;
            if (!transfer->head.complete && limits.response.count() > 0 &&
                now - transfer->started > limits.response)
                expired.push_back(transfer.get());
            else if (transfer->head.complete && limits.read.count() > 0 &&
                     now - transfer->lastActivity > limits.read)
                expired.push_back(transfer.get());
        }
        // Complete erases from transfers, which would break the loop above, so expired exchanges
        // are gathered first.
        for (auto* transfer : expired) {
            bool head = transfer->head.complete;
            Complete(transfer, Failure::Timeout,
                     head ? "Timed out while reading the response" : "Request timeout");
        }
    }

    std::shared_ptr<detail::Curl> curl;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<WebRequest::Transfer>> transfers;
    std::vector<std::shared_ptr<WebRequest>> ready;       ///< Finished, delivered at the next Pump.
    std::vector<std::shared_ptr<WebRequest>> delivering;  ///< Scratch of Pump, kept to allocate nothing.
    std::vector<WebRequest::Transfer*> expired;           ///< Scratch of CheckTimeouts.
};

namespace {

NetState& State() {
    NetState& state = ProcessState<NetState>::Get();
    if (!state.multi) state.Start(detail::SharedCurl());
    return state;
}

/// The state when it has been made; never makes it (an idle frame stays idle).
NetState* Peek() {
    NetState* state = ProcessState<NetState>::Peek();
    return state && state->multi ? state : nullptr;
}

}  // namespace

size_t WebRequest::Transfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->lastActivity = Clock::now();
    bool wasComplete = transfer->head.complete;
    transfer->head.Line(std::string_view(data, size * count));
    // Acts on the line that completes a head, not on later ones. Starting from 0 leaves the length
    // unknown when Content-Length is absent or from_chars cannot read it.
    if (transfer->head.complete && !wasComplete) {
        WebRequest& request = *transfer->request;
        request.expected = 0;
        if (auto length = transfer->head.Find("Content-Length"))
            std::from_chars(length->data(), length->data() + length->size(), request.expected);
    }
    // Returning a count other than the one given would make libcurl fail the transfer.
    return size * count;
}

size_t WebRequest::Transfer::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->lastActivity = Clock::now();
    WebRequest& request = *transfer->request;
    request.text.append(data, size * count);
    request.received += size * count;
    return size * count;
}

// A line break would end the header early and turn the rest into a line of its own; a colon in the
// name would shift the split between name and value. Colons in the value are accepted.
void CheckHeader(std::string_view name, std::string_view value) {
    auto breaks = [](std::string_view text) {
        return text.find_first_of("\r\n", 0) != std::string_view::npos;
    };
    if (breaks(name) || breaks(value))
        throw std::invalid_argument("a header may not hold a line break: " + std::string(name));
    if (name.empty() || name.find(':') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || value.find('\0') != std::string_view::npos)
        throw std::invalid_argument("not a valid header: " + std::string(name));
}

WebRequest::WebRequest(std::string method, std::string url)
    : method(std::move(method)), url(std::move(url)) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Create(std::string method, std::string url) {
    // The private constructor rules out make_shared. Ownership by a shared_ptr from the start is
    // what shared_from_this in Send and Finish relies on.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(method), std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return Create("GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body,
                                             std::string_view contentType) {
    auto request = Create("POST", std::move(url));
    request->SetHeader("Content-Type", contentType);
    request->SetBody(std::move(body));
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const Form& form) {
    return Post(std::move(url), form.Data(), form.ContentType());
}

// Checks before changing anything, so a refused header leaves the list as it was. A replacement
// keeps the first spelling: after "Content-Type", setting "content-type" changes the value alone.
void WebRequest::SetHeader(std::string_view name, std::string_view value) {
    CheckHeader(name, value);
    for (auto& [key, held] : requestHeaders) {
        if (detail::EqualsIgnoringCase(key, name)) {
            held = value;
            return;
        }
    }
    requestHeaders.emplace_back(name, value);
}

void WebRequest::SetBody(std::string bytes) {
    body = std::move(bytes);
}

void WebRequest::SetTimeouts(const Timeouts& limits) {
    timeouts = limits;
}

void WebRequest::DisableCaching() {
    SetHeader("Cache-Control", "no-cache, no-store");
    SetHeader("Pragma", "no-cache");
}

// An unknown length reads as 0 until the request is done, and a failed request ends at 1 too. With
// 512 of 2048 bytes received the result is 0.25.
float WebRequest::Progress() const {
    if (done) return 1.0f;
    if (expected == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(expected)));
}

// Returns the first match when a name occurs more than once. Complete moves the headers in, so
// nothing is found while the exchange runs or for a local address.
std::optional<std::string> WebRequest::ResponseHeader(std::string_view name) const {
    for (const auto& [key, value] : responseHeaders)
        if (detail::EqualsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

// Ends a request that has no Transfer; done stays false until Pump delivers it.
void WebRequest::Finish(Failure kind, std::string message) {
    failure = kind;
    error = std::move(message);
    State().ready.push_back(shared_from_this());
}

namespace {

/// The path of a `file:` address: "file:///a/b" and "file:/a/b" name /a/b; the rest is taken as it stands,
/// as callers join "file:///" and a path of their own.
std::optional<std::string> FilePath(std::string_view url) {
    if (url.size() < 5 || !detail::EqualsIgnoringCase(url.substr(0, 5), "file:")) return std::nullopt;
    url.remove_prefix(5);
    if (url.starts_with("//")) url.remove_prefix(2);
    return std::string(url);
}

}  // namespace

void WebRequest::Send() {
    if (sent) throw std::logic_error("a web request is sent once: " + url);
    // Set before any work, so a second Send throws even when the first one failed.
    sent = true;
    if (io::IsPackageAddress(url)) {
        try {
            auto bytes = io::ReadPackageAddress(url);
            if (!bytes) return Finish(Failure::Unclassified, "File not found: " + url);
            text = std::move(*bytes);
            received = expected = text.size();
            return Finish(Failure::None, {});
        } catch (const std::exception& failure) {
            return Finish(Failure::Unclassified, failure.what());
        }
    }
    if (auto path = FilePath(url)) {
        try {
            text = io::ReadFile(*path);
            received = expected = text.size();
            return Finish(Failure::None, {});
        } catch (const std::exception& failure) {
            return Finish(Failure::Unclassified, failure.what());
        }
    }
    if (!detail::IsHttpAddress(url)) return Finish(Failure::Unclassified, "Unsupported address: " + url);

    NetState& state = State();
    auto owned = std::make_unique<Transfer>();
    Transfer* exchange = owned.get();
    exchange->request = shared_from_this();
    exchange->easy = curl_easy_init();
    if (!exchange->easy) return Finish(Failure::Unclassified, "Cannot create a request");
    CURL* easy = exchange->easy;
    exchange->headers =
        detail::SetCommonOptions(easy, *state.curl, url, timeouts, requestHeaders, exchange->errorBuffer);
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // POSTFIELDS makes the request a POST; for a method such as PUT, CUSTOMREQUEST replaces
        // the word and the body is sent the same way.
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        // The size is given because the body may hold zero bytes. libcurl reads POSTFIELDS in
        // place, so body must stay unchanged until the exchange ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    }
    curl_easy_setopt(easy, CURLOPT_PRIVATE, exchange);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, exchange);
    exchange->started = exchange->lastActivity = Clock::now();
    // The back pointer and the list entry come before the handle is added, because Complete looks
    // the Transfer up in transfers if adding fails.
    transfer = exchange;
    state.transfers.push_back(std::move(owned));
    if (CURLMcode code = curl_multi_add_handle(state.multi, easy); code != CURLM_OK)
        state.Complete(exchange, Failure::Unclassified, curl_multi_strerror(code));
}

// The pointer is null before Send, for local addresses and once the exchange has ended, so
// aborting then does nothing.
void WebRequest::Abort() {
    if (!transfer) return;
    State().Complete(transfer, Failure::Cancelled, "Request aborted");
}

void Pump() {
    NetState* state = Peek();
    if (!state) return;
    if (!state->transfers.empty()) {
        int running = 0;
        curl_multi_perform(state->multi, &running);
        int left = 0;
        // Draining the messages before the timeout check lets an exchange that has just ended keep
        // its real result.
        while (CURLMsg* message = curl_multi_info_read(state->multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            WebRequest::Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // Copied out first: Complete removes the handle, after which libcurl's message is no
            // longer valid.
            CURLcode code = message->data.result;
            state->Complete(transfer, detail::Classify(code),
                            code == CURLE_OK ? std::string() : detail::Describe(code, transfer->errorBuffer));
        }
        state->CheckTimeouts(Clock::now());
    }
    if (state->ready.empty()) return;
    // A completion may send new requests; they are delivered at a later Pump.
    std::swap(state->ready, state->delivering);
    for (auto& request : state->delivering) {
        // Set before the notification, so code that runs in it sees a finished request.
        request->done = true;
        request->NotifyCompleted();
    }
    state->delivering.clear();
}

bool WaitForActivity(int milliseconds) {
    NetState* state = Peek();
    if (!state) return false;
    if (!state->ready.empty()) return true;
    if (state->transfers.empty()) return false;
    // libcurl rejects a negative timeout, hence the max. The wait delivers nothing; that is left
    // to the next Pump.
    curl_multi_poll(state->multi, nullptr, 0, std::max(0, milliseconds), nullptr);
    return true;
}

// Includes results not yet delivered. Pump swaps its batch out of ready first, so a request being
// notified is no longer counted.
size_t RequestsInFlight() {
    NetState* state = Peek();
    return state ? state->transfers.size() + state->ready.size() : 0;
}

void SetMaxConnectionsPerHost(long connections) {
    curl_multi_setopt(State().multi, CURLMOPT_MAX_HOST_CONNECTIONS, connections);
}

}  // namespace kiln::net
