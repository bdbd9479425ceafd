/*
 * Drives the script-facing calls through the vendor into the desktop SDK library, and calls the
 * SDK's callbacks directly, to check what the scripts' host hears, what is logged and what the
 * analytics file gains. Callbacks are queued, and the host hears them only during the vendor's
 * update(), which DeliverUntil() repeats while the library answers on its own thread. init() has
 * to come first, because it binds the callbacks and empties the queue. The tests then read
 * host->heard by position, so the order of the callbacks matters.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "log_capture.h"
#include "platform/vendor_marvolt.h"
#include "services/lua_utils.h"
#include "vendor_fixture.h"

namespace hbr::test {
namespace {

// A file that does not exist yet reads as an empty string, so the polling loop below simply tries
// again.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A login arrives as four entries: the event number, the event name, the id and the token. The
// second half moves the callbacks from the vendor to the log-only handler and checks that the
// scripts hear nothing more.
TEST_F(VendorTest, AGuestLoginAnsweredOnTheLibrarysThreadReachesTheScriptsAs108AndItsTokenIsNeverLogged) {
    LogCapture log;
    HbrGlobal::GetVendor().init();
    GameStat::OpenVendorLogin();
    DeliverUntil(1);
    ASSERT_EQ(host->heard.size(), 1u);
    const ScriptArgs& login = host->heard[0];
    ASSERT_EQ(login.size(), 4u);
    EXPECT_EQ(*login[0].Get<std::int64_t>(), 108);
    EXPECT_EQ(TextAt(login, 1), "getLoginData");
    EXPECT_EQ(TextAt(login, 2), "guest-" + *GameStat::GetDeviceId());
    const std::string token = TextAt(login, 3);
    // The length check also keeps the last search honest: an empty token would be found in any
    // log.
    EXPECT_EQ(token.size(), 32u);

    // The call layer's component makes the log-only handler, which takes the callbacks over: the login
    // is logged, without its token.
    kiln::Types::Register<MVSDKCall, kiln::ScriptComponent>();
    auto* call = (new kiln::Sceno("MVSDK"))->AddComponent<MVSDKCall>();
    Frames();
    EXPECT_TRUE(call->callBack);
    GameStat::DoAutoLogin();
    // The vendor no longer receives this login, so host->heard cannot tell when it has come. The
    // log is flushed and read again for up to 500 rounds of 10 ms instead.
    for (int i = 0; i < 500 && ReadFile(Log::LogPath()).find("CSGetLoginData") == std::string::npos; ++i) {
        Log::Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Run only once the login is in the log, so an event wrongly queued for the vendor would be
    // delivered here and raise the count.
    HbrGlobal::GetVendor().update();
    EXPECT_EQ(host->heard.size(), 1u);
    const std::string text = log.Text();
    EXPECT_LT(text.find("MVSDKCall Start"), text.find("Init MVSDKCallBack")) << text;
    EXPECT_NE(text.find("MVSDKCallBackCSGetLoginData logininID: guest-"), std::string::npos) << text;
    EXPECT_EQ(text.find(token), std::string::npos);
}

TEST_F(VendorTest, APurchaseIsRefusedAndFailsWithTheNoStoreMessageWithoutLoggingItsReceipt) {
    LogCapture log;
    HbrGlobal::GetVendor().init();
    // A refused order reports twice, by the returned false and by a failure callback. The web
    // order returns nothing that is checked, so its callback is the only sign; together they make
    // the two lists awaited.
    EXPECT_FALSE(GameStat::IapOrderStart(std::string("gem_60"), std::string("order-7"), 2));
    GameStat::WebOrderStart(std::string("gems"), std::string("gem_60"), std::string("order-8"));
    DeliverUntil(2);
    ASSERT_EQ(host->heard.size(), 2u);
    for (const ScriptArgs& fail : host->heard) {
        EXPECT_EQ(TextAt(fail, 1), "iAPPurchaseFail");
        EXPECT_EQ(TextAt(fail, 2), "no store on this desktop build");
    }
    // A receipt only ever reaches the scripts.
    MVSDKCallBackBase::CIAPPurchaseSuccessCB("RECEIPT-SECRET", "order-7");
    HbrGlobal::GetVendor().update();
    ASSERT_EQ(host->heard.size(), 3u);
    EXPECT_EQ(TextAt(host->heard[2], 2), "RECEIPT-SECRET");
    const std::string text = log.Text();
    EXPECT_NE(text.find("MVSDKCall: call API_IAP_OrderStart: gem_60/order-7/2"), std::string::npos) << text;
    EXPECT_EQ(text.find("RECEIPT-SECRET"), std::string::npos);
}

// Seven callbacks are queued before the single update(), so each one's list is found at its own
// index. The lent buffers are overwritten in between: a queue that kept pointers would deliver the
// later contents.
TEST_F(VendorTest, CallbacksCopyWhatTheSdkLendsAndMapNullsToNoValue) {
    HbrGlobal::GetVendor().init();
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    std::string lent = "id-1";
    MVSDKCallBackBase::CGetLoginDataCB(lent.c_str(), nullptr);
    // The new text has the same length, so it overwrites the very bytes the callback was given.
    lent.assign("XXXX");
    MVSDKCallBackBase::CStorageCloudCB(2, 1, bytes.data(), 300);
    bytes.assign(300, 0xFF);
    // A zero size, a negative size and a null pointer with a positive size must each arrive as an
    // empty byte list, not as an error or a null; these are entries 2 to 4.
    MVSDKCallBackBase::CStorageCloudCB(2, 1, bytes.data(), 0);
    MVSDKCallBackBase::CStorageCloudCB(2, 0, bytes.data(), -5);
    MVSDKCallBackBase::CStorageCloudCB(2, 0, nullptr, 10);
    // The first text holds a two-byte UTF-8 lead without its second byte, and then a byte that
    // UTF-8 does not allow. Each becomes the replacement character EF BF BD while the bracket
    // between them survives; the second text is valid and passes unchanged.
    MVSDKCallBackBase::COtherEventsCB("bad\xC3(\xFF", "\xE4\xBD\xA0");
    MVSDKCallBackBase::CBatteryStateCB(1, 0.5f);
    HbrGlobal::GetVendor().update();

    ASSERT_EQ(host->heard.size(), 7u);
    EXPECT_EQ(host->heard[0], (ScriptArgs{NotifyType::MARVOLT_EVENT, "getLoginData", "id-1", nullptr}));
    const ScriptArgs& cloud = host->heard[1];
    EXPECT_EQ(TextAt(cloud, 1), "storageCloud");
    const auto* copy = cloud[4].Get<ScriptValue::Bytes>();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->size(), 300u);
    // The pattern gives 299 % 256 = 43, whereas a buffer read after the overwrite would give 255.
    EXPECT_EQ((*copy)[299], 299 % 256);
    EXPECT_EQ(*cloud[5].Get<std::int64_t>(), 300);
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(host->heard[i][4].Get<ScriptValue::Bytes>()->empty());
    EXPECT_EQ(host->heard[5], (ScriptArgs{NotifyType::MARVOLT_EVENT, "otherEvents",
                                          "bad\xEF\xBF\xBD(\xEF\xBF\xBD", "\xE4\xBD\xA0"}));
    EXPECT_EQ(host->heard[6], (ScriptArgs{NotifyType::MARVOLT_EVENT, "batteryState", 1, 0.5f}));
}

// The host records a list before it runs onNotify, so the failing notifyPause is counted too. The
// first pass therefore hears three events, the second hears only notifyResume, and the third hears
// none, which shows that the failed event is not tried again.
TEST_F(VendorTest, AFailingNotifyCostsNothingElseOfItsPassAndALateEventWaitsForTheNextPass) {
    HbrGlobal::GetVendor().init();
    host->onNotify = [](const ScriptArgs& args) {
        if (*args[1].Get<std::string>() == "notifyPause") {
            MVSDKCallBackBase::CNotifyResumeCB();  // queued during the pass
            throw std::runtime_error("script failed");
        }
    };
    MVSDKCallBackBase::CFloatBallHideCB();
    MVSDKCallBackBase::CNotifyPauseCB();
    MVSDKCallBackBase::CAgreeViewOKCB();
    HbrGlobal::GetVendor().update();
    ASSERT_EQ(host->heard.size(), 3u);
    EXPECT_EQ(TextAt(host->heard[2], 1), "agreeViewOk");
    HbrGlobal::GetVendor().update();
    ASSERT_EQ(host->heard.size(), 4u);
    EXPECT_EQ(TextAt(host->heard[3], 1), "notifyResume");
    HbrGlobal::GetVendor().update();
    EXPECT_EQ(host->heard.size(), 4u);
}

// One event is delivered before the counter is made, so whatever the first delivery allocates
// stays out of the count.
TEST_F(VendorTest, AnUpdateWithNothingQueuedAllocatesNothing) {
    HbrGlobal::GetVendor().init();
    MVSDKCallBackBase::CNotifyPauseCB();
    HbrGlobal::GetVendor().update();
    test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) HbrGlobal::GetVendor().update();
    EXPECT_EQ(counter.Count(), 0);
}

// notifyPause is queued before the second init() and is lost, while notifyResume is queued after
// it and survives. The host is destroyed while that event still waits, so delivery must look up
// the current stage manager and not one remembered from init().
TEST_F(VendorTest, ANewInitDropsTheOldQueueAndADestroyedHostIsFoundAgain) {
    Vendor::IVendor& vendor = HbrGlobal::GetVendor();
    vendor.init();
    MVSDKCallBackBase::CNotifyPauseCB();
    vendor.init();
    MVSDKCallBackBase::CNotifyResumeCB();
    // Frames() lets the destruction finish. From here on host must not be used; the checks go
    // through next.
    kiln::Destroy(host->Owner());
    Frames();
    auto* next = (new kiln::Sceno("StageMgr"))->AddComponent<ListeningHost>();
    HbrGlobal::State().stageMgr = next;
    vendor.update();
    ASSERT_EQ(next->heard.size(), 1u);
    EXPECT_EQ(TextAt(next->heard[0], 1), "notifyResume");
}

// The first half has no library to open, the second has one that opens but lacks the SDK's
// functions. Both must end in the same exception type, whose text names the entry point that was
// wanted.
TEST_F(VendorTest, AMissingLibraryOrEntryPointIsAnErrorNamingTheEntryPoint) {
    mvsdk::SetLibraryPath((events / "no-such-libmvsdk.so").string());
    try {
        HbrGlobal::GetVendor().init();
        FAIL() << "init without a library";
    } catch (const mvsdk::MissingEntryPoint& error) {
        EXPECT_NE(std::string(error.what()).find("Native_SetIAPPurchaseSuccessCB"), std::string::npos);
    }
    // Callbacks stay unbound; a callback now is dropped.
    MVSDKCallBackBase::CNotifyPauseCB();
    EXPECT_THROW(GameStat::OpenVendorLogin(), mvsdk::MissingEntryPoint);

    // State is dropped before the path changes, so the second half does not start from what the
    // failed init() left behind.
    kiln::ProcessStates::DropAll();
    mvsdk::SetLibraryPath("libm.so.6");  // a library, but not the SDK
    try {
        GameStat::IsPushEnable();
        FAIL() << "an entry point the library lacks";
    } catch (const mvsdk::MissingEntryPoint& error) {
        EXPECT_STREQ(error.what(), "mvsdk: no entry point Native_IsPushEnable");
    }
}

// Push is expected to start on and the floating ball hidden. The one event heard is floatBallHide,
// so showing the ball sends none ahead of it.
TEST_F(VendorTest, TheLibraryKeepsPushAndFloatingBallStateAndTextsCrossAsTheConventionsSay) {
    HbrGlobal::GetVendor().init();
    EXPECT_TRUE(GameStat::IsPushEnable());
    GameStat::OnDisablePush();
    EXPECT_FALSE(GameStat::IsPushEnable());
    EXPECT_FALSE(GameStat::IsFloatingBallShow());
    GameStat::ShowFloatingBall(1, 0);
    EXPECT_TRUE(GameStat::IsFloatingBallShow());
    GameStat::ShowFloatingBall(0, 0);
    DeliverUntil(1);
    ASSERT_EQ(host->heard.size(), 1u);
    EXPECT_EQ(host->heard[0], (ScriptArgs{NotifyType::MARVOLT_EVENT, "floatBallHide"}));
    // A null text becomes no value, while the empty store list below stays an empty text; callers
    // can tell the two apart.
    EXPECT_EQ(mvsdk::Call<mvsdk::Entry::GetDeviceLang>(0), std::nullopt);  // a null text result
    EXPECT_EQ(*mvsdk::Call<mvsdk::Entry::IAP_GetStoreList>(), "");
    EXPECT_FALSE(MVSDKCall::API_Steam_Init());
}

TEST_F(VendorTest, AnalyticsEventsReachTheLibraryByTagAndBadDocumentsSendNothing) {
    LogCapture log;
    HbrGlobal::GetVendor().init();
    struct Case {
        Text tag;
        const char* json;
        const char* written;  ///< Null: the call fails before anything is sent.
    };
    // An absent key takes a default, so {} writes level 0, but a key of the wrong kind is refused:
    // a text, a fraction, a null, or 4294967296, which does not fit in 32 bits. A price must be
    // whole too, though 30 is written as 30.000000. An unknown tag and no tag both give a plain
    // EventLog line, and patchStart writes two lines.
    const Case cases[] = {
        {std::string("levelup"), R"({"lv":12})", "levelup\t12\n"},
        {std::string("levelup"), "{}", "levelup\t0\n"},
        {std::string("levelup"), R"({"lv":"12"})", nullptr},
        {std::string("levelup"), R"({"lv":12.5})", nullptr},
        {std::string("levelup"), R"({"lv":4294967296})", nullptr},
        {std::string("levelup"), R"({"lv":null})", nullptr},
        {std::string("levelup"), R"([1])", nullptr},
        {std::string("levelup"), R"({"lv":)", nullptr},
        {std::string("purchaseCheckout"), R"({"price":30,"IAPID":"g","currency":"TWD"})",
         "purchase_checkout\t30.000000\tg\tTWD\n"},
        {std::string("purchaseCheckout"), R"({"price":30.5})", nullptr},
        {std::string("other"), R"({"log_id":1})", "EventLog\t1\t\t\n"},
        {std::nullopt, R"({"log_id":2,"args":"a","login_platform":"1:3"})", "EventLog\t2\ta\t1:3\n"},
        {std::string("patchEnd"), R"({"patch_type":"P","count":3})", nullptr},
        {std::string("patchStart"), R"({"patch_type":"Patch","login_platform":"1:3"})",
         "patch_start\tPatch\nEventLogS\tpatch_start\t\t1:3\n"},
    };
    for (const Case& c : cases) {
        // The file keeps growing from case to case, so each case is judged by what it adds. The
        // line is expected as soon as the call returns, without any waiting.
        const std::string before = EventFile();
        if (c.written) {
            GameStat::LogGameEvent(c.tag, std::string(c.json));
            EXPECT_EQ(EventFile(), before + c.written) << c.json;
        } else {
            EXPECT_ANY_THROW(GameStat::LogGameEvent(c.tag, std::string(c.json))) << c.json;
            // A refused document must leave no partial line behind.
            EXPECT_EQ(EventFile(), before) << c.json;
        }
    }
    EXPECT_ANY_THROW(GameStat::LogGameEvent(std::string("levelup"), std::nullopt));
    EXPECT_NE(log.Text().find("[VendorMarvolt] patchStart 1:3 \r\n"), std::string::npos) << log.Text();
}

TEST_F(VendorTest, AShareDocumentIsReadLikeAnEventAndABadOneSharesNothing) {
    LogCapture log;
    HbrGlobal::GetVendor().init();
    // Only Type is given, so the other four fields are logged as empty texts, which leaves the
    // four spaces after the 1 in the expected line.
    GameStat::DoShare(std::string(R"({"Type":1})"));
    GameStat::DoShare(std::string(
        R"({"Type":2,"ImgPath":"a.png","LinkUrl":"https://example.com/s","Caption":"c","Description":"d"})"));
    // A Type given as text, a Caption given as a number, an array and a document cut short. None
    // may reach the share call, so the log holds just the two good ones.
    for (const char* bad : {R"({"Type":"1"})", R"({"Type":1,"Caption":3})", "[1]", "{\"Type\":"})
        EXPECT_ANY_THROW(GameStat::DoShare(std::string(bad))) << bad;
    EXPECT_ANY_THROW(GameStat::DoShare(std::nullopt));
    const std::string text = log.Text();
    EXPECT_NE(text.find("API_FBShare: 1    \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("API_FBShare: 2 a.png https://example.com/s c d\r\n"), std::string::npos);
    EXPECT_EQ(log.Count("API_FBShare:"), 2);
}

TEST_F(VendorTest, TheVendorIsChosenOnceByName) {
    HbrGlobal::State().Vendor = "bogus";
    // The second round shows that a failed choice is not remembered: the same error comes again,
    // and a valid name set afterwards still works.
    for (int i = 0; i < 2; ++i) {
        try {
            HbrGlobal::GetVendor();
            FAIL();
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Vendor not valid");
        }
    }
    HbrGlobal::State().Vendor = "inhouse";
    Vendor::IVendor& vendor = HbrGlobal::GetVendor();
    EXPECT_EQ(&vendor, &HbrGlobal::GetVendor());
    // This vendor counts as initialised without any call to init().
    EXPECT_TRUE(vendor.isInitDone());
    // It answers by itself: orders are refused, push and floating ball are off, and the network
    // type is 0. The device id and battery level come from the engine and the script utilities.
    EXPECT_FALSE(GameStat::IapOrderStart(std::string("a"), std::string("b"), 0));
    EXPECT_FALSE(GameStat::IsPushEnable() || GameStat::IsFloatingBallShow());
    EXPECT_EQ(GameStat::GetNetworkType(), 0);
    EXPECT_EQ(GameStat::GetDeviceId(), kiln::SystemInfo::deviceUniqueIdentifier());
    EXPECT_EQ(GameStat::GetBattery(), LuaUtils::GetBatteryLevel());
}

}  // namespace
}  // namespace hbr::test
