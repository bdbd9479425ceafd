// The desktop SDK. Login is a guest login answered on the library's own thread; purchases fail, as
// there is no store; the device id, push and floating-ball state are kept here; analytics events are
// appended, one line each, to the file named by MVSDK_EVENT_FILE (default "mvsdk_events.txt").

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "native/mvsdk/mvsdk_entries.h"

#define MVSDK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

/// One thread that answers requests in order, as the SDK's own thread would.
class Worker {
public:
    Worker() : thread([this] { Run(); }) {}
    ~Worker() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard guard(lock);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

private:
    void Run() {
        std::unique_lock guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            guard.unlock();
            job();
            guard.lock();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
};

struct Sdk {
    // The game's callbacks; replaced whole by each registration.
#define MVSDK_SLOT(reg, entry, op, event, params, args) std::atomic<mvsdk_##entry##_fn> entry{nullptr};
    HBR_MVSDK_CALLBACKS(MVSDK_SLOT)
#undef MVSDK_SLOT

    std::atomic<bool> floatingBall{false};
    std::atomic<bool> push{true};
    std::atomic<int> loginState{0};
    std::string deviceId = MakeDeviceId();
    std::mutex eventLock;
    Worker worker;  // last: joined first, while the rest still stands

    static std::string MakeDeviceId() {
        std::ifstream in("/etc/machine-id");
        std::string id;
        if (in >> id && !id.empty()) return "desktop-" + id;
        return "desktop-unknown";
    }
};

Sdk& S() {
    static Sdk sdk;
    return sdk;
}

void WriteEvent(const std::string& line) {
    Sdk& sdk = S();
    const char* file = std::getenv("MVSDK_EVENT_FILE");
    std::lock_guard guard(sdk.eventLock);
    std::ofstream out(file && *file ? file : "mvsdk_events.txt", std::ios::app | std::ios::binary);
    out << line << '\n';
}

std::string T(const char* text) {
    return text ? text : "";
}

void GuestLogin() {
    S().worker.Post([] {
        Sdk& sdk = S();
        std::random_device random;
        char token[33];
        std::snprintf(token, sizeof token, "%08x%08x%08x%08x", random(), random(), random(), random());
        const std::string id = "guest-" + sdk.deviceId;
        sdk.loginState = 1;
        if (auto cb = sdk.CGetLoginDataCB.load()) cb(id.c_str(), token);
    });
}

void NoStore() {
    S().worker.Post([] {
        if (auto cb = S().CIAPPurchaseFailCB.load()) cb("no store on this desktop build");
    });
}

}  // namespace

// ---- what this library does ----

MVSDK_EXPORT mvsdk_text Native_GetDeviceID() {
    return S().deviceId.c_str();
}
MVSDK_EXPORT mvsdk_text Native_GetChannel() {
    return "desktop";
}
MVSDK_EXPORT void Native_Login() {
    GuestLogin();
}
MVSDK_EXPORT void Native_AutoLogin(mvsdk_int) {
    GuestLogin();
}
MVSDK_EXPORT void Native_Logout() {
    S().loginState = 0;
}
MVSDK_EXPORT mvsdk_int Native_GetLoginState() {
    return S().loginState;
}
MVSDK_EXPORT void Native_ShowFloatingBall(mvsdk_int _nValue, mvsdk_int) {
    const bool was = S().floatingBall.exchange(_nValue != 0);
    if (was && _nValue == 0)
        S().worker.Post([] {
            if (auto cb = S().CFloatBallHideCB.load()) cb();
        });
}
MVSDK_EXPORT mvsdk_bool Native_IsFloatingBallShow() {
    return S().floatingBall ? 1 : 0;
}
MVSDK_EXPORT void Native_EnablePush() {
    S().push = true;
}
MVSDK_EXPORT void Native_DisablePush() {
    S().push = false;
}
MVSDK_EXPORT mvsdk_bool Native_IsPushEnable() {
    return S().push ? 1 : 0;
}
MVSDK_EXPORT mvsdk_int Native_GetNetworkType() {
    return 1;
}
MVSDK_EXPORT mvsdk_text Native_IAP_GetStoreList() {
    return "";
}
MVSDK_EXPORT mvsdk_bool Native_IAP_OrderStart(mvsdk_text, mvsdk_text, mvsdk_int) {
    NoStore();
    return 0;
}
MVSDK_EXPORT mvsdk_bool Native_Web_OrderStart(mvsdk_text, mvsdk_text, mvsdk_text) {
    NoStore();
    return 0;
}
MVSDK_EXPORT mvsdk_bool Native_FridayStore_OrderStart(mvsdk_text, mvsdk_float, mvsdk_text, mvsdk_text) {
    NoStore();
    return 0;
}
MVSDK_EXPORT void Native_EventLog(mvsdk_int _nEventID, mvsdk_text _kJsonArgs, mvsdk_text _kLogPlatform) {
    WriteEvent("EventLog\t" + std::to_string(_nEventID) + "\t" + T(_kJsonArgs) + "\t" + T(_kLogPlatform));
}
MVSDK_EXPORT void Native_EventLogS(mvsdk_text _kEventID, mvsdk_text _kJsonArgs, mvsdk_text _kLogPlatform) {
    WriteEvent("EventLogS\t" + T(_kEventID) + "\t" + T(_kJsonArgs) + "\t" + T(_kLogPlatform));
}

