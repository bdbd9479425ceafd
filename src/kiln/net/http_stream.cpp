/*
 * Runs a GET on the calling thread by driving a libcurl multi handle that holds one easy handle.
 * Open and Read loop in the same way: check for a stop, let libcurl work, look for what they need,
 * then wait for activity up to a deadline. The callbacks run inside those libcurl calls and fill
 * the Exchange with the response head and the unread body bytes. When the reader falls behind, the
 * transfer pauses, and Read resumes it after making room.
 */
#include "kiln/net/http_stream.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>

#include "kiln/net/curl_support.h"

namespace kiln::net {

using Clock = std::chrono::steady_clock;

namespace {

/// Unread body bytes past which the transfer pauses until the reader catches up.
constexpr size_t kMostUnread = 1 << 20;

// A limit of zero becomes the latest possible time, which the deadline checks never reach.
Clock::time_point DeadlineAfter(std::chrono::milliseconds limit) {
    return limit.count() > 0 ? Clock::now() + limit : Clock::time_point::max();
}

}  // namespace

struct HttpStream::Exchange {
    explicit Exchange(const Timeouts& timeouts) : curl(detail::SharedCurl()), timeouts(timeouts) {}

    // The order matters: the easy handle leaves the multi handle before it is freed, the header
    // list goes after the handle that points to it, and the multi handle is given back once
    // nothing of this exchange is attached.
    ~Exchange() {
        // Waits for a wake-up that another thread is sending, so that it never reaches a freed handle.
        onStop.reset();
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
        // The multi handle keeps the connection open for the next stream that takes it.
        if (multi) curl->ReleaseMulti(multi);
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        static_cast<Exchange*>(self)->head.Line(std::string_view(data, size * count));
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* exchange = static_cast<Exchange*>(self);
        // The limit is tested before appending, so the unread bytes can pass it by one piece.
        // libcurl keeps a refused piece and delivers it again once the transfer is resumed.
        if (exchange->pending.size() - exchange->begin >= kMostUnread) {
            exchange->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        exchange->pending.append(data, size * count);
        return size * count;
    }

    /// Lets libcurl do what it can without waiting.
    void Perform() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            finished = true;
            result = message->data.result;
        }
    }

    /// Waits for activity on the connection, but not past `deadline`.
    void Wait(Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // One wait lasts a second at most: with 2500 ms left it is 1000, and the caller loops. A
        // deadline already past gives 0, which polls without waiting.
        int wait = static_cast<int>(std::clamp<long long>(left, 0, 1000));
        curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    }

    /// Makes a stop request wake the wait for activity.
    void Watch(std::stop_token token) {
        stop = std::move(token);
        // If a stop has been requested already, the wake-up runs inside this call, so `multi` must
        // be set before. libcurl remembers a wake-up sent while nobody polls and ends the next
        // poll with it, so a stop between the check and the wait is not lost.
        if (stop.stop_possible()) onStop.emplace(stop, Wake{multi});
    }
    void ThrowIfStopped() const {
        if (stop.stop_requested()) throw HttpError(Failure::Cancelled, head.status, "Request aborted");
    }

    [[noreturn]] void Fail() const {
        throw HttpError(detail::Classify(result), head.status, detail::Describe(result, errorBuffer));
    }

    bool HasUnread() const { return begin < pending.size(); }

    std::shared_ptr<detail::Curl> curl;
    Timeouts timeouts;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    detail::ResponseHead head;
    std::string pending;  ///< Received body bytes; those from `begin` on are unread.
    size_t begin = 0;
    bool paused = false;
    bool finished = false;
    CURLcode result = CURLE_OK;
    char errorBuffer[CURL_ERROR_SIZE];

    struct Wake {
        CURLM* multi;
        void operator()() const { curl_multi_wakeup(multi); }
    };
    std::stop_token stop;
    std::optional<std::stop_callback<Wake>> onStop;
};

HttpStream::HttpStream(std::unique_ptr<Exchange> exchange) : exchange(std::move(exchange)) {}

HttpStream::~HttpStream() = default;

bool HttpStream::Accepts(std::string_view url) {
    return detail::IsHttpAddress(url);
}

