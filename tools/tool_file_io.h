#pragma once
// Whole-file reading and writing for the command-line tools, through the
// platform's path function.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/stable_sort.h"
#include "platform/file_read.h"
#include "platform/path.h"

namespace varnok::tools {

// The largest input any tool reads (the packed archive of a data set is the
// largest, far below it).
inline constexpr std::size_t kMaxToolInput = std::size_t{1} << 30;

// Reads a whole regular file of at most kMaxToolInput bytes; false for
// anything else (a FIFO, a device or a folder is refused by OpenFile).
inline bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
    out.clear();
    std::FILE* file = varnok::platform::OpenFile(path, "rb");
    if (file == nullptr) return false;
    const bool ok = varnok::platform::ReadBounded(file, kMaxToolInput, out);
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
