// Reading the 2D toolkit's font metrics files (METRICS1, METRICS2, METRICS3).
//
// Every line comes from the engine's line reader, so "\r\n" endings read as
// "\n". Numbers and names are parsed with explicit bounds: a malformed file
// fails the read (the font is destroyed) and never reads outside its buffers.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/file_system.h"
#include "engine3d/world/toolkit_2d_font.h"
#include "engine3d/world/toolkit_2d_internal.h"

namespace varnok::engine {

namespace {

// Line buffers hold 256 bytes: a read takes at most 255 and the terminator.
constexpr std::int32_t kLineBytes = 256;
constexpr std::int32_t kHeaderBytes = 257;  // the first line: at most 256 bytes
constexpr std::uint32_t kMaxCode = 0xFFFF;
constexpr std::size_t kMaxSequence = 6;  // the longest UTF-8 sequence read

struct Reading {
    EngineFile* file;
    Font2D* font;
    std::vector<std::int32_t> highCodes;  // per glyph: its code when 128 or more, else -1
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The whitespace-separated words of a line, at most `most` of them.
std::vector<std::string> Words(const char* line, std::size_t most) {
    std::vector<std::string> words;
    const char* p = line;
    while (words.size() < most) {
        while (*p && IsSpace(*p)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !IsSpace(*p)) ++p;
        words.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    return words;
}

// Reads integers as C's "%i" does (decimal, 0x hexadecimal, 0 octal) until
// one does not parse. False when a number does not fit in 32 bits.
bool ParseInts(const char* line, std::int64_t* out, std::int32_t most, std::int32_t* count) {
    *count = 0;
    const char* p = line;
    while (*count < most) {
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(p, &end, 0);
        if (end == p) break;
        if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
        out[(*count)++] = value;
        p = end;
    }
    return true;
}

// A line holding a baseline ("%d"). False for a line that holds no number
// that fits in 32 bits.
bool ParseBaseline(const char* line, std::int32_t* value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(line, &end, 10);
    if (end == line || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = static_cast<std::int32_t>(parsed);
    return true;
}

// Decodes one UTF-8 sequence of up to six bytes from `avail` bytes.
// 1 with the code and its length; 0 when the sequence runs past the bytes
// at hand; -1 for a byte that cannot start a sequence, a bad continuation
// byte or a code above 0xFFFF.
int DecodeUtf8(const unsigned char* s, std::size_t avail, std::uint32_t* code, std::size_t* used) {
    if (avail == 0) return 0;
    const unsigned char first = s[0];
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (first < 0x80) {
        length = 1;
        value = first;
    } else if (first >= 0xC0 && first <= 0xDF) {
        length = 2;
        value = first & 0x1Fu;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0Fu;
    } else if (first >= 0xF0 && first <= 0xF7) {
        length = 4;
        value = first & 0x07u;
    } else if (first >= 0xF8 && first <= 0xFB) {
        length = 5;
        value = first & 0x03u;
    } else if (first >= 0xFC && first <= 0xFD) {
        length = 6;
        value = first & 0x01u;
    } else {
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= avail) return 0;
        if ((s[i] & 0xC0u) != 0x80u) return -1;
        value = (value << 6) | (s[i] & 0x3Fu);
    }
    if (value > kMaxCode) return -1;
    *code = value;
    *used = length;
    return 1;
}

// Appends a glyph for `code`; false for a code outside 0..0xFFFF or one
// glyph too many.
bool AddGlyph(Reading& r, std::int64_t code, const Glyph2D& glyph) {
    if (code < 0 || code > kMaxCode) return false;
    Font2D* font = r.font;
    if (static_cast<std::int32_t>(font->glyphs.size()) >= kFont2DMaxGlyphs) return false;
    const auto index = static_cast<std::int16_t>(font->glyphs.size());
    font->glyphs.push_back(glyph);
    if (code < 128) {
        font->lowCodes[code] = index;
        r.highCodes.push_back(-1);
    } else {
        font->flags |= kFont2DWideCodes;
        r.highCodes.push_back(static_cast<std::int32_t>(code));
    }
    return true;
}

// The table of codes of 128 or more, lowest to highest code.
void BuildHighTable(Reading& r) {
    Font2D* font = r.font;
    std::int32_t lowest = -1, highest = -1;
    for (std::int32_t code : r.highCodes) {
        if (code < 0) continue;
        if (lowest < 0 || code < lowest) lowest = code;
        if (code > highest) highest = code;
    }
    font->highCodes.clear();
    font->firstHighCode = 0;
    font->highTableSize = 0;
    if (lowest < 0) return;
    font->firstHighCode = lowest;
    font->highTableSize = highest - lowest + 1;
    font->highCodes.assign(static_cast<std::size_t>(font->highTableSize), -1);
    for (std::size_t glyph = 0; glyph < r.highCodes.size(); ++glyph) {
        const std::int32_t code = r.highCodes[glyph];
        if (code >= 0)
            font->highCodes[static_cast<std::size_t>(code - lowest)] = static_cast<std::int16_t>(glyph);
    }
    std::fill(r.highCodes.begin(), r.highCodes.end(), -1);
}

// While a bitmap font is read, textures are looked up in and loaded into the
// fonts' own dictionary, and images are searched along the fonts path.
class BitmapScope {
public:
    BitmapScope() : dictionary_(GetCurrentTextureDictionary()) {
        const char* path = ImageGetSearchPath();
        searchPath_ = path ? path : "";
        SetCurrentTextureDictionary(toolkit2d::FontDictionary());
        ImageSetSearchPath(Get2DFontPath());
    }
    ~BitmapScope() {
        SetCurrentTextureDictionary(dictionary_);
        ImageSetSearchPath(searchPath_.c_str());
    }
    BitmapScope(const BitmapScope&) = delete;
    BitmapScope& operator=(const BitmapScope&) = delete;

private:
    EngineTextureDictionary* dictionary_;
    std::string searchPath_;
};

// The texture `name` (with its mask, or none) kept in texture slot `slot`;
// null when it cannot be had or has no raster.
EngineTexture* TakeTexture(Reading& r, std::int32_t slot, const std::string& name, const std::string& mask) {
    EngineTexture* texture = TextureFindOrLoad(name.c_str(), mask.empty() ? nullptr : mask.c_str());
    if (!texture) return nullptr;
    r.font->textures[slot] = texture;
    return texture->raster ? texture : nullptr;
}

void FinishBitmap(Font2D* font, float height, float baseline) {
    font->kind = kFont2DBitmap;
    font->spacing = 0.0f;
    font->height = height;
    font->baseline = baseline;
}

// ---- METRICS1: a rectangle per glyph on one texture ----

bool ReadMetrics1(Reading& r) {
    Font2D* font = r.font;
    char line[kLineBytes];
    // Without a texture name the font has no glyphs.
    const std::vector<std::string> names =
        ReadEngineFileLine(line, kLineBytes, r.file) ? Words(line, 2) : std::vector<std::string>{};
    if (names.empty()) {
        FinishBitmap(font, 1.0f, 0.0f);
        return true;
    }
    std::string mask = names.size() > 1 ? names[1] : std::string();
    if (mask.empty()) {
        const std::string candidate = std::string(Get2DFontPath()) + "m" + names[0];
        if (EngineFileExists(candidate.c_str())) mask = "m" + names[0];
    }
    EngineTexture* texture = TakeTexture(r, 0, names[0], mask);
    if (!texture) return false;
    const auto width = static_cast<float>(texture->raster->width);
    const auto height = static_cast<float>(texture->raster->height);

    std::int32_t baseline = 0;
    if (ReadEngineFileLine(line, kLineBytes, r.file) && !ParseBaseline(line, &baseline)) return false;

    bool any = false;
    std::int64_t lastHeight = 0;
    while (ReadEngineFileLine(line, kLineBytes, r.file)) {
        std::int64_t v[5];
        std::int32_t count = 0;
        if (!ParseInts(line, v, 5, &count)) return false;
        if (count < 5) continue;
        const std::int64_t code = v[0], left = v[1], top = v[2], right = v[3], bottom = v[4];
        if (code < 0 || code > kMaxCode) return false;
        // A glyph without height has no advance: the line is skipped.
        if (bottom == top) continue;
        Glyph2D glyph{};
        glyph.texture = texture;
        glyph.textureIndex = 0;
        glyph.uLeft = (static_cast<float>(left) + 0.5f) / width;
        glyph.vTop = (static_cast<float>(top) + 0.5f) / height;
        glyph.uRight = (static_cast<float>(right) + 0.5f) / width;
        glyph.vBottom = (static_cast<float>(bottom) + 0.5f) / height;
        glyph.advance = static_cast<float>(right - left) / static_cast<float>(bottom - top);
        if (!AddGlyph(r, code, glyph)) return false;
        lastHeight = bottom - top;
        any = true;
    }
    // Without glyph lines the height is 1 and the baseline 0.
    if (!any) {
        FinishBitmap(font, 1.0f, 0.0f);
    } else {
        const auto h = static_cast<float>(lastHeight);
        FinishBitmap(font, h, static_cast<float>(baseline) / h);
    }
    return true;
}

// ---- METRICS2: glyph cells marked in the texture image ----

// The characters of the glyphs, read across as many lines as needed. A line
// longer than the line buffer is continued: the unread rest moves to the
// front and the line's continuation is read behind it, so a character is
// never cut in two.
class CharacterText {
public:
    explicit CharacterText(EngineFile* file) : file_(file) {}

    // 1 with the next character, 0 when the text has run out, -1 for a bad sequence.
    int Next(std::uint32_t* code) {
        for (;;) {
            // At a line feed or the end of the buffer: the next line, or the
            // continuation of an unfinished one.
            if (pos_ >= len_ || buffer_[pos_] == '\n') {
                if (!Fill(0)) return 0;
                continue;
            }
            if (!complete_ && len_ - pos_ < kMaxSequence) {
                const std::size_t rest = len_ - pos_;
                std::memmove(buffer_, buffer_ + pos_, rest);
                if (!Fill(rest)) complete_ = true;  // nothing more: the rest stands alone
                continue;
            }
            std::size_t used = 0;
            const int result =
                DecodeUtf8(reinterpret_cast<const unsigned char*>(buffer_ + pos_), len_ - pos_, code, &used);
            if (result <= 0) return -1;
            pos_ += used;
            return 1;
        }
    }

    // Drops what is left of the current line, its continuation included.
    void DropLine() {
        while (!complete_ && Fill(0)) {
        }
        pos_ = len_ = 0;
    }

private:
    // Reads into the buffer behind `keep` bytes already at its front. False
    // at the end of the file (the kept bytes stay).
    bool Fill(std::size_t keep) {
        char* at = buffer_ + keep;
        const auto room = static_cast<std::int32_t>(kLineBytes - keep);
        if (!ReadEngineFileLine(at, room, file_)) {
            len_ = keep;
            pos_ = 0;
            return false;
        }
        const std::size_t got = std::strlen(at);
        len_ = keep + got;
        pos_ = 0;
        // A full read without its line feed leaves the line to be continued.
        complete_ = (got > 0 && at[got - 1] == '\n') || got < static_cast<std::size_t>(room - 1);
        return true;
    }

    EngineFile* file_;
    char buffer_[kLineBytes] = {};
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool complete_ = true;
};

struct ImageHolder {
    EngineImage* image = nullptr;
    ~ImageHolder() {
        if (image) ImageDestroy(image);
    }
    // The raster copied into a 32-bit image, reused while the size stays.
    EngineImage* CopyOf(EngineRaster* raster) {
        if (image && (image->width != raster->width || image->height != raster->height)) {
            ImageDestroy(image);
            image = nullptr;
        }
        if (!image) {
            image = ImageCreate(raster->width, raster->height, 32);
            if (!image) return nullptr;
            if (!ImageAllocatePixelBuffer(image)) {
                ImageDestroy(image);
                image = nullptr;
                return nullptr;
            }
        }
        return ImageCopyFromRaster(image, raster);
    }
};

const std::uint8_t* PixelAt(const EngineImage* image, std::int32_t x, std::int32_t y) {
    return image->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->stride) +
           static_cast<std::size_t>(x) * 4;
}

bool SameColour(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 4) == 0;
}

// Scans the cells of one texture; false for a bad image or a bad character.
bool ScanCells(Reading& r, std::int32_t slot, EngineTexture* texture, const EngineImage* image,
               CharacterText& text, std::int32_t baseline) {
    const std::int32_t w = image->width;
    const std::int32_t hImage = image->height;
    if (hImage <= 1 || w < 1) return false;
    const std::uint8_t* marker = PixelAt(image, 0, 0);
    std::int32_t band = 0;
    for (std::int32_t y = 1; y < hImage; ++y) {
        if (SameColour(PixelAt(image, 0, y), marker)) {
            band = y;
            break;
        }
    }
    // A band of 3 rows or fewer leaves no glyph height (the cell borders take 3).
    if (band <= 3) return false;
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(hImage);
    const auto glyphHeight = static_cast<float>(band - 3);
    bool textLeft = true;
    for (std::int32_t row = 0; row < hImage && textLeft; row += band) {
        std::int32_t previous = 0;
        for (std::int32_t x = 1; x < w && textLeft; ++x) {
            if (!SameColour(PixelAt(image, x, row), marker)) continue;
            if (x == previous + 1) break;  // two adjacent separators end the band
            std::uint32_t code = 0;
            const int got = text.Next(&code);
            if (got < 0) return false;
            if (got == 0) {
                textLeft = false;  // cells without a character get no glyph
                break;
            }
            Glyph2D glyph{};
            glyph.texture = texture;
            glyph.textureIndex = static_cast<std::uint8_t>(slot);
            glyph.uLeft = (static_cast<float>(previous) + 2.5f) / fw;
            glyph.vTop = (static_cast<float>(row) + 2.5f) / fh;
            glyph.uRight = (static_cast<float>(x) - 0.5f) / fw;
            glyph.vBottom = (static_cast<float>(row + band) - 0.5f) / fh;
            glyph.advance = static_cast<float>(x - previous - 3) / glyphHeight;
            if (!AddGlyph(r, code, glyph)) return false;
            previous = x;
        }
    }
    FinishBitmap(r.font, glyphHeight, static_cast<float>(baseline) / glyphHeight);
    return true;
}

bool ReadMetrics2(Reading& r) {
    char line[kLineBytes];
    if (!ReadEngineFileLine(line, kLineBytes, r.file)) {
        FinishBitmap(r.font, 1.0f, 0.0f);
        return true;
    }
    ImageHolder holder;
    CharacterText text(r.file);
    bool finished = false;
    for (std::int32_t slot = 0; slot < kFont2DTextures; ++slot) {
        const std::vector<std::string> names = Words(line, 2);
        if (names.empty()) break;
        EngineTexture* texture = TakeTexture(r, slot, names[0], names.size() > 1 ? names[1] : std::string());
        if (!texture) return false;
        std::int32_t baseline = 0;
        if (ReadEngineFileLine(line, kLineBytes, r.file) && !ParseBaseline(line, &baseline)) return false;
        const EngineImage* image = holder.CopyOf(texture->raster);
        if (!image || !ScanCells(r, slot, texture, image, text, baseline)) return false;
        finished = true;
        text.DropLine();
        if (!ReadEngineFileLine(line, kLineBytes, r.file)) break;
    }
    if (!finished) FinishBitmap(r.font, 1.0f, 0.0f);
    return true;
}

// ---- METRICS3: outline glyphs as path commands ----

void StripLineFeed(char* line) {
    const std::size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
}

bool AllFinite(const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

bool ReadMetrics3(Reading& r) {
    Font2D* font = r.font;
    font->kind = kFont2DOutline;
    font->height = 1.0f;
    font->baseline = 0.0f;
    font->spacing = 0.0f;
    font->render = DrawOutlineString2D;
    char line[kLineBytes];
    // The name line is not used; without it the font has no glyphs.
    if (!ReadEngineFileLine(line, kLineBytes, r.file) || line[0] == '\n' || line[0] == '\0') return true;

    bool pending = false;
    std::uint32_t code = 0;
    Path2D* path = nullptr;
    float advance = 0.0f;
    bool ok = true;
    while (ok && ReadEngineFileLine(line, kLineBytes, r.file)) {
        if (!pending) {
            // The line names the next character from its second byte on.
            const std::size_t avail = std::strlen(line + 1);
            std::size_t used = 0;
            code = 0;
            if (avail > 0 &&
                DecodeUtf8(reinterpret_cast<const unsigned char*>(line + 1), avail, &code, &used) <= 0) {
                ok = false;
                break;
            }
            pending = code != 0;
            continue;
        }
        StripLineFeed(line);
        if (std::strcmp(line, "begin") == 0) {
            if (path) DestroyPath2D(path);
            path = CreatePath2D();
            if (!path) ok = false;
            continue;
        }
        if (std::strcmp(line, "end") == 0) {
            Glyph2D glyph{};
            glyph.advance = advance;
            if (path) {
                Path2DRemoveEmpty(path);
                Path2DLock(path);
                glyph.path = path;
            }
            path = nullptr;
            pending = false;
            if (!AddGlyph(r, code, glyph)) {
                if (glyph.path) DestroyPath2D(glyph.path);
                ok = false;
            }
            continue;
        }
        if (!path) continue;
        float v[6];
        if (std::sscanf(line, "moveto %f %f", &v[0], &v[1]) == 2) {
            if (!AllFinite(v, 2))
                ok = false;
            else
                Path2DMoveTo(path, v[0], v[1]);
            advance = v[0];
        } else if (std::sscanf(line, "lineto %f %f", &v[0], &v[1]) == 2) {
            if (!AllFinite(v, 2))
                ok = false;
            else
                Path2DLineTo(path, v[0], v[1]);
            advance = v[0];
        } else if (std::sscanf(line, "curveto %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) ==
                   6) {
            if (!AllFinite(v, 6))
                ok = false;
            else
                Path2DCurveTo(path, v[0], v[1], v[2], v[3], v[4], v[5]);
            advance = v[0];
        } else if (std::strcmp(line, "closepath") == 0) {
            Path2DClose(path);
        }
    }
    if (path) DestroyPath2D(path);  // a glyph the file never ended
    return ok;
}

EngineFile* OpenMetricsFile(const char* name) {
    const std::string folders = Get2DFontPath();
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(';', start);
        if (end == std::string::npos) end = folders.size();
        if (end > start) {
            const std::string fileName = folders.substr(start, end - start) + name + ".met";
            if (EngineFile* file = OpenEngineFile(fileName.c_str(), "r")) return file;
        }
        start = end + 1;
    }
    return nullptr;
}

}  // namespace

Font2D* ReadFont2D(const char* name) {
    if (!name) return nullptr;
    Font2D* font = CreateFont2D();
    if (!font) return nullptr;
    EngineFile* file = OpenMetricsFile(name);
    if (!file) {
        DestroyFont2D(font);
        return nullptr;
    }
    Reading r{file, font, {}};
    bool ok = false;
    char header[kHeaderBytes];
    if (ReadEngineFileLine(header, kHeaderBytes, file)) {
        if (std::strcmp(header, "METRICS1\n") == 0 || std::strcmp(header, "METRICS2\n") == 0) {
            if (toolkit2d::FontDictionary()) {
                BitmapScope scope;
                ok = header[7] == '1' ? ReadMetrics1(r) : ReadMetrics2(r);
            }
        } else if (std::strcmp(header, "METRICS3\n") == 0) {
            ok = ReadMetrics3(r);
        }
    }
    CloseEngineFile(file);
    if (!ok) {
        DestroyFont2D(font);
        return nullptr;
    }
    font->glyphCount = static_cast<std::int32_t>(font->glyphs.size());
    BuildHighTable(r);
    return font;
}

}  // namespace varnok::engine
