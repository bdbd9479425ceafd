#pragma once
// The app package: a folder or a zip archive holding `assets/`. Everything packaged with the app (built-in
// resources and scenes, settings, the files that boot copies out) is read through here.
//
// Paths given to a package are relative to its `assets/` folder and use "/" as the separator; a path that
// climbs out of it (a ".." segment, a leading "/", a "\") is refused with std::invalid_argument.

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kiln::io {

/// A package that cannot be opened or read: a missing file, a folder without `assets/`, a broken zip.
/// The text names the file.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Package {
public:
    /// Opens the folder or zip at `path`. Throws PackageError.
    static std::unique_ptr<Package> Open(const std::filesystem::path& path);
    virtual ~Package() = default;

    /// The path the package was opened from.
    const std::filesystem::path& Path() const { return path; }
    virtual bool IsZip() const = 0;

    /// The whole file at `path` under assets/, or none when there is no such file. Throws PackageError
    /// when the file is there but cannot be read (a damaged zip entry). Safe from any thread.
    virtual std::optional<std::string> Read(std::string_view path) const = 0;
    /// Whether a file (not a folder) lies at `path` under assets/.
    virtual bool Exists(std::string_view path) const = 0;
    /// The names of the files and folders directly in the folder `path` under assets/ ("" for assets/
    /// itself), sorted; empty when there is no such folder.
    virtual std::vector<std::string> List(std::string_view folder) const = 0;

protected:
    explicit Package(std::filesystem::path path) : path(std::move(path)) {}

private:
    std::filesystem::path path;
};

/// `path` with "." and empty segments dropped; throws std::invalid_argument when it climbs out.
std::string NormalPackagePath(std::string_view path);

}  // namespace kiln::io
