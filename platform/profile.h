#pragma once
// The profile: the program's settings as a small text file of sections and
// keys ("[Section]" lines, then "key=value" lines), in the user's settings
// folder. It stands where a registry key would: values are read with a
// default for a missing key and written through at once.
//
// The file is read whole when the profile is loaded; a line that is neither
// a section nor a key is skipped, and a file that cannot be read leaves the
// profile empty. Writes replace the file through a temporary file and a
// rename, so a failed write never leaves half a file.

#include <cstdint>
#include <map>
#include <string>

namespace varnok::platform {

class Profile {
public:
    Profile() = default;
    explicit Profile(std::string path) : path_(std::move(path)) {}

    // "<user settings folder>/<name>.ini".
    static std::string DefaultPath(const std::string& name);

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // Reads the file (replacing what was held). False when it cannot be read.
    bool Load();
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
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace varnok::platform
