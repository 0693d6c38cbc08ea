#pragma once
// Whole-file reading and writing for the command-line tools, through the
// platform's path function.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/stable_sort.h"
#include "platform/path.h"

namespace varnok::tools {

inline bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* file = varnok::platform::OpenFile(path, "rb");
    if (file == nullptr) return false;
    out.clear();
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.insert(out.end(), chunk, chunk + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Writes through a temporary file so a failure leaves an earlier file intact.
inline bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = varnok::platform::OpenFile(temporary, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed && varnok::platform::RenameFile(temporary, path)) return true;
    varnok::platform::RemoveFile(temporary);
    return false;
}

// Builds each ".txt" source of `folder` into `out` as <stem><extension>, in
// name order (listings come in directory order), stopping at the first
// source `build` fails (non-zero). Answers 0, the failing build's answer, or
// -1 when the folder cannot be listed.
template <typename BuildSource>
int BuildEachSource(const std::string& folder, const std::string& out, const char* extension,
                    BuildSource build) {
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".txt") sources.push_back(entry.path());
    }
    if (ec) return -1;
    varnok::StableSort(sources.data(), sources.size(),
                       [](const std::filesystem::path& a, const std::filesystem::path& b) { return a < b; });
    for (const auto& source : sources) {
        const std::string target = (std::filesystem::path(out) / source.stem()).string() + extension;
        if (const int result = build(source.string(), target); result != 0) return result;
    }
    return 0;
}

}  // namespace varnok::tools
