#include "services/web_request_helper.h"

namespace hbr {
namespace {

/// Connections open at once to one host.
constexpr long kConnectionsPerHost = 12;

std::shared_ptr<kiln::net::WebRequest> Create(const char* method, const std::string& url, int timeout,
                                              int readWriteTimeout) {
    kiln::net::SetMaxConnectionsPerHost(kConnectionsPerHost);
    auto request = kiln::net::WebRequest::Create(method, url);
    kiln::net::Timeouts timeouts;
    timeouts.connect = std::chrono::milliseconds(timeout);
    timeouts.response = std::chrono::milliseconds(timeout);
    bool http = url.starts_with("http://") || url.starts_with("https://");
    if (http) {
        timeouts.read = std::chrono::milliseconds(readWriteTimeout);
        request->SetHeader("User-Agent", "Project Q4");
    }
    request->SetTimeouts(timeouts);
    request->DisableCaching();
    return request;
}

}  // namespace

std::shared_ptr<kiln::net::WebRequest> WebRequestHelper::CreateGet(const std::string& url) {
    return CreateGet(url, DefaultTimeout, DefaultTimeout);
}

std::shared_ptr<kiln::net::WebRequest> WebRequestHelper::CreatePost(const std::string& url) {
    return CreatePost(url, DefaultTimeout, DefaultTimeout);
}

std::shared_ptr<kiln::net::WebRequest> WebRequestHelper::CreateGet(const std::string& url, int timeout,
                                                                   int readWriteTimeout) {
    return Create("GET", url, timeout, readWriteTimeout);
}

std::shared_ptr<kiln::net::WebRequest> WebRequestHelper::CreatePost(const std::string& url, int timeout,
                                                                    int readWriteTimeout) {
    auto request = Create("POST", url, timeout, readWriteTimeout);
    request->SetHeader("Content-Type", "application/x-www-form-urlencoded;charset=utf-8");
    return request;
}

}  // namespace hbr
