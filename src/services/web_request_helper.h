#pragma once
// Plain HTTP GET and POST requests with the game's fixed time-outs and User-Agent. The requests are
// returned unsent: the caller sets the body and calls Send.

#include <memory>
#include <string>

#include "kiln/net/web_request.h"

namespace hbr {

class WebRequestHelper {
public:
    static constexpr int DefaultTimeout = 10000;  ///< Milliseconds.

    static std::shared_ptr<kiln::net::WebRequest> CreateGet(const std::string& url);
    static std::shared_ptr<kiln::net::WebRequest> CreatePost(const std::string& url);
    /// `timeout` bounds the wait for the answer's head, `readWriteTimeout` each wait for more of the body
    /// (both in milliseconds); no cache answers or keeps the exchange. HTTP requests carry the
    /// User-Agent "Project Q4".
    static std::shared_ptr<kiln::net::WebRequest> CreateGet(const std::string& url, int timeout,
                                                            int readWriteTimeout);
    /// The same as a POST of "application/x-www-form-urlencoded;charset=utf-8".
    static std::shared_ptr<kiln::net::WebRequest> CreatePost(const std::string& url, int timeout,
                                                             int readWriteTimeout);
};

}  // namespace hbr
