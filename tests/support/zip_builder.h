#pragma once
// Writes a zip archive with the given entries, for tests of packages read from zips. Link ext::zip.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <zip.h>

namespace hbr::test {

/// `entries` maps entry names to contents; entries are stored uncompressed, so tests can damage them.
inline void WriteZip(const std::filesystem::path& path, const std::map<std::string, std::string>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("cannot add " + name);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace hbr::test
