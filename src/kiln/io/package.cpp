/*
 * Gives read access to the assets/ part of an app package, which is either a folder on disk or a
 * zip archive; Open picks the class by what the path is. Both classes pass asked paths through
 * NormalPackagePath first, so one spelling rule holds for both. The folder class asks the file
 * system on every call, while the zip class indexes its entries once in the constructor and
 * afterwards touches the archive just to read contents. A missing file is an empty result, and one
 * that exists but cannot be read is a PackageError.
 */
#include "kiln/io/package.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <unordered_map>

#include <zip.h>

#include "kiln/io/file_writer.h"

namespace kiln::io {

// Drops empty and "." segments: "a//./b/" becomes "a/b", and "" or "." becomes "", the root. A
// ".." is refused wherever it stands, even in "a/../b" which would stay inside. The exception is
// std::invalid_argument, not PackageError, so callers that take paths from data have to catch it
// separately.
std::string NormalPackagePath(std::string_view path) {
    if (path.starts_with('/') || path.find('\\') != std::string_view::npos)
        throw std::invalid_argument("path leaves the package: " + std::string(path));
    std::string normal;
    size_t begin = 0;
    while (begin <= path.size()) {
        // Without a further slash find returns npos, which min cuts to the end. `begin` then
        // becomes size + 1 and the loop ends.
        size_t end = std::min(path.find('/', begin), path.size());
        std::string_view segment = path.substr(begin, end - begin);
        if (segment == "..") throw std::invalid_argument("path leaves the package: " + std::string(path));
        if (!segment.empty() && segment != ".") {
            if (!normal.empty()) normal += '/';
            normal += segment;
        }
        begin = end + 1;
    }
    return normal;
}

namespace {

class FolderPackage final : public Package {
public:
    explicit FolderPackage(const std::filesystem::path& path) : Package(path), assets(path / "assets") {
        std::error_code error;
        if (!std::filesystem::is_directory(assets, error))
            throw PackageError(path.string() + ": the app package holds no assets/ folder");
    }

    bool IsZip() const override { return false; }

    std::optional<std::string> Read(std::string_view path) const override {
        std::filesystem::path file = assets / NormalPackagePath(path);
        std::error_code error;
        // A folder or a missing file ends here; an existing file that cannot be read throws below.
        if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
        try {
            return ReadFile(file);
        } catch (const std::system_error& failure) {
            throw PackageError(failure.what());
        }
    }

    bool Exists(std::string_view path) const override {
        std::error_code error;
        return std::filesystem::is_regular_file(assets / NormalPackagePath(path), error);
    }

    std::vector<std::string> List(std::string_view folder) const override {
        std::vector<std::string> names;
        // A missing folder sets `error` at once, so the list is empty rather than an exception.
        std::error_code error;
        for (std::filesystem::directory_iterator it(assets / NormalPackagePath(folder), error), end;
             !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        // Directory order is unspecified; sorting gives the same order as the set in ZipPackage.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path assets;
};

// After construction `files` and `folders` do not change, so Exists and List work without the
// lock; Read takes it for the archive itself.
class ZipPackage final : public Package {
public:
    explicit ZipPackage(const std::filesystem::path& path) : Package(path) {
        int code = 0;
        archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!archive) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string text =
                path.string() + ": not a readable zip archive (" + zip_error_strerror(&error) + ")";
            zip_error_fini(&error);
            throw PackageError(text);
        }
        zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t index = 0; index < count; ++index) {
            const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
            if (!raw) continue;
            std::string_view name = raw;
            if (!name.starts_with("assets/")) continue;
            // The length of "assets/".
            name.remove_prefix(7);
            bool folder = name.ends_with('/');
            std::string normal;
            try {
                normal = NormalPackagePath(name);
            } catch (const std::invalid_argument&) {
                continue;  // An entry that no valid path can name.
            }
            // When two entries normalise to the same path, such as "a//b" and "a/b", emplace keeps
            // the first.
            if (!folder && !normal.empty()) files.emplace(normal, static_cast<zip_uint64_t>(index));
            // Every folder on the way is listed, whether or not the archive has an entry for it.
            for (size_t slash = normal.find('/'); slash != std::string::npos;
                 slash = normal.find('/', slash + 1))
                folders.insert(normal.substr(0, slash));
            // For the entry "assets/a/b/" the loop above has added "a", and this adds "a/b".
            if (folder && !normal.empty()) folders.insert(normal);
            // Reached by a bare "assets/" entry as well, so an archive with an empty assets folder
            // opens.
            hasAssets = true;
        }
        if (!hasAssets) {
            // The destructor does not run when the constructor throws, so the archive is released
            // here.
            zip_discard(archive);
            throw PackageError(path.string() + ": the app package holds no assets/ folder");
        }
    }

