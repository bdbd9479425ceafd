/*
 * Holds a finished play to a walk's table of stages, and an install to what its server tree
 * publishes. ExpectWalk moves three cursors, over log entries, requests and SDK events, forward
 * through the stages and never back, so a stage is matched only against what earlier stages left
 * over. The time of a stage's last matched log line bounds its requests, which is why log lines
 * are matched before requests. ExpectPublishedFilesInstalled gathers md5s by bare file name from
 * loose and unpacked files, then compares them with the published documents and the md5 cache.
 */
#include "walk.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "kiln/io/file_writer.h"
#include "services/lua_utils.h"

namespace hbr::test {

namespace {

/// Whether the pieces of `pattern` between its "*"s appear in `text` in order.
bool Matches(std::string_view text, std::string_view pattern) {
    // The search resumes behind the piece just found, so pieces cannot overlap, and neither end of
    // the text is anchored. "a*b" in "xaxb" finds "a" at 1, resumes at 2 and finds "b" at 3. An
    // empty piece is found at once, so an empty pattern matches any text.
    std::size_t from = 0;
    while (true) {
        const std::size_t star = pattern.find('*');
        const std::string_view piece = pattern.substr(0, star);
        const std::size_t found = text.find(piece, from);
        if (found == std::string_view::npos) return false;
        from = found + piece.size();
        if (star == std::string_view::npos) return true;
        pattern.remove_prefix(star + 1);
    }
}

std::string FirstLine(const std::string& text) {
    // Without a line break find gives npos, and substr then takes the whole text.
    return text.substr(0, text.find('\n'));
}

/// Seconds and milliseconds of the minute: enough to tell a play's moments apart.
std::string Stamp(WallClock::time_point time) {
    // The remainder drops whole minutes: 61234 ms becomes 1234 and prints as "01.234".
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 60000;
    return fmt::format("{:02}.{:03}", milliseconds / 1000, milliseconds % 1000);
}

/// The entries from `from` on, a line each, for a failure's message.
std::string Listing(const std::vector<LogEntry>& log, std::size_t from) {
    std::string text;
    // The cap of 60 entries keeps a failure early in a long log readable.
    for (std::size_t i = from; i < log.size() && i < from + 60; ++i)
        text += fmt::format("  {} {} {}\n", Stamp(log[i].time), log[i].type, FirstLine(log[i].text));
    return text;
}

// Lists the half-open range from `from` up to but not including `to`, cut at the end of the list.
std::string Listing(const std::vector<Request>& requests, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < requests.size(); ++i)
        text += fmt::format("  {} {}\n", Stamp(requests[i].time), requests[i].path);
    return text;
}

bool IsFault(const LogEntry& entry) {
    return entry.type != "Log";
}

void ExpectPixels(const Walk& walk, const Picture& picture) {
    ASSERT_GT(picture.width, 0) << "no last frame was written";
    std::unordered_set<std::uint32_t> colours;
    // Packs the three channels into one key, so (1, 2, 3) becomes 1 + 512 + 196608 = 197121.
    // Pixels that differ in nothing but alpha would count as one colour.
    for (const kiln::Color32& pixel : picture.pixels) colours.insert(pixel.r | pixel.g << 8 | pixel.b << 16);
    EXPECT_GE(colours.size(), 64u) << "the last frame is nearly one flat colour";

    for (const Pixel& check : walk.pixels) {
        // The bounds must hold before At is called. A failed ASSERT leaves this function, so the
        // remaining points are not looked at.
        ASSERT_TRUE(check.x >= 0 && check.y >= 0 && check.x < picture.width && check.y < picture.height)
            << check.what;
        const kiln::Color32 seen = picture.At(check.x, check.y);
        const float r = seen.r / 255.f, g = seen.g / 255.f, b = seen.b / 255.f;
        const kiln::Color& want = check.colour;
        const std::string where =
            fmt::format("{} at ({}, {}): seen ({}, {}, {}), wanted ({:.2f}, {:.2f}, {:.2f})", check.what,
                        check.x, check.y, seen.r, seen.g, seen.b, want.r, want.g, want.b);
        if (!check.lit) {
            // The worst channel decides. The half step absorbs rounding: for a wanted 100/255, a
            // seen 102 passes and 103 fails.
            const float off = std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
            EXPECT_LE(off, 2.5f / 255) << where;
            continue;
        }
        // Light scales a surface's colour: the shares of red, green and blue stay.
        const float sum = r + g + b, wantSum = want.r + want.g + want.b;
        // Black has no shares of red, green and blue, so it is refused before the division by the
        // sum. The wanted colour of a lit check must not be black either, as wantSum is a divisor
        // too.
        ASSERT_GT(sum, 0.f) << where;
        // With (0.8, 0.4, 0.4) wanted and (0.4, 0.2, 0.2) seen, both have the shares 0.5, 0.25 and
        // 0.25, so the difference is 0 although the surface is half as bright.
        const float off =
            std::max({std::abs(r / sum - want.r / wantSum), std::abs(g / sum - want.g / wantSum),
                      std::abs(b / sum - want.b / wantSum)});
        EXPECT_LE(off, 0.04f) << where;
        // Shares say nothing about brightness, so the sum is bounded separately: a wanted sum of
        // 1.6 admits about 0.53 to 1.92.
        EXPECT_TRUE(sum >= wantSum / 3 && sum <= wantSum * 1.2f) << where << ": too dark or too bright";
    }
}

/// The one document of the server tree whose path ends in `suffix`.
nlohmann::json Document(const pack::FileSet& tree, const std::string& suffix) {
    for (const auto& [path, bytes] : tree)
        if (path.ends_with(suffix)) return nlohmann::json::parse(bytes);
    // The failure is recorded here. The empty object lets the callers' value() calls fall back to
    // empty arrays, so their loops simply do nothing.
    ADD_FAILURE() << "the server tree has no " << suffix;
    return nlohmann::json::object();
}

}  // namespace

