// The log file: a million 80-byte lines from one thread, until all are in the file.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "kiln/core/process_state.h"
#include "services/log.h"

namespace hbr::bench {
namespace {

constexpr int lineCount = 1'000'000;
constexpr std::size_t lineLength = 80;

/// A thousand different 80-byte messages, none starting with a digit, as most messages do.
std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    for (int i = 0; i < 1000; ++i) {
        std::string message = "[BundleLoader] load bundle ui_" + std::to_string(i) + ".j done, assets ";
        while (message.size() < lineLength) message += static_cast<char>('a' + message.size() % 26);
        messages.push_back(message);
    }
    return messages;
}

void WriteLoop(Stopwatch& watch) {
    static const std::vector<std::string> messages = Messages();
    std::vector<std::string> lines;
    for (const std::string& message : messages) lines.push_back(message + "\r\n");
    TemporaryFolder folder;
    watch.Start();
    std::FILE* file = std::fopen((folder.Path() + "/plain.txt").c_str(), "ab");
    if (!file) throw std::runtime_error("cannot open a file in " + folder.Path());
    for (int i = 0; i < lineCount; ++i) {
        const std::string& line = lines[i % lines.size()];
        std::fwrite(line.data(), 1, line.size(), file);
    }
    std::fclose(file);
    watch.Stop();
}

void LogLines(Stopwatch& watch) {
    static const std::vector<std::string> messages = Messages();
    TemporaryFolder folder;
    Log::SetHomePath(folder.Path());
    Log::Init();
    watch.Start();
    for (int i = 0; i < lineCount; ++i) Log::Line(messages[i % messages.size()]);
    Log::Close();
    // Dropping the log waits for the writer to put the last record in the file.
    kiln::ProcessStates::DropAll();
    watch.Stop();
}

}  // namespace

void AddLogBenchmarks(Harness& harness) {
    harness.Add(
        {.name = "log: a million 80-byte lines, until all are in the file, against plain writes to a file",
         .limit = 4,
         .reference = WriteLoop,
         .subject = LogLines,
         .operations = lineCount,
         .operation = "a line"});
}

}  // namespace hbr::bench