    ~ZipPackage() override { zip_discard(archive); }

    bool IsZip() const override { return true; }

    std::optional<std::string> Read(std::string_view path) const override {
        auto found = files.find(NormalPackagePath(path));
        if (found == files.end()) return std::nullopt;
        std::lock_guard lock(mutex);  // A zip_t reads through one file position.
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        // zip_stat_index comes first; if it fails, the entry is not opened.
        if (zip_stat_index(archive, found->second, 0, &stat) != 0 ||
            !(file = zip_fopen_index(archive, found->second, 0)))
            Fail(found->first, zip_strerror(archive));
        // The stored size is only a hint: a hostile archive may claim any size, so grow as bytes arrive.
        std::string bytes;
        // Reserves 64 MiB at most: an entry that claims 1 GiB still starts with 64 MiB.
        if (stat.valid & ZIP_STAT_SIZE) bytes.reserve(std::min<zip_uint64_t>(stat.size, 64u << 20));
        char chunk[65536];
        for (;;) {
            zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
            if (got < 0) {
                // Copied before zip_fclose, which frees the file that owns the text.
                std::string reason = zip_file_strerror(file);
                zip_fclose(file);
                Fail(found->first, reason);
            }
            if (got == 0) break;
            bytes.append(chunk, static_cast<size_t>(got));
        }
        // Closing checks the CRC of what was read.
        if (int code = zip_fclose(file); code != 0) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string reason = zip_error_strerror(&error);
            zip_error_fini(&error);
            Fail(found->first, reason);
        }
        return bytes;
    }

    bool Exists(std::string_view path) const override { return files.contains(NormalPackagePath(path)); }

    std::vector<std::string> List(std::string_view folder) const override {
        std::string prefix = NormalPackagePath(folder);
        if (!prefix.empty()) {
            if (!folders.contains(prefix)) return {};
            // The slash keeps the folder "tex" from matching "textures/a.png".
            prefix += '/';
        }
        std::set<std::string> names;
        auto collect = [&](const std::string& path) {
            if (!path.starts_with(prefix)) return;
            // Direct children only: in folder "a", "a/b" gives "b", while "a/b/c" is dropped
            // because "a/b" is in `folders` itself.
            std::string rest = path.substr(prefix.size());
            if (!rest.empty() && rest.find('/') == std::string::npos) names.insert(rest);
        };
        for (const auto& [path, index] : files) collect(path);
        for (const auto& path : folders) collect(path);
        return {names.begin(), names.end()};
    }

private:
    [[noreturn]] void Fail(const std::string& entry, const std::string& reason) const {
        throw PackageError(Path().string() + ": cannot read assets/" + entry + " (" + reason + ")");
    }

    zip_t* archive = nullptr;
    std::unordered_map<std::string, zip_uint64_t> files;  ///< Path under assets/ → entry index.
    std::set<std::string> folders;                        ///< Every folder under assets/.
    bool hasAssets = false;
    mutable std::mutex mutex;
};

}  // namespace

std::unique_ptr<Package> Package::Open(const std::filesystem::path& path) {
    std::error_code error;
    // status follows symbolic links, so a link to a folder or an archive opens like its target. A
    // missing path has neither type and reaches the throw.
    auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::directory) return std::make_unique<FolderPackage>(path);
    if (status.type() == std::filesystem::file_type::regular) return std::make_unique<ZipPackage>(path);
    throw PackageError(path.string() + ": no app package there");
}

}  // namespace kiln::io
