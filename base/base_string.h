#pragma once
// The game's string class: one pointer to an owned, NUL-terminated 8-bit text,
// null meaning empty. Texts are in the character set of the character map.
//
// Most operations store null for an empty result; a string built from an empty
// text, and the result of a trim that removes everything, hold a one-byte buffer
// with an empty text instead. Every query treats the two alike as empty.
// Copies never share a buffer. A string belongs to one thread at a time.

#include <cstdint>

namespace varnok {

class CharMap;

class BaseString {
public:
    // Size of the temporary buffer Format prints into; the stored text is at
    // most one byte shorter.
    static constexpr std::int32_t kFormatBufferSize = 10240;

    // Empty (null).
    BaseString() = default;
    // A copy of the text; null gives the empty string, an empty text a one-byte buffer.
    explicit BaseString(const char* text) { ConstructFromText(text); }
    BaseString(const BaseString& other) { CopyFrom(other); }
    BaseString(BaseString&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    BaseString& operator=(const BaseString& other) { return CopyFrom(other); }
    BaseString& operator=(BaseString&& other) noexcept;
    ~BaseString() { Clear(); }

    // Frees the buffer and leaves the string empty (null).
    void Clear();

    // Replaces the text by a copy of `other`'s (null when `other` is empty).
    BaseString& CopyFrom(const BaseString& other);
    // Replaces the text by a copy of `text`; null or an empty text leaves null.
    // `text` may point into this string's own buffer.
    BaseString& SetText(const char* text);

    // The text, or null when the string is empty.
    const char* GetText() const { return text_; }
    // 1 when the pointer is null or the text is empty.
    std::int32_t IsEmpty() const { return text_ == nullptr || text_[0] == '\0' ? 1 : 0; }
    std::int32_t GetLength() const;

    // Index of the first / last occurrence of c, -1 when absent or empty.
    std::int32_t FindChar(char c) const;
    std::int32_t FindLastChar(char c) const;
    // Offset of the first occurrence of text; -1 when absent, empty or null.
    std::int32_t FindText(const char* text) const;

    // 1 when both are empty or both hold the same bytes, else 0.
    std::int32_t Equals(const BaseString& other) const;
    // Null argument: 1 when this string is non-empty. Otherwise 1 when this
    // string is empty (even for an empty argument) or the bytes differ.
    std::int32_t DiffersFrom(const char* text) const;
    // Null argument: as DiffersFrom. Otherwise 1 when this string is empty,
    // else a case-insensitive comparison of `text` with this string (negative,
    // 0 or positive, the argument taken as the left side). Only A-Z/a-z fold.
    std::int32_t CompareNoCase(const char* text) const;

    // Append the other text (a null argument counts as empty).
    BaseString& AppendString(const BaseString& other) { return AppendText(other.text_); }
    BaseString& AppendText(const char* text);
    // This text followed by `text`, as a new string; this string is unchanged.
    BaseString Concat(const char* text) const;
    // The first n characters as a new string; n < 0 or n >= length gives the whole text.
    BaseString Left(std::int32_t n) const;

    // printf-style formatting into a temporary buffer of kFormatBufferSize
    // bytes, then SetText of the result. Returns the character count, or -1
    // when the result did not fit; the stored text is then the first
    // kFormatBufferSize - 1 characters. A format error leaves the string empty
    // and returns the (negative) error result.
    std::int32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Replaces every non-overlapping occurrence of `find`, scanning left to
    // right; returns the count. 0 (unchanged) for an empty string, a null
    // argument or an empty `find`.
    std::int32_t ReplaceAll(const char* find, const char* replacement);

    // Remove leading / trailing tabs, line feeds, carriage returns and spaces.
    void TrimLeft();
    void TrimRight();

    // Case conversion in place. With the flag's low byte non-zero, through the
    // base system's character map (see SetStringCharMap); with it zero, ASCII
    // rules (only a-z / A-Z change). No effect on an empty string.
    void MakeUpper(std::int32_t flag);
    void MakeLower(std::int32_t flag);

private:
    void ConstructFromText(const char* text);
    // Takes ownership of `buffer` (may be null), freeing the old text.
    void Adopt(char* buffer);

    char* text_ = nullptr;
};

// Points the flagged case conversions at the base system's character map
// (null: no map, texts stay unchanged). The map must outlive its use here.
void SetStringCharMap(const CharMap* map);

// Upper-cases a plain NUL-terminated text in place, as BaseString::MakeUpper
// does; null or an empty text is left alone.
void UpperCaseText(char* text, std::int32_t flag);

}  // namespace varnok
