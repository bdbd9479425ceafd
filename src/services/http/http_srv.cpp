/*
 * Runs web requests as routines on the scene host and turns the outcome of the numbered ones into
 * records for the scripts. A numbered call goes through Start, which takes the number from the
 * shared HttpState and hands the host a routine. Exchange or CustomForm then builds and sends the
 * request, yields until it has finished and lets Complete append the last record. Error reports
 * and chat messages use neither numbers nor records and leave only log lines. SetTraceServer has
 * to come before the first report, because SendSthToSvr drops reports while the address in that
 * same state is empty.
 */
#include "services/http/http_srv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/net/web_request.h"
#include "services/global/hbr_global.h"
#include "services/log.h"

namespace hbr::Service {
namespace {

using kiln::net::WebRequest;

// The room for ten records is only a head start. An eleventh waiting record makes the vector grow
// and move its contents, so keep no reference or iterator into events across a point where a
// request may append.
struct HttpState {
    HttpState() { events.reserve(10); }

    int session = 0;
    std::vector<HttpSrv::HttpEvent> events;
    std::string error_srv_url2;
};

HttpState& State() {
    return kiln::ProcessState<HttpState>::Get();
}

constexpr std::string_view GetWarning = "<color=red>http got err: {0}</color>";
constexpr std::string_view PostWarning = "<color=red>http post err: {0}</color>";

/// A header or field whose value must stay out of the log: its name holds one of these, in any case.
bool IsSecretName(std::string_view name) {
    // Marks must be lower case, because the name is lowered before the search. They match anywhere
    // in it: "Authorization" contains "auth" and is masked, "Content-Type" contains none of them
    // and is shown.
    static constexpr std::string_view marks[] = {"token",  "auth", "cookie",  "pass",
                                                 "secret", "key",  "session", "sign"};
    std::string lower(name);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(marks), std::end(marks),
                       [&](std::string_view mark) { return lower.find(mark) != std::string::npos; });
}

// The result is a view of either a literal or the caller's own value, so it must not outlive that
// value.
std::string_view Shown(std::string_view name, std::string_view value) {
    return IsSecretName(name) ? std::string_view("***") : value;
}

/// The first placeholder "{0}" of `format` replaced by `value`.
std::string Format(std::string_view format, std::string_view value) {
    std::string text(format);
    // The 3 is the length of "{0}". Braces inside the value have no meaning, since this is a plain
    // replacement: "err: {0}" with "timeout" gives "err: timeout". A format without the
    // placeholder comes back unchanged.
    if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The loops over pairs step by two and read element i + 1, so an odd array would be read past its
// end. An empty array passes.
void CheckPairs(const std::vector<std::string>& pairs) {
    if (pairs.size() % 2 != 0)
        throw std::invalid_argument("the key, value array has an odd length (" +
                                    std::to_string(pairs.size()) + ")");
}

/// The headers of an empty web form, with each pair stored over them (a later pair replaces one of the
/// same name). Every header is checked before anything is logged or sent.
std::vector<kiln::net::Header> HeaderSet(const std::vector<std::string>& pairs) {
    CheckPairs(pairs);
    std::vector<kiln::net::Header> headers{{"Content-Type", kiln::net::Form().ContentType()}};
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        kiln::net::CheckHeader(pairs[i], pairs[i + 1]);
        // Header names are compared without regard to case, as HTTP treats them. A pair
        // "content-type", "application/json" therefore replaces the form's default value instead
        // of adding a second header, and the first spelling, "Content-Type", stays.
        auto same = std::find_if(headers.begin(), headers.end(), [&](const kiln::net::Header& header) {
            return header.first.size() == pairs[i].size() &&
                   std::equal(header.first.begin(), header.first.end(), pairs[i].begin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b));
                   });
        });
        if (same != headers.end())
            same->second = pairs[i + 1];
        else
            headers.emplace_back(pairs[i], pairs[i + 1]);
    }
    return headers;
}

