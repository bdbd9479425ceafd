/*
 * Packs a sample install into a scratch folder, serves its update tree over HTTP from this
 * process, and runs the player as a child against both. The constructor starts the server, then
 * packs the package with that server's address. Each play writes the replay, clears what the
 * previous play left, spawns the player with a time limit and gathers its traces from files and
 * from the request list. The server's handler and the plays share that list and the tree, which a
 * mutex guards.
 */
#include "sample_install.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kiln/io/file_writer.h"
#include "kiln/render/texture.h"
#include "tools/pack/packer.h"

extern char** environ;

namespace hbr::test {

namespace {

/// The file's bytes; none when it is not there.
std::string ReadIfThere(const std::filesystem::path& path) {
    return std::filesystem::exists(path) ? kiln::io::ReadFile(path) : std::string();
}

/// The files the build lays over the sample's tree ("TREE_PATH=FILE", joined by "|").
std::vector<std::pair<std::string, std::filesystem::path>> SampleFiles() {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::string_view rest = HBR_SAMPLE_FILES;
    while (!rest.empty()) {
        const std::string_view item = rest.substr(0, rest.find('|'));
        // The last item has no "|" after it, so the count is clamped: for "a=b|c=d" this drops 4
        // characters, then 3 rather than 4.
        rest.remove_prefix(std::min(rest.size(), item.size() + 1));
        const std::size_t equals = item.find('=');
        files.emplace_back(std::string(item.substr(0, equals)), std::string(item.substr(equals + 1)));
    }
    return files;
}

WallClock::time_point ToMilliseconds(WallClock::time_point time) {
    // The log's stamps carry only milliseconds. Cutting request times down the same way keeps a
    // request from looking later than a log entry written after it within one millisecond.
    return std::chrono::floor<std::chrono::milliseconds>(time);
}

/// "yyyy-MM-dd HH:mm:ss.fff" in local time, as the log stamps its entries; false for another text.
bool ParseStamp(std::string_view text, WallClock::time_point& time) {
    std::tm local{};
    int millisecond = 0;
    // The stamp is exactly 23 characters, and all seven numbers must be read for it to count.
    if (text.size() < 23 ||
        std::sscanf(std::string(text.substr(0, 23)).c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d", &local.tm_year,
                    &local.tm_mon, &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec,
                    &millisecond) != 7)
        return false;
    // std::tm counts years from 1900 and months from 0, so "2024-03" becomes 124 and 2.
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    time = WallClock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millisecond);
    return true;
}

/// The log file's entries. An entry is "STAMP\tTYPE\tMESSAGE" and its further lines, each after "|\t".
std::vector<LogEntry> ReadLog(const std::filesystem::path& path) {
    std::vector<LogEntry> entries;
    for (const std::string& line : Lines(ReadIfThere(path))) {
        WallClock::time_point time;
        // The stamp fills indexes 0 to 22, the tab is at 23 and the type begins at 24.
        if (ParseStamp(line, time) && line.size() > 24 && line[23] == '\t') {
            const std::size_t tab = line.find('\t', 24);
            // Without a second tab, substr clamps the huge count to the line's end: the rest is
            // the type and the text is empty.
            entries.push_back(
                {time, line.substr(24, tab - 24), tab == std::string::npos ? "" : line.substr(tab + 1)});
        } else if (line.starts_with("|\t") && !entries.empty()) {
            // A continuation line ahead of the first stamped entry has nothing to join and is
            // dropped.
            entries.back().text += "\n" + line.substr(2);
        }
    }
    return entries;
}

/// Runs `arguments` with `environment` added to this process's own, its output into `output`; -1 when
/// it ran past `limit` (it is killed then) or did not exit by itself.
int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const std::filesystem::path& output, std::chrono::seconds limit) {
    std::vector<char*> argv;
    // The pointers borrow from the caller's strings, which must stay unchanged until the spawn.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view name =
            std::string_view(*variable).substr(0, std::string_view(*variable).find('='));
        const bool replaced =
            std::any_of(environment.begin(), environment.end(), [&](const std::string& given) {
                // The "=" check compares whole names: a given "MVSDK_EVENT_FILE=x" must not
                // displace an inherited "MVSDK_EVENT".
                return given.starts_with(name) && given.size() > name.size() && given[name.size()] == '=';
            });
        if (!replaced) envp.push_back(*variable);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Done after the open, so that stderr shares stdout's file and write position and neither
    // overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    // posix_spawn does not search PATH, so the first argument must be a path to the program. It
    // returns the error number itself.
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("the player cannot be started: " + std::string(argv[0]));

    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, so that no zombie stays behind and it has stopped writing
            // its files before they are read.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The members are initialised in declaration order, so `folder` already exists when the two paths
// are built from it.
SampleInstall::SampleInstall() : package(folder / "package"), data(folder / "data") {
    std::filesystem::create_directories(data);
    server.Routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // Drops the leading slash, since the tree's keys are relative to its root.
        const std::string path = request.path.substr(1);
        std::lock_guard lock(mutex);
        // Noted before the lookup, so requests answered with 404 are listed too.
        requests.push_back({ToMilliseconds(WallClock::now()), path});
        if (const auto found = tree.find(path); found != tree.end())
            response.set_content(found->second, "application/octet-stream");
        else
            response.status = 404;
    });
    server.Start();

    // As the build packs the sample, but for this server's port.
    pack::PackOptions earlier{.content = HBR_CONTENT_DIR, .extra = SampleFiles(), .server = server.Url("")};
    // The two differ only in their plan: the package is packed from the earlier one, the server
    // tree from both.
    pack::PackOptions later = earlier;
    later.plan = "pack-update.json";
    pack::WriteFolder(pack::BuildPackage(earlier), package, "assets");
    pack::FileSet published = pack::BuildServerTree(later, earlier);
    // The server is already running, so the tree is built without the lock and only moved in under
    // it.
    std::lock_guard lock(mutex);
    tree = std::move(published);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The carriage return goes first, so a line holding nothing else counts as empty:
        // "a\r\n\r\nb" gives "a" and "b".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The data folder is kept between calls, so a second play on the same install starts from what the