std::vector<std::string> Replay(const Walk& walk) {
    std::vector<std::string> lines;
    for (const Stage& stage : walk.stages)
        for (const Input& input : stage.input)
            lines.push_back(fmt::format("{} {}", input.frame, input.event));
    return lines;
}

void ExpectWalk(const Walk& walk, const Played& played) {
    EXPECT_EQ(played.status, 0) << "the player did not quit in order:\n" << played.output;
    ASSERT_FALSE(played.log.empty()) << "the player wrote no log:\n" << played.output;
    // First, as a fault often explains a stage that is missing.
    for (const LogEntry& logged : played.log) {
        if (!IsFault(logged)) continue;
        // A pattern only excuses faults that occur; an expected fault that never shows up fails
        // nothing.
        const bool expected =
            std::any_of(walk.expectedFaults.begin(), walk.expectedFaults.end(),
                        [&](const std::string& fault) { return Matches(logged.text, fault); });
        EXPECT_TRUE(expected) << "an unexpected " << logged.type << ": " << logged.text;
    }

    std::size_t entry = 0;    // the next log entry to look at
    std::size_t request = 0;  // the next request to account for
    std::size_t event = 0;    // the next SDK event to look at
    // The earliest possible time leaves the first stage's requests without a lower bound.
    WallClock::time_point stageStart = WallClock::time_point::min();
    for (const Stage& stage : walk.stages) {
        for (const std::string& line : stage.log) {
            // Kept for the message, since a failed search runs `entry` to the end of the log.
            const std::size_t from = entry;
            while (entry < played.log.size() && !Matches(played.log[entry].text, line)) ++entry;
            if (entry == played.log.size()) {
                ADD_FAILURE() << stage.name << ": \"" << line << "\" is not logged after this:\n"
                              << Listing(played.log, from);
                // Without this line the stage has no end time, and later stages would search an
                // exhausted log, so the whole check stops, the pixels included.
                return;
            }
            // Steps past the match, so a line listed twice needs two entries.
            ++entry;
        }
        // This is the time of the last matched entry. A stage without log lines thus ends where
        // the previous one did, and its span is a single instant.
        const WallClock::time_point stageEnd = entry > 0 ? played.log[entry - 1].time : stageStart;

        // The stage's requests are the next ones the server took, each between the two stages' ends.
        const std::size_t first = request;
        // Takes as many requests as the stage lists, whatever their paths; the comparison below
        // then tells whether they were the right ones.
        std::vector<std::string> asked;
        for (; request < played.requests.size() && asked.size() < stage.requests.size(); ++request) {
            asked.push_back(played.requests[request].path);
            const WallClock::time_point time = played.requests[request].time;
            EXPECT_TRUE(time >= stageStart && time <= stageEnd)
                << stage.name << ": " << played.requests[request].path << " was asked at " << Stamp(time)
                << ", outside the stage (" << Stamp(stageStart) << " to " << Stamp(stageEnd) << ")";
        }
        std::vector<std::string> wanted = stage.requests;
        // Sorting both sides frees the order but keeps duplicates, so a path asked for twice must
        // be listed twice.
        std::sort(asked.begin(), asked.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(asked, wanted) << stage.name << ": the server was asked for\n"
                                 << Listing(played.requests, first, request);
        // A request taken after the stage's end belongs to the next stage, and so may one of the same
        // millisecond.
        for (; request < played.requests.size() && played.requests[request].time < stageEnd; ++request)
            ADD_FAILURE() << stage.name
                          << ": the server was asked for more: " << played.requests[request].path;

        for (const std::string& file : stage.files) {
            const std::filesystem::path path = played.data / file;
            // The first test guards the second, as file_size throws for a path that does not
            // exist.
            EXPECT_TRUE(std::filesystem::is_regular_file(path) && std::filesystem::file_size(path) > 0)
                << stage.name << ": " << file << " is not in the data folder";
        }
        for (const std::string& line : stage.events) {
            const std::size_t from = event;
            while (event < played.events.size() && !Matches(played.events[event], line)) ++event;
            if (event == played.events.size()) {
                ADD_FAILURE() << stage.name << ": the SDK did not note \"" << line << "\" after its event "
                              << from;
                // No times depend on events, so the other checks go on. The cursor now stands at
                // the end, however, and events listed by later stages will be reported as well.
                break;
            }
            ++event;
        }
        stageStart = stageEnd;
    }
    EXPECT_EQ(request, played.requests.size())
        << "the server was asked for more after the walk's last stage:\n"
        << Listing(played.requests, request, played.requests.size());
    ExpectPixels(walk, played.screenshot);
}

void ExpectPublishedFilesInstalled(const SampleInstall& install) {
    const std::filesystem::path patches = install.Data() / "patches";
    const std::filesystem::path packConfig = install.Package() / "assets/extra_patch/pack_cfg";

    // What the install holds, by file name: the files of the patches folder, and the files inside each
    // unpacked pack, which lie back to back in the order of the pack's configuration.
    std::map<std::string, std::string> held;
    // The iterator does not descend, so packs under "unpack" are left to the loop below.
    for (const auto& file : std::filesystem::directory_iterator(patches))
        if (file.is_regular_file()) held[file.path().filename().string()] = LuaUtils::GetFileMD5(file.path());
    const std::vector<std::string> unpacked = Lines(kiln::io::ReadFile(packConfig / "unpacked_md5.bytes"));
    // Lines come in pairs: the name of a pack's configuration, then the name of its unpacked file.
    for (std::size_t i = 0; i + 1 < unpacked.size(); i += 2) {
        const std::filesystem::path where = patches / "unpack" / unpacked[i + 1];
        if (!std::filesystem::exists(where)) {
            ADD_FAILURE() << "the pack " << unpacked[i] << " is not unpacked";
            continue;
        }
        const std::string bytes = kiln::io::ReadFile(where);
        const std::vector<std::string> files = Lines(kiln::io::ReadFile(packConfig / unpacked[i]));
        std::size_t offset = 0;
        // Pairs again, of file name and size. Sizes 10 and 5 give the ranges 0 to 10 and 10 to 15,
        // and the pack must then be 15 bytes long.
        for (std::size_t j = 0; j + 1 < files.size(); j += 2) {
            const std::size_t size = std::stoul(files[j + 1]);
            ASSERT_LE(offset + size, bytes.size()) << where << " is cut short";
            // An entry of the same name, loose or from an earlier pack, is replaced here.
            held[files[j]] = LuaUtils::GetMD5(std::string_view(bytes).substr(offset, size));
            offset += size;
        }
        EXPECT_EQ(offset, bytes.size()) << where << " holds more than its pack";
    }

    const auto expectHeld = [&](const std::string& name, const std::string& md5) {
        const auto found = held.find(name);
        if (found == held.end())
            ADD_FAILURE() << name << " is not installed";
        else
            EXPECT_EQ(found->second, md5) << name << " is not what the server published";
    };
    const nlohmann::json launch = Document(install.ServerTree(), "/cfg/cfg.json");
    // The two arrays are parallel: hash i belongs to script i, so they must be equally long.
    for (std::size_t i = 0; i < launch.value("script", nlohmann::json::array()).size(); ++i)
        expectHeld(launch["script"][i], launch["script_hash"][i]);
    const nlohmann::json manifest = Document(install.ServerTree(), "/res/res_patch_p2p.json");
    for (const nlohmann::json& node : manifest.value("nodes", nlohmann::json::array()))
        expectHeld(node["name"], node["hash"]);
    for (const nlohmann::json& asset : manifest.value("assets", nlohmann::json::array()))
        expectHeld(asset["name"], asset["hash"]);

    // The md5 cache vouches only for what is on disk as it says, and for every bundle of the manifest.
    const std::vector<std::string> cache = Lines(kiln::io::ReadFile(patches / "patchCache.txt"));
    std::set<std::string> vouched;
    for (std::size_t i = 0; i + 1 < cache.size(); i += 2) {
        const std::filesystem::path path = cache[i];
        ASSERT_TRUE(std::filesystem::exists(path))
            << "the md5 cache names " << path << ", which is not there";
        EXPECT_EQ(LuaUtils::GetFileMD5(path), cache[i + 1]) << "the md5 cache is wrong about " << path;
        // Only the file name is kept, because the manifest's nodes are compared by name and not by
        // path.
        vouched.insert(path.filename().string());
    }
    for (const nlohmann::json& node : manifest.value("nodes", nlohmann::json::array()))
        EXPECT_TRUE(vouched.contains(node["name"])) << "the md5 cache does not vouch for " << node["name"];

    EXPECT_TRUE(std::filesystem::exists(patches / "extra_patch_checked"))
        << "the packaged extras were not looked at";
}

}  // namespace hbr::test