/// A GET or POST with a header set: its lines, then the request, unsent.
std::shared_ptr<WebRequest> WithHeaders(const std::string& method, const HttpSrv::Request& request) {
    // Built first because it may throw: a bad pair then leaves no log lines and no request behind.
    const auto headers = HeaderSet(request.pairs);
    Log::KilnLine("HTTP " + method + " WITH HEADER");
    Log::KilnLine(method + " URL" + request.url);
    Log::KilnLine(method + " HEADER:");
    for (const auto& [name, value] : headers)
        Log::KilnLine("HEADER:key = " + name + "  value = " + std::string(Shown(name, value)));
    auto web = WebRequest::Create(method, request.url);
    for (const auto& [name, value] : headers) web->SetHeader(name, value);
    return web;
}

/// Logs the request's lines and makes it, unsent.
std::shared_ptr<WebRequest> Prepare(const HttpSrv::Request& request) {
    using Kind = HttpSrv::Request::Kind;
    // There is no default case; a value outside the four kinds falls through to the throw at the
    // end.
    switch (request.kind) {
        case Kind::Get:
            Log::KilnLine("HTTP GET");
            Log::KilnLine("GET URL" + request.url);
            return WebRequest::Get(request.url);
        case Kind::GetWithHeader: return WithHeaders("GET", request);
        case Kind::Post: {
            // The fields do not pass through HeaderSet, so their count is checked here, before the
            // first log line and before the loop reads in pairs.
            CheckPairs(request.pairs);
            Log::KilnLine("HTTP POST");
            Log::KilnLine("POST URL" + request.url);
            Log::KilnLine("POST PARAMETER:");
            kiln::net::Form form;
            // Fields are added in array order, and unlike headers a repeated name is not merged
            // here.
            for (std::size_t i = 0; i < request.pairs.size(); i += 2) {
                const std::string& name = request.pairs[i];
                const std::string& value = request.pairs[i + 1];
                Log::KilnLine(name);
                Log::KilnLine(Shown(name, value));
                form.AddField(name, value);
            }
            return WebRequest::Post(request.url, form);
        }
        case Kind::PostBytes: {
            auto web = WithHeaders("POST", request);
            // The body may carry credentials of its own: the log has its length only.
            Log::KilnLine("POST BODY:" + std::to_string(request.body.size()) + " bytes");
            web->SetBody(request.body);
            return web;
        }
    }
    throw std::logic_error("unknown request kind");
}

/// Appends the final record of a finished (or failed) request.
void Complete(int session, const WebRequest& web, std::string_view warning) {
    // The error text alone decides between success and failure. Call this only once Finished is
    // true: a request still in flight also has an empty error text and would be recorded as a
    // success.
    if (web.Error().empty()) {
        State().events.push_back({session, HttpSrv::HttpEventType::Succeed, 100, web.Text()});
        return;
    }
    Log::KilnWarning(Format(warning, web.Error()));
    State().events.push_back({session, HttpSrv::HttpEventType::Error, -1, web.Error()});
}

bool Finished(const WebRequest& web) {
    return web.IsDone() || !web.Error().empty();
}

/// The running scene host, which owns the service's routines.
NotifyHost* StageMgr() {
    // Null means that no host runs. Start answers that with an exception, SendSthToSvr by dropping
    // the report.
    const kiln::Ref<NotifyHost>& host = HbrGlobal::State().stageMgr;
    return host ? host.Raw() : nullptr;
}

/// Takes the next number and starts the routine that `make` builds for it on the scene host.
template <class Make>
int Start(Make make) {
    // The number is taken before the host is looked up, so a failed start leaves a gap in the
    // sequence and never gives the same number to a later request.
    const int session = State().session++;
    NotifyHost* host = StageMgr();
    if (!host)
        throw std::runtime_error("no stage manager runs: HTTP request " + std::to_string(session) +
                                 " was not started");
    kiln::Routine routine = make(session);
    host->StartRoutine(std::move(routine));
    return session;
}

/// A numbered request of one of the Exchange kinds.
int StartExchange(HttpSrv::Request request) {
    // Capturing by reference is enough, because Start calls the lambda before it returns; the
    // request is moved into the routine's own parameter.
    return Start([&](int session) { return HttpSrv::Exchange(session, std::move(request)); });
}

/// Every character outside ASCII as one "?": a whole UTF-8 sequence, or a byte that starts none.
std::string AsciiForm(std::string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ascii += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The lead byte gives the length of the sequence. Bytes that cannot begin one, such as a
        // stray 0x82, count as length 1.
        std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 1;
        for (std::size_t k = 1; k < length; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
        ascii += '?';
        i += length;
    }
    return ascii;
}

