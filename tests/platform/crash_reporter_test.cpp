#include "platform/crash_reporter.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core_fixture.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "log_capture.h"
#include "platform/android_classes.h"
#include "platform/register_types.h"
#include "services/global/hbr_global.h"
#include "temp_folder.h"

namespace hbr::test {
namespace {

using PlatformUtil::CrashReporter;
using PlatformUtil::MVCrashlytics;

class CrashReporterTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterPlatformTypes();
        kiln::Application::SetPersistentDataPath(data.Path().string());
    }
    std::vector<nlohmann::json> Lines(const char* name) const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(Android::CrashReportFile(name));
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    TempFolder data;
};

TEST_F(CrashReporterTest, InitStartsTheAgentOnceWithTheChannelsIdAndCapturesExceptions) {
    struct Case {
        const char* channel;
        const char* appId;
    };
    for (const Case& c : {Case{"hk", "0123456789"}, Case{"tw", "abcdefabcd"}, Case{"", "abcdefabcd"}}) {
        SCOPED_TRACE(c.channel);
        kiln::ProcessStates::DropAll();
        kiln::Application::SetPersistentDataPath(data.Path().string());
        std::filesystem::remove(Android::CrashReportFile("agent.jsonl"));
        HbrGlobal::State().channelCfg["channel"] = c.channel;
        CrashReporter::SetAppIds("0123456789", "abcdefabcd");
        CrashReporter::Init();
        CrashReporter::Init();
        EXPECT_TRUE(CrashReporter::Inited());
        kiln::debug::Write(kiln::LogType::Exception, "System.Exception: boom", "A.B ()");
        kiln::debug::Write(kiln::LogType::Error, "not captured", "");
        const auto lines = Lines("agent.jsonl");
        ASSERT_EQ(lines.size(), 3u) << "one start, one info line, one exception";
        EXPECT_EQ(lines[0]["event"], "start");
        EXPECT_EQ(lines[1]["event"], "info");
        EXPECT_EQ(lines[2]["message"], "System.Exception: boom");
        EXPECT_EQ(lines[2]["stackTrace"], "A.B ()");
        for (const auto& line : lines) EXPECT_EQ(line["appId"], c.appId);
    }
}

TEST_F(CrashReporterTest, WithoutAnIdForTheChannelNothingIsSentAndTheLogSaysSo) {
    LogCapture log;
    HbrGlobal::State().channelCfg["channel"] = "hk";
    CrashReporter::SetAppIds("", "abcdefabcd");
    CrashReporter::Init();
    EXPECT_TRUE(CrashReporter::Inited());
    kiln::debug::Write(kiln::LogType::Exception, "boom", "");
    EXPECT_FALSE(std::filesystem::exists(Android::CrashReportFile("agent.jsonl")));
    EXPECT_NE(log.Text().find("no application id for the channel hk"), std::string::npos);
}

TEST(CrashlyticsParsing, MessagePartsSplitAtTheFirstColon) {
    using NameReason = std::pair<std::string, std::string>;
    EXPECT_EQ(MVCrashlytics::getMessageParts("NullReferenceException: Object: gone"),
              (NameReason{"NullReferenceException", "Object: gone"}));
    EXPECT_EQ(MVCrashlytics::getMessageParts("  Type :  text  "), (NameReason{"Type", "text"}));
    EXPECT_EQ(MVCrashlytics::getMessageParts("no colon here"), (NameReason{"Exception", "no colon here"}));
}

TEST(CrashlyticsParsing, TheFirstLineChoosesThePatternAndFramesGetTheirFields) {
    using Frame = MVCrashlytics::Frame;
    auto frame = [](std::string c, std::string m, std::string f, std::string l) {
        return Frame{{"class", c}, {"method", m}, {"file", f}, {"line", l}};
    };
    EXPECT_EQ(MVCrashlytics::ParseStackTraceString("Game.Foo.Bar (int x) (at Game/Foo.cs:42)\n"
                                                   "Game.Main.Run () (at C:\\src\\Main.cs:7)\n"
                                                   "garbage line\n"
                                                   "Game.Loop.Tick () (at <filename unknown>:0)\n"
                                                   "Game.Deep.Call () (at a|b.cs:3)"),
              (std::vector<Frame>{frame("Game.Foo", "Bar", "Foo.cs", "42"),
                                  frame("Game.Main", "Run", "Main.cs", "7"),
                                  frame("Game.Deep", "Call", "b.cs", "3")}))
        << "a frame without a separator before its file does not match the pattern with file information";
    EXPECT_EQ(MVCrashlytics::ParseStackTraceString("Game.Foo.Bar (int x)\nGame.Main.Run ()\n\n"),
              (std::vector<Frame>{frame("Game.Foo", "Bar", "Game.Foo", "0"),
                                  frame("Game.Main", "Run", "Game.Main", "0")}));
    EXPECT_TRUE(MVCrashlytics::ParseStackTraceString("not a frame\nGame.Foo.Bar ()").empty());
    EXPECT_TRUE(MVCrashlytics::ParseStackTraceString("").empty());

    const Regex withFile(MVCrashlytics::FrameRegexWithFileInfo);
    EXPECT_EQ(MVCrashlytics::ParseFrameString(withFile, "A.B () (at /<filename unknown>:12)"),
              frame("A", "B", "A", "0"));
}

TEST_F(CrashReporterTest, ALoggedExceptionReachesTheCrashBridgeWithItsFrames) {
    LogCapture log;
    auto* first = (new kiln::Sceno("Crashlytics"))->AddComponent<MVCrashlytics>();
    auto* second = new kiln::Sceno("Crashlytics2");
    second->AddComponent<MVCrashlytics>();
    const kiln::Ref<kiln::Sceno> kept(&first->sceno()), extra(second);
    Frames();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(extra) << "a second component destroys its own object";
    kiln::debug::Write(kiln::LogType::Warning, "ignored: yes", "A.B ()");
    kiln::debug::Write(
        kiln::LogType::Exception, "InvalidOperationException: bad state: 3",
        "Game.Foo.Bar (int x) (at Game/Foo.cs:42)\nGame.Main.Run () (at Game/Main.cs:99999999999)");
    const auto lines = Lines("crashlytics.jsonl");
    ASSERT_EQ(lines.size(), 1u) << "one component handles the stream";
    EXPECT_EQ(lines[0]["exception"], "InvalidOperationException : bad state: 3");
    EXPECT_EQ(lines[0]["stackTrace"], nlohmann::json::parse(R"([
        {"class":"Game.Foo","method":"Bar","file":"Foo.cs","line":42},
        {"class":"Game.Main","method":"Run","file":"Main.cs","line":0}])"));
    const std::string text = log.Text();
    for (const char* line :
         {"Kiln-Crashlytics: Registering exception handlers", "Kiln-Crashlytics: Initialize Firebase",
          "Kiln-Crashlytics: Recording exception: InvalidOperationException: bad state: 3",
          "Kiln-Crashlytics: Exception stack trace: Game.Foo.Bar (int x)"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace hbr::test
