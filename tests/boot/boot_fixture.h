#pragma once
// A game packed by the packer's library into a package of its own, with a data folder, and a way to
// run the boot's routines as the update routine's runner does.

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <variant>

#include "core_fixture.h"
#include "kiln/core/routine.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "native/kiln_vq.h"
#include "services/manifest/bundle_location.h"
#include "temp_folder.h"
#include "tools/pack/packer.h"

namespace hbr::test {

inline std::string Md5(const std::string& bytes) {
    char digest[32];
    hbr_md5_signature(bytes.data(), bytes.size(), digest);
    return std::string(digest, sizeof digest);
}

/// Text-like bytes that a seed fixes.
inline std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + random() % 23);
    return bytes;
}

class BootTest : public ::test::CoreTest {
protected:
    /// Writes a file of the content folder.
    void Write(const std::string& path, const std::string& bytes) {
        const std::filesystem::path file = folder / ("content/" + path);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    pack::PackOptions Options(const std::string& plan = "pack.json") const {
        pack::PackOptions options;
        options.content = folder / "content";
        options.plan = plan;
        options.compressionLevel = 1;
        return options;
    }
    /// Packs the content with `plan` into the app package and makes it the current one.
    pack::FileSet Package(const std::string& plan = "pack.json") {
        pack::FileSet files = pack::BuildPackage(Options(plan));
        Install(files);
        return files;
    }
    /// Writes the package's files and makes them the current package; the data folder stays.
    void Install(const pack::FileSet& files) {
        pack::WriteFolder(files, folder / "package", "assets");
        kiln::io::SetPackage(folder / "package");
        kiln::io::SetDataFolder(folder / "data");
    }
    static std::string PatchPath() { return res::BundleLoaderPaths::Get().PatchPath; }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    /// Runs `routine` to its end: a routine it yields runs in place, a web request is waited for, and
    /// anything else stands for a frame. Errors leave as the runner would see them.
    static void RunInPlace(kiln::Routine& routine) {
        while (routine.MoveNext()) {
            const kiln::Routine::Wait wait = routine.Current();
            if (auto child = std::get_if<std::shared_ptr<kiln::Routine>>(&wait)) {
                RunInPlace(**child);
            } else if (auto operation = std::get_if<kiln::AsyncOperationRef>(&wait)) {
                while (!(*operation)->IsDone()) kiln::net::Pump();
            }
        }
    }
    static void RunInPlace(kiln::Routine&& routine) { RunInPlace(routine); }

    TempFolder folder;
};

}  // namespace hbr::test
