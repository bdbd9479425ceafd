#pragma once
// The real log file of a test, in a folder of its own: Text() closes the log and reads what was written.

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "services/log.h"
#include "temp_folder.h"

namespace hbr::test {

class LogCapture {
public:
    LogCapture() {
        Log::SetHomePath(folder.Path().string());
        Log::Init();
    }
    /// How often `text` was logged; closes the log as Text() does.
    int Count(const std::string& text) {
        const std::string all = Text();
        int count = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
        return count;
    }
    /// Everything logged so far; the first call closes the log and waits for the writer to finish it.
    std::string Text() {
        if (!closed) {
            Log::Close();
            closed = true;
            for (int i = 0; i < 500 && Read().find("Log service close") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Read();
    }

private:
    std::string Read() const {
        std::ifstream in(folder / "log.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder;
    bool closed = false;
};

}  // namespace hbr::test
