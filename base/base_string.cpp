/*
 * Owns an 8-bit text through one pointer. Operations that build a new text fill a separate buffer
 * first and hand it to Adopt, which frees the old one, so their arguments may point into the text
 * being replaced. Case conversion instead rewrites the bytes in place, by ASCII rules or through a
 * process-wide map kept in an atomic slot. Null and a one-byte empty buffer both count as empty,
 * so methods check for them before passing text_ to the C string functions.
 */
#include "base/base_string.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/char_map.h"

namespace varnok {
namespace {

// Narrower than isspace: vertical tab and form feed are not blanks, so the trims stop at them.
bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A new buffer holding `length` bytes of `text` and a terminator.
char* CopyOf(const char* text, std::size_t length) {
    // The parentheses zero the buffer, so the terminator is in place although only `length` bytes
    // are copied.
    char* buffer = new char[length + 1]();
    if (length != 0) std::memcpy(buffer, text, length);
    return buffer;
}

std::int32_t Length(const char* text) {
    return text == nullptr ? 0 : static_cast<std::int32_t>(std::strlen(text));
}

std::atomic<const CharMap*>& CaseMapSlot() {
    static std::atomic<const CharMap*> slot{nullptr};
    return slot;
}

// The map behind the flagged conversions; an empty map (which changes
// nothing) until the base system hands over its own.
const CharMap& SystemCharMap() {
    static const CharMap empty;
    // Pairs with the release store in SetStringCharMap: a thread that sees the pointer also sees
    // what was written to the map before it was set.
    const CharMap* map = CaseMapSlot().load(std::memory_order_acquire);
    return map != nullptr ? *map : empty;
}

}  // namespace

void SetStringCharMap(const CharMap* map) {
    CaseMapSlot().store(map, std::memory_order_release);
}

BaseString& BaseString::operator=(BaseString&& other) noexcept {
    // Moving a string onto itself would free its text in Clear and leave it empty.
    if (this != &other) {
        Clear();
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

void BaseString::Clear() {
    delete[] text_;
    text_ = nullptr;
}

// `buffer` must come from new char[] and must not be text_ itself, which is freed here.
void BaseString::Adopt(char* buffer) {
    delete[] text_;
    text_ = buffer;
}

// For constructors only: it overwrites text_ without freeing it.
void BaseString::ConstructFromText(const char* text) {
    if (text != nullptr) text_ = CopyOf(text, std::strlen(text));
}

BaseString& BaseString::CopyFrom(const BaseString& other) {
    if (&other == this) return *this;
    return SetText(other.text_);
}

BaseString& BaseString::SetText(const char* text) {
    // The copy is made before the old buffer goes, so `text` may lie inside it.
    Adopt(text == nullptr || text[0] == '\0' ? nullptr : CopyOf(text, std::strlen(text)));
    return *this;
}

std::int32_t BaseString::GetLength() const {
    return Length(text_);
}

std::int32_t BaseString::FindChar(char c) const {
    if (IsEmpty()) return -1;
    const char* hit = std::strchr(text_, c);
    // strchr also finds the terminator, so a search for '\0' is turned into "absent" here.
    return hit == nullptr || c == '\0' ? -1 : static_cast<std::int32_t>(hit - text_);
}

std::int32_t BaseString::FindLastChar(char c) const {
    if (IsEmpty() || c == '\0') return -1;
    const char* hit = std::strrchr(text_, c);
    return hit == nullptr ? -1 : static_cast<std::int32_t>(hit - text_);
}

// An empty `text` is found at offset 0 of a non-empty string, as strstr defines it.
std::int32_t BaseString::FindText(const char* text) const {
    if (IsEmpty() || text == nullptr) return -1;
    const char* hit = std::strstr(text_, text);
    return hit == nullptr ? -1 : static_cast<std::int32_t>(hit - text_);
}

std::int32_t BaseString::Equals(const BaseString& other) const {
    const bool a = IsEmpty() != 0;
    const bool b = other.IsEmpty() != 0;
    if (a || b) return a && b ? 1 : 0;
    return std::strcmp(text_, other.text_) == 0 ? 1 : 0;
}

std::int32_t BaseString::DiffersFrom(const char* text) const {
    if (text == nullptr) return IsEmpty() ? 0 : 1;
    if (IsEmpty()) return 1;
    return std::strcmp(text_, text) != 0 ? 1 : 0;
}

std::int32_t BaseString::CompareNoCase(const char* text) const {
    if (text == nullptr || IsEmpty()) return DiffersFrom(text);
    const char* a = text;
    const char* b = text_;
    for (;; ++a, ++b) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII. With "abd" here and "ABC"
        // as the argument, the third step gives 99 - 100 = -1.
        const auto ca = static_cast<unsigned char>(AsciiLower(*a));
        const auto cb = static_cast<unsigned char>(AsciiLower(*b));
        if (ca != cb || ca == 0) return static_cast<std::int32_t>(ca) - static_cast<std::int32_t>(cb);
    }
}

BaseString& BaseString::AppendText(const char* text) {
    const std::size_t have = static_cast<std::size_t>(GetLength());
    const std::size_t add = static_cast<std::size_t>(Length(text));
    if (have == 0 && add == 0) return *this;
    // Both parts are copied before Adopt frees the old buffer, so a string can be appended to
    // itself.
    char* buffer = new char[have + add + 1]();
    if (have != 0) std::memcpy(buffer, text_, have);
    if (add != 0) std::memcpy(buffer + have, text, add);
    Adopt(buffer);
    return *this;
}

BaseString BaseString::Concat(const char* text) const {
    BaseString result(*this);
    result.AppendText(text);
    return result;
}

BaseString BaseString::Left(std::int32_t n) const {
    BaseString result;
    const std::int32_t length = GetLength();
    if (length == 0) return result;
    if (n < 0 || n >= length) return BaseString(*this);
    // With n = 0 the result stays null.
    if (n > 0) result.Adopt(CopyOf(text_, static_cast<std::size_t>(n)));
    return result;
}

std::int32_t BaseString::Format(const char* format, ...) {
    if (format == nullptr) {
        Clear();
        return -1;
    }
    // Printing goes here before SetText touches the old text, so the arguments may include this
    // string's own text.
    char buffer[kFormatBufferSize];
    std::va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) {
        Clear();
        return written;
    }
    // vsnprintf has cut an over-long result and terminated it; report the cut.
    SetText(buffer);
    // `written` leaves out the terminator: 10239 characters just fit, 10240 are already cut.
    return written >= kFormatBufferSize ? -1 : written;
}

// Counts the matches, sizes one buffer for the result, then copies. Both passes resume just past
// each match, so they find the same ones. Replacing "aa" by "b" in "aaa" finds one match, sizes 3
// - 2 + 1 = 2 and gives "ba".
std::int32_t BaseString::ReplaceAll(const char* find, const char* replacement) {
    if (IsEmpty() || find == nullptr || replacement == nullptr || find[0] == '\0') return 0;
    const std::size_t findLength = std::strlen(find);
    const std::size_t replaceLength = std::strlen(replacement);

    std::int32_t count = 0;
    for (const char* p = std::strstr(text_, find); p != nullptr; p = std::strstr(p + findLength, find))
        ++count;
    if (count == 0) return 0;

    const std::size_t oldLength = std::strlen(text_);
    // Matches don't overlap, so count * findLength is at most oldLength and the unsigned
    // subtraction can't wrap.
    const std::size_t newLength = oldLength - static_cast<std::size_t>(count) * findLength +
                                  static_cast<std::size_t>(count) * replaceLength;
    if (newLength == 0) {
        Clear();
        return count;
    }

    char* buffer = new char[newLength + 1]();
    char* out = buffer;
    const char* rest = text_;
    for (const char* p = std::strstr(rest, find); p != nullptr; p = std::strstr(rest, find)) {
        const std::size_t before = static_cast<std::size_t>(p - rest);
        std::memcpy(out, rest, before);
        out += before;
        std::memcpy(out, replacement, replaceLength);
        out += replaceLength;
        rest = p + findLength;
    }
    // The tail after the last match; the zeroed buffer already ends it.
    std::memcpy(out, rest, std::strlen(rest));
    Adopt(buffer);
    return count;
}

void BaseString::TrimLeft() {
    if (text_ == nullptr) return;
    const char* start = text_;
    while (IsBlank(*start)) ++start;
    // Nothing to trim, so the buffer is kept. An all-blank text gets past this with `start` at the
    // terminator and becomes a one-byte buffer.
    if (start == text_) return;
    Adopt(CopyOf(start, std::strlen(start)));
}

void BaseString::TrimRight() {
    if (text_ == nullptr) return;
    std::size_t length = std::strlen(text_);
    const std::size_t original = length;
    while (length > 0 && IsBlank(text_[length - 1])) --length;
    if (length == original) return;
    Adopt(CopyOf(text_, length));
}

void BaseString::MakeUpper(std::int32_t flag) {
    if (IsEmpty()) return;
    UpperCaseText(text_, flag);
}

void BaseString::MakeLower(std::int32_t flag) {
    if (IsEmpty()) return;
    // Only the low byte counts: a flag of 0x100 takes the ASCII path.
    if ((flag & 0xFF) != 0) {
        SystemCharMap().ToLower(text_);
        return;
    }
    for (char* p = text_; *p != '\0'; ++p) *p = AsciiLower(*p);
}

void UpperCaseText(char* text, std::int32_t flag) {
    if (text == nullptr || text[0] == '\0') return;
    if ((flag & 0xFF) != 0) {
        SystemCharMap().ToUpper(text);
        return;
    }
    for (char* p = text; *p != '\0'; ++p) *p = AsciiUpper(*p);
}

}  // namespace varnok
