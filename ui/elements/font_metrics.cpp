/*
 * Turns the text of a font's metrics file into a table of glyph rectangles and a line height. Load
 * remembers the owner and builds the path, LoadFile gets the bytes from the owner's archive or,
 * without one, from a loose file, and Parse cuts them into lines and fills the table.
 * ScaleToTexture then turns the edges into texture coordinates in place, so it has to run after a
 * parse and only once for it.
 */
#include "ui/elements/font_metrics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

#include "base/file_util.h"
#include "base/wad_archive.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr std::size_t kPathChars = 256;

// Cuts the next line out of `rest`: from the next letter or digit to the next
// CR or LF. False when no complete line is left.
bool NextLine(std::string_view& rest, std::string_view& line) {
    std::size_t start = 0;
    while (start < rest.size() && !std::isalnum(static_cast<unsigned char>(rest[start]))) ++start;
    const std::size_t end = rest.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
        rest = {};
        return false;
    }
    line = rest.substr(start, end - start);
    // The line break itself stays at the front of the rest. The next call steps over it while
    // looking for a letter or digit, and so also over blank lines and the LF of a CR LF pair.
    rest.remove_prefix(end);
    return true;
}

// Reads `count` whitespace-separated decimal integers from the start of the
// line, as "%d %d ..." would; values beyond the int range saturate.
bool ScanInts(std::string_view line, std::int32_t* out, int count) {
    std::size_t i = 0;
    for (int n = 0; n < count; ++n) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        bool negative = false;
        if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
        std::int64_t value = 0;
        for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
            value = value * 10 + (line[i] - '0');
            // Holding the value at 2^31 after every digit keeps the next multiplication by ten far
            // inside 64 bits. The extra one above the int maximum lets -2147483648 come out exact,
            // while the clamp below brings +2147483648 down to 2147483647.
            if (value > std::numeric_limits<std::int32_t>::max())
                value = std::numeric_limits<std::int32_t>::max() + 1LL;
        }
        if (negative) value = -value;
        out[n] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
    return true;
}

}  // namespace

void cUI_Font_Metrics::Reset() {
    for (FontGlyph& glyph : glyphs_) {
        glyph.code = 0;
        glyph.x0 = 0;
        glyph.y0 = 0;
    }
    lineHeight_ = 0;
}

std::int32_t cUI_Font_Metrics::Load(cUI_System* owner, const char* folder, const char* name) {
    if (owner == nullptr || folder == nullptr || name == nullptr || folder[0] == '\0' || name[0] == '\0')
        return 4;
    owner_ = owner;
    char path[kPathChars];
    std::snprintf(path, sizeof path, "%s\\%s.MET", folder, name);
    LoadFile(path);
    return 0;
}

std::int32_t cUI_Font_Metrics::LoadFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return 4;
    std::int32_t size = 0;
    std::unique_ptr<std::uint8_t[]> data;
    WadArchive* archive = owner_ ? owner_->Archive() : nullptr;
    if (archive) {
        data.reset(archive->LoadFile(path, size, nullptr, kMaxFileBytes));
    } else {
        FileUtil files;
        data.reset(files.LoadWholeFile(path, size, nullptr, kMaxFileBytes));
    }
    Parse(reinterpret_cast<const char*>(data.get()), data ? size : 0);
    return 0;
}

std::int32_t cUI_Font_Metrics::Parse(const char* data, std::int32_t length) {
    if (data == nullptr || length <= 0) return 4;
    std::string_view rest(data, static_cast<std::size_t>(length));
    std::string_view line;
    // The first two results are thrown away and the third leaves the line height in line. With
    // fewer than three complete lines the table stays as it was and the answer is still 0.
    if (!NextLine(rest, line) || !NextLine(rest, line) || !NextLine(rest, line)) return 0;
    std::int32_t height = 0;
    if (!ScanInts(line, &height, 1)) return 4;
    lineHeight_ = static_cast<float>(height);
    while (NextLine(rest, line)) {
        std::int32_t v[5];
        if (!ScanInts(line, v, 5)) return 4;
        if (v[0] < 0 || v[0] >= static_cast<std::int32_t>(kGlyphs)) continue;
        FontGlyph& glyph = glyphs_[static_cast<std::size_t>(v[0])];
        glyph.code = static_cast<std::uint8_t>(v[0]);
        glyph.x0 = static_cast<float>(v[1]);
        glyph.y0 = static_cast<float>(v[2]);
        glyph.x1 = static_cast<float>(v[3]);
        glyph.y1 = static_cast<float>(v[4]);
        // The size is fixed here in pixels because ScaleToTexture later overwrites the edges: x
        // from 16 to 24 on a page 256 wide becomes 0.0625 to 0.09375, while the width stays 8.
        glyph.width = glyph.x1 - glyph.x0;
        glyph.height = glyph.y1 - glyph.y0;
    }
    return 0;
}

std::int32_t cUI_Font_Metrics::ScaleToTexture(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return 4;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (FontGlyph& glyph : glyphs_) {
        if (glyph.code == 0) continue;
        glyph.x0 /= w;
        glyph.x1 /= w;
        glyph.y0 /= h;
        glyph.y1 /= h;
    }
    return 0;
}

}  // namespace varnok::ui
