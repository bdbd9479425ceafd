#include "boot/check_res_routine.h"

#include <exception>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "boot/check_res_util.h"
#include "kiln/core/application.h"
#include "kiln/net/web_request.h"
#include "services/global/hbr_global.h"
#include "services/log.h"

namespace hbr {
namespace {

void NotifyOutcome(bool succeeded) {
    if (const kiln::Ref<NotifyHost>& host = HbrGlobal::State().stageMgr)
        host->Notify(
            {NotifyType::CHECKRES_EVENT, succeeded ? "BOOTSTRAP_UPDATE_SUC" : "BOOTSTRAP_UPDATE_FAIL"});
}

}  // namespace

kiln::Routine CheckResRoutine::SetBootstrapFromUrl(std::vector<std::string> urls) {
    bool stored = false;
    for (const std::string& url : urls) {
        const std::string requestUrl = CheckResUtil::AppendRandomUrlSuffix(url);
        Log::KilnLine("Request bootstrap : " + requestUrl);
        std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(requestUrl);
        request->Send();
        while (!request->IsDone()) co_yield nullptr;
        if (!request->Error().empty()) {
            Log::KilnLine(fmt::format("Failed to get {0}:{1}", requestUrl, request->Error()));
            continue;
        }
        const std::string& body = request->Text();
        std::shared_ptr<const Bootstrap> record;
        try {
            record = std::make_shared<const Bootstrap>(
                Bootstrap::CreateFromJson(body, kiln::Application::version()));
        } catch (const std::exception& error) {
            Log::KilnLine(fmt::format("Parse bootstrap string failed: {0} | {1}", error.what(), body));
            continue;
        }
        HbrGlobal::SetBootCfg(std::move(record));
        stored = true;
        break;
    }
    NotifyOutcome(stored);
}

void HbrGlobal::UpdateBootstrap() {
    Log::KilnLine("Request Update Bootstrap");
    const std::vector<std::string>& urls = State().bootstrapUrls;
    const kiln::Ref<NotifyHost>& host = State().stageMgr;
    if (urls.empty() || !host) {
        NotifyOutcome(false);
        return;
    }
    host->StartRoutine(CheckResRoutine::SetBootstrapFromUrl(urls));
}

}  // namespace hbr