std::unique_ptr<HttpStream> HttpStream::Open(const std::string& url, const Timeouts& timeouts,
                                             std::stop_token stop) {
    if (!detail::IsHttpAddress(url)) throw std::invalid_argument("not an http(s) address: " + url);
    auto exchange = std::make_unique<Exchange>(timeouts);
    exchange->easy = curl_easy_init();
    if (!exchange->easy) throw std::bad_alloc();
    exchange->multi = exchange->curl->TakeMulti();
    exchange->Watch(std::move(stop));
    CURL* easy = exchange->easy;
    exchange->headers =
        detail::SetCommonOptions(easy, *exchange->curl, url, timeouts, {}, exchange->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Exchange::OnHeader);
    // The callbacks get the address of the Exchange itself, which stays the same when its
    // unique_ptr moves into the HttpStream.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, exchange.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, exchange.get());
    if (CURLMcode code = curl_multi_add_handle(exchange->multi, easy); code != CURLM_OK)
        throw HttpError(Failure::Unclassified, 0, curl_multi_strerror(code));

    auto deadline = DeadlineAfter(timeouts.response);
    for (;;) {
        exchange->ThrowIfStopped();
        exchange->Perform();
        if (exchange->head.complete || exchange->finished) break;
        if (Clock::now() >= deadline) throw HttpError(Failure::Timeout, 0, "Request timeout");
        exchange->Wait(deadline);
    }
    // A failure after the head is complete is left to Read, which hands out the bytes received so
    // far before it throws.
    if (exchange->finished && exchange->result != CURLE_OK && !exchange->head.complete) exchange->Fail();
    if (exchange->head.status >= 400)
        throw HttpError(Failure::HttpStatus, exchange->head.status, exchange->head.statusLine);
    return std::unique_ptr<HttpStream>(new HttpStream(std::move(exchange)));
}

long HttpStream::Status() const {
    return exchange->head.status;
}

std::optional<std::string> HttpStream::Header(std::string_view name) const {
    return exchange->head.Find(name);
}

std::optional<std::uint64_t> HttpStream::ContentLength() const {
    auto text = exchange->head.Find("Content-Length");
    std::uint64_t length = 0;
    // Text that does not begin with a digit, or a number too large for 64 bits, counts as no
    // announced length.
    if (!text || std::from_chars(text->data(), text->data() + text->size(), length).ec != std::errc())
        return std::nullopt;
    return length;
}

std::size_t HttpStream::Read(std::span<char> into) {
    Exchange& state = *exchange;
    // An empty span also returns 0, so a caller must not take that for the end of the body.
    if (into.empty()) return 0;
    auto deadline = DeadlineAfter(state.timeouts.read);
    for (;;) {
        state.ThrowIfStopped();
        if (state.HasUnread()) {
            size_t count = std::min(into.size(), state.pending.size() - state.begin);
            std::memcpy(into.data(), state.pending.data() + state.begin, count);
            state.begin += count;
            if (state.begin == state.pending.size()) {
                state.pending.clear();
                state.begin = 0;
            } else if (state.begin >= kMostUnread) {
                // Bytes already read are dropped only once 1 MiB of them has gathered, so that
                // small reads do not shift the rest each time.
                state.pending.erase(0, state.begin);
                state.begin = 0;
            }
            if (state.paused && state.pending.size() - state.begin < kMostUnread) {
                // Cleared before resuming, because curl_easy_pause may call OnBody at once, and
                // that may pause again and set the flag. The copy to `into` is done by then, as
                // OnBody may also reallocate `pending`.
                state.paused = false;
                curl_easy_pause(state.easy, CURLPAUSE_CONT);
            }
            return count;
        }
        if (state.finished) {
            // Reached only with nothing left unread, so the error comes after the last bytes that
            // did arrive.
            if (state.result != CURLE_OK) state.Fail();
            return 0;
        }
        state.Perform();
        if (state.HasUnread() || state.finished) continue;
        if (Clock::now() >= deadline)
            throw HttpError(Failure::Timeout, state.head.status, "Timed out while reading the response");
        state.Wait(deadline);
    }
}

}  // namespace kiln::net
