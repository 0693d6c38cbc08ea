/*
 * Keeps settings as a map of sections to keys and mirrors that map to a text file. Load reads a
 * bounded number of bytes and hands them to LoadText, which fills the map. The getters look only
 * at the map, while a write changes the map first and then rewrites the whole file through Save.
 * Load must come before the first write, since Save puts out just what the map holds. A refusal in
 * Load also blocks Save until a later Load succeeds in clearing it.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/path.h"

namespace varnok::platform {

namespace {

// Including '\r' lets a file with CRLF line ends read like one with plain LF. Text of nothing but
// blanks gives an empty string.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A name or value as it may stand on one line of the file.
std::string OneLine(const std::string& text, bool section) {
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r' || (section && (c == '[' || c == ']'))) continue;
        out += c;
    }
    return out;
}

std::string KeyName(const std::string& key) {
    std::string out = OneLine(key, false);
    // A key never holds '=', which would split it on reading.
    for (char& c : out) {
        if (c == '=') c = '_';
    }
    return Trim(out);
}

}  // namespace

std::string Profile::DefaultPath(const std::string& name) {
    return UserConfigFolder() + "/" + name + ".ini";
}

bool Profile::Load() {
    sections_.clear();
    problem_.clear();
    refused_ = false;
    // Opened without waiting (a FIFO would block the open), then checked
    // on the open file, so what is read is what was checked.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A failed open leaves refused_ false, so a first Save can still create a missing file.
    if (fd < 0) return false;
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem_ = "not a regular file";
    } else if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxBytes) {
        problem_ = "larger than " + std::to_string(kMaxBytes) + " bytes";
    } else {
        // The file may grow while it is read: at most one byte past the bound is taken.
        text.resize(kMaxBytes + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            // Zero is the end of the file, the usual way out of this loop.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
        // A file of exactly 65536 bytes passes; the spare byte, when filled, shows that it grew
        // past the bound after fstat.
        if (got > kMaxBytes) problem_ = "larger than " + std::to_string(kMaxBytes) + " bytes";
    }
    ::close(fd);
    if (!problem_.empty()) {
        refused_ = true;
        return false;
    }
    LoadText(text);
    return true;
}

void Profile::LoadText(std::string_view text) {
    sections_.clear();
    // Keys above the first header go to the section with the empty name, which Save writes as "[]"
    // and this loop reads back.
    std::string section;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = Trim(std::string(text.substr(start, end - start)));
        start = end + 1;
        // Comment lines are not held, so the next Save writes the file without them.
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The first '=' splits the line: "path=a=b" gives key "path" and value "a=b". A repeated
        // key keeps its last value.
        sections_[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
}

bool Profile::Save() const {
    if (path_.empty() || refused_) return false;
    std::ostringstream text;
    for (const auto& [section, keys] : sections_) {
        text << '[' << section << "]\n";
        for (const auto& [key, value] : keys) text << key << '=' << value << '\n';
    }
    const std::string temporary = path_ + ".tmp";
    {
        // Through OpenFile: a FIFO left at the temporary name is refused, not waited on.
        std::FILE* out = OpenFile(temporary, "wb");
        if (!out) return false;
        const std::string bytes = text.str();
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // fclose flushes buffered bytes, so a full disk may show only here. It is tested first so
        // that the file is closed even after a short write.
        if (std::fclose(out) != 0 || !written) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The temporary file sits beside the target, so the rename stays within one folder and swaps
    // the file in one step.
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::int32_t Profile::GetInt(const std::string& section, const std::string& key,
                             std::int32_t fallback) const {
    const std::string text = GetString(section, key, "");
    // An empty value must leave here: strtol would stop at its terminator and yield 0 as if it
    // were a number.
    if (text.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trailing text such as "12x" fails the end test. Where long has 64 bits, "3000000000" sets no
    // errno and is caught by the range test.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<std::int32_t>(value);
}

std::string Profile::GetString(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return fallback;
    const auto k = s->second.find(key);
    return k == s->second.end() ? fallback : k->second;
}

bool Profile::WriteInt(const std::string& section, const std::string& key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool Profile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // The value is stored before saving, so it stays readable when Save fails.
    sections_[Trim(OneLine(section, true))][KeyName(key)] = Trim(OneLine(value, false));
    return Save();
}

}  // namespace varnok::platform