std::string Base64(const unsigned char* bytes, int size) {
    // Base64 writes four characters for each started group of three bytes: 32 bytes give 4 * (34 /
    // 3) = 44. EVP_EncodeBlock also writes a closing 0, which lands on the string's own terminator
    // and needs no extra room.
    std::string text(static_cast<std::size_t>(4 * ((size + 2) / 3)), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, size);
    text.resize(static_cast<std::size_t>(written));
    return text;
}

/// `value` as the inside of a JSON string: quotation mark, backslash and control characters escaped.
std::string JsonEscaped(std::string_view value) {
    // The library does the escaping, and the two quotation marks it puts around the string are cut
    // off again. Invalid UTF-8 is replaced; with the default handler dump would throw.
    const std::string quoted =
        nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

// The coroutine may still be running after SendSthToSvr has returned, so both strings are taken by
// value and live in its frame.
kiln::Routine Report(std::string type, std::string data) {
    const GlobalState& global = HbrGlobal::State();
    HttpSrv::LogInfo info;
    info.user_id = HbrGlobal::GetPlayerUUID();
    info.user_name = HbrGlobal::GetPlayerName();
    info.platform = global.Platform;
    // The digest is made from the ASCII form, while the report carries the full text. Contents
    // that differ only in which non-ASCII character stands at a place get the same crashid. This
    // has to happen before data is moved away below.
    const std::string ascii = AsciiForm(data);
    std::array<char, 32> digest{};
    // The digest has no terminator, so its length is passed as 32. If no digest can be made,
    // crashid stays empty and the report is still sent.
    if (HttpSrv::hbr_md5_signature(ascii.data(), ascii.size(), digest.data()) == 0)
        info.crashid = Base64(reinterpret_cast<const unsigned char*>(digest.data()), 32);
    info.type = std::move(type);
    info.content = std::move(data);
    info.branch = global.Branch;
    info.scriptID = global.scriptID.value_or("");
    info.appVersion = std::string(HbrGlobal::AppVersion);
    info.clientVersion = kiln::Application::version();

    kiln::net::Form form;
    form.AddField("data", info.ToJson());
    std::shared_ptr<WebRequest> web = WebRequest::Post(State().error_srv_url2, form);
    web->Send();
    kiln::AsyncOperationRef wait = web;
    while (!web->IsDone()) co_yield wait;
    // Reached when the request is done, whether or not it succeeded: the error text is not looked
    // at.
    kiln::debug::Log("[Log] post sth to debug svr");
}

}  // namespace

