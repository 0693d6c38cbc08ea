#pragma once
#include <filesystem>
#include <string>

namespace varnok::test {

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes. Tests never write into the source tree.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes bytes to a file below the folder, creating its parent folders.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace varnok::test
