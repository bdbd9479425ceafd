/*
 * Floods the vendor's callbacks from plain threads that stand in for the SDK, while the test
 * thread goes on calling update() and running frames. What arrives is judged on the host, in
 * onNotify or in its list of heard calls. The counters there have no lock, so the tests rely on
 * delivery in the thread that calls update().
 */
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vendor_marvolt.h"
#include "vendor_fixture.h"

namespace hbr::test {
namespace {

using VendorThreads = VendorTest;

TEST_F(VendorThreads, EightSdkThreadsDeliverEveryCallbackOnceInTheirOrderWhileFramesRun) {
    constexpr int Threads = 8;
    // 100000 / 8 is 12500 with no remainder, so the total checked at the end is the full 100000.
    constexpr int PerThread = 100000 / Threads;
    HbrGlobal::GetVendor().init();
    std::vector<int> next(Threads, 0);
    int wrong = 0;
    host->onNotify = [&](const ScriptArgs& args) {
        // The one-letter id gives the thread's index: "a" is 0 and "h" is 7.
        const int thread = static_cast<int>(*args[2].Get<std::string>()->data() - 'a');
        const int seq = std::stoi(*args[3].Get<std::string>());
        // The range is tested first, so a bad id never indexes next. The counter moves on even
        // after a mismatch: if call 5 is lost, 6 meets 5, 7 meets 6, and every later call of that
        // thread counts as wrong.
        if (thread < 0 || thread >= Threads || seq != next[thread]++) ++wrong;
    };
    std::atomic<int> running{Threads};
    std::vector<std::thread> sdk;
    for (int t = 0; t < Threads; ++t)
        sdk.emplace_back([t, &running] {
            const std::string id(1, static_cast<char>('a' + t));
            for (int i = 0; i < PerThread; ++i)
                MVSDKCallBackBase::COtherEventsCB(id.c_str(), std::to_string(i).c_str());
            // Lowered after the thread's last callback, so zero means that every callback has been
            // made, though not yet that each was delivered.
            running.fetch_sub(1);
        });
    while (running.load() > 0) {
        HbrGlobal::GetVendor().update();
        Frames();
    }
    for (auto& thread : sdk) thread.join();
    // Delivers what came in after the loop's last update().
    HbrGlobal::GetVendor().update();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(host->heard.size(), static_cast<std::size_t>(Threads * PerThread));
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(next[t], PerThread);
}

TEST_F(VendorThreads, CallbacksDuringANewInitAndDuringShutdownAreSafe) {
    HbrGlobal::GetVendor().init();
    std::atomic<bool> stop{false};
    std::thread sdk([&] {
        while (!stop.load()) {
            MVSDKCallBackBase::CNotifyPauseCB();
            Vendor::VendorMarvolt::AddToList({NotifyType::MARVOLT_EVENT, "added"});
        }
    });
    // At least 50 new inits, and on until both kinds have been heard (the thread may start late).
    const auto heard = [&](const char* name) {
        return std::any_of(host->heard.begin(), host->heard.end(),
                           [name](const ScriptArgs& args) { return *args[1].Get<std::string>() == name; });
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0;
         i < 50 || (!(heard("notifyPause") && heard("added")) && std::chrono::steady_clock::now() < giveUp);
         ++i) {
        HbrGlobal::GetVendor().init();
        HbrGlobal::GetVendor().update();
    }
    kiln::ProcessStates::DropAll();  // the vendor's state goes while callbacks keep coming
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    sdk.join();
    EXPECT_TRUE(heard("notifyPause"));
    EXPECT_TRUE(heard("added"));
}

}  // namespace
}  // namespace hbr::test