std::string HttpSrv::LogInfo::ToJson() const {
    // The ordered variant keeps the keys in the order of assignment; a plain nlohmann::json would
    // sort them by name.
    nlohmann::ordered_json record;
    record["user_id"] = user_id;
    record["user_name"] = user_name;
    record["platform"] = platform;
    record["crashid"] = crashid;
    record["type"] = type;
    record["content"] = content;
    record["branch"] = branch;
    record["scriptID"] = scriptID;
    record["appVersion"] = appVersion;
    record["clientVersion"] = clientVersion;
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void HttpSrv::SetTraceServer(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    // Trailing slashes are gone by now, because ReportPath begins with one: "host//" gives
    // "host/dl/P9/create". A base of slashes only ends up empty and switches reporting off.
    State().error_srv_url2 = base.empty() ? std::string() : base + std::string(ReportPath);
}

const std::string& HttpSrv::error_srv_url2() {
    return State().error_srv_url2;
}

int HttpSrv::session() {
    return State().session;
}

std::vector<HttpSrv::HttpEvent>& HttpSrv::events() {
    return State().events;
}

int HttpSrv::http_get(std::string url) {
    return StartExchange({Request::Kind::Get, std::move(url), {}, {}});
}

int HttpSrv::http_get_with_header(std::string url, std::vector<std::string> headers) {
    return StartExchange({Request::Kind::GetWithHeader, std::move(url), std::move(headers), {}});
}

int HttpSrv::http_post(std::string url, std::vector<std::string> parameters) {
    return StartExchange({Request::Kind::Post, std::move(url), std::move(parameters), {}});
}

int HttpSrv::http_post_bytes(std::string url, std::string body, std::vector<std::string> headers) {
    return StartExchange({Request::Kind::PostBytes, std::move(url), std::move(headers), std::move(body)});
}

int HttpSrv::http_post_custom_form(std::string url, const kiln::net::Form& form,
                                   std::map<std::string, std::string> header) {
    // The form belongs to the caller and may be gone when the routine is resumed, so it is encoded
    // into a string of its own here.
    std::string body = form.Data();
    return Start(
        [&](int session) { return CustomForm(session, std::move(url), std::move(body), std::move(header)); });
}

kiln::Routine HttpSrv::Exchange(int session, Request request) {
    std::shared_ptr<WebRequest> web = Prepare(request);
    web->Send();
    const bool get = request.kind == Request::Kind::Get || request.kind == Request::Kind::GetWithHeader;
    kiln::AsyncOperationRef wait = web;
    int notDone = 0;
    for (;;) {
        // Completion is tested before counting, so the final record is the last one for its number
        // and a progress record cannot follow it.
        if (Finished(*web)) {
            Complete(session, *web, get ? GetWarning : PostWarning);
            if (request.kind == Request::Kind::Get) Log::KilnLine("SUC GET URL" + request.url);
            co_return;
        }
        // The counter counts resumptions, not time or bytes. The 1000th unfinished pass adds a
        // record and starts again from 0, so the next one comes after another 1000.
        if (++notDone == NOT_DONE_CNT) {
            notDone = 0;
            // The record holds a signed 32-bit number, so larger counts stay at 2147483647 instead
            // of turning negative.
            const auto received = static_cast<std::int32_t>(
                std::min<std::uint64_t>(web->BytesReceived(), std::numeric_limits<std::int32_t>::max()));
            State().events.push_back({session, HttpEventType::Progress, received, std::nullopt});
        }
        co_yield wait;
    }
}

kiln::Routine HttpSrv::CustomForm(int session, std::string url, std::string body,
                                  std::map<std::string, std::string> header) {
    std::shared_ptr<WebRequest> web = WebRequest::Create("POST", std::move(url));
    // These headers go out as given, without the default Content-Type and the pair checks of
    // HeaderSet. A failure still logs the post warning through Complete.
    for (const auto& [name, value] : header) web->SetHeader(name, value);
    web->SetBody(std::move(body));
    web->Send();
    kiln::AsyncOperationRef wait = web;
    while (!Finished(*web)) co_yield wait;
    Complete(session, *web, PostWarning);
}

void HttpSrv::http_post_to_xuanxuan(std::string url, std::vector<std::string> parameters) {
    if (parameters.empty())
        throw std::invalid_argument("a chat message needs its text as the first parameter");
    // Only the first parameter is used. Its text is escaped because it is pasted into a JSON
    // literal: a quotation mark in it would otherwise end the content string early.
    std::string body = R"({"msgtype": "text","text": {"content": ")" + JsonEscaped(parameters[0]) + R"("} })";
    std::shared_ptr<WebRequest> web = WebRequest::Post(std::move(url), std::move(body), "application/json");
    WebRequest* sent = web.get();  // The request is alive while it calls back.
    // Registered before Send, so the callback is in place however soon the request ends. No scene
    // host is needed, since no routine waits for it.
    web->OnCompleted([sent] {
        if (sent->Error().empty())
            kiln::debug::Log("[Log] post sth to dingding succeed");
        else
            Log::KilnLine("Failed to post to dingding:" + sent->Error());
    });
    web->Send();
}

void HttpSrv::SendSthToSvr(std::string type, std::string data) {
    NotifyHost* host = StageMgr();
    if (!host || State().error_srv_url2.empty()) return;
    kiln::Routine routine = Report(std::move(type), std::move(data));
    host->StartRoutine(std::move(routine));
}

int HttpSrv::hbr_md5_signature(const void* data, std::size_t size, char sig[32]) {
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The digest goes into a local buffer first, so that sig is written only after success. MD5
    // gives 16 bytes, which fill the 32 characters exactly.
    if (EVP_Digest(data, size, sum, &length, EVP_md5(), nullptr) != 1 || length != 16) return -1;
    static constexpr char hex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < 16; ++i) {
        // The high half of the byte comes first: 0xAF becomes "a" and then "f".
        sig[2 * i] = hex[sum[i] >> 4];
        sig[2 * i + 1] = hex[sum[i] & 0x0F];
    }
    return 0;
}

}  // namespace hbr::Service
