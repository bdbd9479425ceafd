#pragma once
// The scripts' HTTP service and the sender of error reports.
//
// A numbered request returns its number at once and runs as a routine on the running scene host
// (HbrGlobal's stageMgr), which the engine resumes on the main thread. When the request ends, one result
// record is appended to events(); the scripts drain that list on a later frame. Before the final record a
// long-running request may add progress records. Everything here is main-thread only.
//
// Error reports go as a form post to the trace server, whose address is a setting: with no trace server
// set, and while no scene host runs, a report is dropped.
//
// The request log names every header and form field, but writes "***" for the value of one whose name
// looks like a credential, and a posted body's length in place of the body.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/routine.h"
#include "kiln/net/form.h"

namespace hbr::Service {

class HttpSrv {
public:
    enum class HttpEventType : std::int32_t { Succeed = 0, Error = 1, Progress = 2 };

    /// One result of a numbered request.
    struct HttpEvent {
        std::int32_t session = 0;  ///< The request number.
        HttpEventType type = HttpEventType::Succeed;
        std::int32_t data1 = 0;            ///< 100 on success, -1 on error, bytes received for progress.
        std::optional<std::string> data2;  ///< The response body or the error text; none for progress.
    };

    /// The error report record; every field is text.
    struct LogInfo {
        std::string user_id;
        std::string user_name;
        std::string platform;
        std::string crashid;  ///< Base64 of the 32 hex digits of the content's MD5.
        std::string type;
        std::string content;
        std::string branch;
        std::string scriptID;
        std::string appVersion;
        std::string clientVersion;

        /// One compact JSON object with exactly these keys, in this order, each value a string.
        std::string ToJson() const;
    };

    /// Unfinished resumptions of a request between two progress records.
    static constexpr int NOT_DONE_CNT = 1000;
    /// The trace server's report endpoint, below its address.
    static constexpr std::string_view ReportPath = "/dl/P9/create";

    // ---- settings ----

    /// The trace server (scheme, host and port) that error reports go to; empty for none.
    static void SetTraceServer(std::string base);
    /// The report endpoint: the trace server followed by ReportPath, or empty while none is set.
    static const std::string& error_srv_url2();

    // ---- numbered requests: each returns its number at once ----
    //
    // Each throws std::runtime_error when no scene host runs (the number is used up without a record).
    // A key, value array of odd length, or a header name or value with CR or LF, stops the routine with
    // an error before anything is sent, and no record comes for that number.

    static int http_get(std::string url);
    /// `headers` is a flat array key, value, key, value, ... over the headers of an empty web form.
    static int http_get_with_header(std::string url, std::vector<std::string> headers);
    /// `parameters` is a flat array name, value, ... sent as form fields.
    static int http_post(std::string url, std::vector<std::string> parameters);
    /// Posts `body` as it stands, with `headers` as for http_get_with_header.
    static int http_post_bytes(std::string url, std::string body, std::vector<std::string> headers);
    /// Posts the form's encoded data with exactly the headers of `header` (the form's own Content-Type
    /// is not added: a caller that posts a multipart form names it). No progress records.
    static int http_post_custom_form(std::string url, const kiln::net::Form& form,
                                     std::map<std::string, std::string> header);

    // ---- unnumbered posts ----

    /// Posts parameters[0] to a chat robot's webhook as a text message; the outcome is only logged.
    static void http_post_to_xuanxuan(std::string url, std::vector<std::string> parameters);
    /// Sends an error report: nothing happens while no scene host runs or no trace server is set.
    static void SendSthToSvr(std::string type, std::string data);

    /// Writes the 32 lower-case hex digits of the MD5 of `size` bytes at `data` into `sig` (no
    /// terminator). Answers 0, or -1 when no digest could be made (then `sig` is untouched).
    static int hbr_md5_signature(const void* data, std::size_t size, char sig[32]);

    // ---- the result list ----

    /// The next request number: 0 at start, never reset during a run.
    static int session();
    /// Results in the order in which requests finished; the scripts drain it.
    static std::vector<HttpEvent>& events();

    // ---- the routines behind the numbered requests ----

    /// What a GET, a GET with headers, a POST of fields or a POST of a body sends.
    struct Request {
        enum class Kind { Get, GetWithHeader, Post, PostBytes };
        Kind kind = Kind::Get;
        std::string url;
        std::vector<std::string> pairs;  ///< Headers, or the POST's fields.
        std::string body;                ///< PostBytes only.
    };
    /// Prepares, sends and waits for one request, appending its records under `session`. The numbered
    /// requests start it on the scene host; advanced by hand, each NOT_DONE_CNT steps while the request
    /// is in flight add a progress record.
    static kiln::Routine Exchange(int session, Request request);
    /// The same for http_post_custom_form: no log lines and no progress records.
    static kiln::Routine CustomForm(int session, std::string url, std::string body,
                                    std::map<std::string, std::string> header);
};

}  // namespace hbr::Service
