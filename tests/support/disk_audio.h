#pragma once
// SDL's disk audio driver as microphone and speaker, in a folder of the test's own: the microphone
// reads microphone.raw (16-bit mono at the rate the recorder asks) and the speaker writes speaker.raw
// (the mix as SDL is given it). A buffer passes every 2 ms, many times real time. Set before SDL's
// sound starts; the driver is dropped with this object.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "temp_folder.h"

namespace hbr::test {

class DiskAudio {
public:
    DiskAudio() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", (folder / "microphone.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (folder / "speaker.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);
    }
    ~DiskAudio() {
        for (const char* name :
             {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"})
            unsetenv(name);
    }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    /// What the microphone will hear.
    void Microphone(const std::vector<std::int16_t>& samples) const {
        std::ofstream(folder / "microphone.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    }
    std::filesystem::path Speaker() const { return folder / "speaker.raw"; }

private:
    TempFolder folder;
};

}  // namespace hbr::test