// first one left there.
Played SampleInstall::Play(int frames, const std::vector<std::string>& replay, std::chrono::seconds limit) {
    const std::filesystem::path replayFile = folder / "walk.replay";
    const std::filesystem::path output = folder / "output.txt";
    const std::filesystem::path events = folder / "mvsdk_events.txt";
    const std::filesystem::path screenshot = folder / "last_frame.png";
    {
        // The enclosing block closes the stream, which flushes the replay to disk before the
        // player opens it.
        std::ofstream out(replayFile, std::ios::binary);
        for (const std::string& line : replay) out << line << '\n';
    }
    // A play that writes no events or no screenshot must not report those of the play before. The
    // output file needs no removal, as Run truncates it.
    std::filesystem::remove(events);
    std::filesystem::remove(screenshot);
    {
        std::lock_guard lock(mutex);
        requests.clear();
    }

    Played played;
    played.status = Run({HBR_PLAYER, "--package", package.string(), "--data", data.string(), "--headless",
                         "--fixed-step", "--frames", std::to_string(frames), "--input", replayFile.string(),
                         "--screenshot", screenshot.string(),
                         // The boot's developer server is this one too, so that nothing leaves loopback.
                         "--set", "developerServer=" + server.Url("")},
                        {"MVSDK_EVENT_FILE=" + events.string()}, output, limit);
    played.output = ReadIfThere(output);
    played.log = ReadLog(data / "log.txt");
    played.data = data;
    played.events = Lines(ReadIfThere(events));
    {
        std::lock_guard lock(mutex);
        // Copied under the lock, because the server keeps running after the player has quit.
        played.requests = requests;
    }
    // With no screenshot the picture stays 0 by 0 without pixels, so check its size before asking
    // for a point.
    if (std::filesystem::exists(screenshot)) {
        kiln::DecodedPicture picture =
            kiln::Texture2D::DecodePixels(kiln::io::ReadFile(screenshot), screenshot.string());
        played.screenshot = {picture.width, picture.height, std::move(picture.pixels)};
    }
    return played;
}

}  // namespace hbr::test
