#pragma once
// Whole-file reading and writing for the command-line tools, through the
// platform's path function.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace varnok::tools