// The named analytics events: the event's name and its values, tab-separated.
#define MVSDK_EVENT0(name)                       \
    MVSDK_EXPORT void Native_EventLog_##name() { \
        WriteEvent(#name);                       \
    }
MVSDK_EVENT0(TapToStart)
MVSDK_EVENT0(ShowAnnounce)
MVSDK_EVENT0(ShowServerList)
MVSDK_EVENT0(SelectServer)
MVSDK_EVENT0(GetCharacterList)
MVSDK_EVENT0(ClickCreateCharacter)
MVSDK_EVENT0(EnterMainScene)
#undef MVSDK_EVENT0
MVSDK_EXPORT void Native_EventLog_ClickEnterWorld(mvsdk_text a) {
    WriteEvent("ClickEnterWorld\t" + T(a));
}
MVSDK_EXPORT void Native_EventLog_CreateCharacterSucceed(mvsdk_text a, mvsdk_text b) {
    WriteEvent("CreateCharacterSucceed\t" + T(a) + "\t" + T(b));
}
MVSDK_EXPORT void Native_EventLog_mvTutorial_begin(mvsdk_text a) {
    WriteEvent("mvTutorial_begin\t" + T(a));
}
MVSDK_EXPORT void Native_EventLog_mvTutorial_complete(mvsdk_text a) {
    WriteEvent("mvTutorial_complete\t" + T(a));
}
MVSDK_EXPORT void Native_EventLog_levelup(mvsdk_int lv) {
    WriteEvent("levelup\t" + std::to_string(lv));
}
MVSDK_EXPORT void Native_EventLog_SpentCredits(mvsdk_int gem, mvsdk_text a, mvsdk_text b) {
    WriteEvent("SpentCredits\t" + std::to_string(gem) + "\t" + T(a) + "\t" + T(b));
}
MVSDK_EXPORT void Native_EventLog_purchase_showlist(mvsdk_text a) {
    WriteEvent("purchase_showlist\t" + T(a));
}
MVSDK_EXPORT void Native_EventLog_purchase_checkout(mvsdk_float price, mvsdk_text a, mvsdk_text b) {
    WriteEvent("purchase_checkout\t" + std::to_string(price) + "\t" + T(a) + "\t" + T(b));
}
MVSDK_EXPORT void Native_EventLog_purchase_complete(mvsdk_float price, mvsdk_text a, mvsdk_text b) {
    WriteEvent("purchase_complete\t" + std::to_string(price) + "\t" + T(a) + "\t" + T(b));
}
MVSDK_EXPORT void Native_EventLog_patch_start(mvsdk_text a) {
    WriteEvent("patch_start\t" + T(a));
}
MVSDK_EXPORT void Native_EventLog_patch_error(mvsdk_text a, mvsdk_text b, mvsdk_text c) {
    WriteEvent("patch_error\t" + T(a) + "\t" + T(b) + "\t" + T(c));
}
MVSDK_EXPORT void Native_EventLog_patch_end(mvsdk_text a, mvsdk_text b, mvsdk_text c) {
    WriteEvent("patch_end\t" + T(a) + "\t" + T(b) + "\t" + T(c));
}

// ---- callback registrations ----

#define MVSDK_REGISTER(reg, entry, op, event, params, args) \
    MVSDK_EXPORT void Native_##reg(mvsdk_##entry##_fn cb) { \
        S().entry.store(cb);                                \
    }
HBR_MVSDK_CALLBACKS(MVSDK_REGISTER)
#undef MVSDK_REGISTER
