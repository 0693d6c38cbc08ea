#pragma once
// The profile: the program's settings as a small text file of sections and
// keys ("[Section]" lines, then "key=value" lines), in the user's settings
// folder. It stands where a registry key would: values are read with a
// default for a missing key and written through at once.
//
// The file is read whole when the profile is loaded; a line that is neither
// a section nor a key is skipped, and a file that cannot be read leaves the
// profile empty. Only a regular file of at most kMaxBytes is read: anything
// else at the path (a FIFO, a device, a link to one, a directory, a file too
// large) is refused without waiting on it, named in Problem(), and never
// replaced by a later write. Writes replace the file through a temporary
// file and a rename, so a failed write never leaves half a file.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace varnok::platform {

class Profile {
public:
    Profile() = default;
    explicit Profile(std::string path) : path_(std::move(path)) {}

    // "<user settings folder>/<name>.ini".
    static std::string DefaultPath(const std::string& name);

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // The largest profile read.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    // Reads the file (replacing what was held). False when it cannot be read.
    bool Load();
    // Reads profile text as Load reads a file's bytes.
    void LoadText(std::string_view text);
    // Why the last Load refused the file at the path (empty: it was read, or
    // there was none).
    const std::string& Problem() const { return problem_; }
    // Writes every section. False when the file cannot be written.
    bool Save() const;

    // The key's value, or `fallback` when the section or key is missing or
    // (for GetInt) the value is not a whole number in range.
    std::int32_t GetInt(const std::string& section, const std::string& key, std::int32_t fallback) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const;
    // Set the value and save the file; false when the file cannot be
    // written (the value is still held). Names and values lose line breaks
    // and a section name loses its brackets, so no write can make another line.
    bool WriteInt(const std::string& section, const std::string& key, std::int32_t value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string path_;
    std::string problem_;
    // Set when Load refused what stands at the path: it is left as it is.
    bool refused_ = false;
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace varnok::platform
