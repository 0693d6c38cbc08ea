#pragma once
// The readable text form of r2 documents, shared by the r2 tool and its tests.
//
// Syntax (one item per line by convention; whitespace is free):
//
//   # a comment, to the end of the line
//   Preferences {                    a block: a name, then its items in braces
//       int Width = 640              a 32-bit integer (decimal, may be negative)
//       float Gamma = 1.25           a 32-bit float (decimal or exponent form, nan, inf)
//       bool Windowed = true         a bool: true, false or a byte value 0-255
//       string Title = "Varnok\n"    a string: \" \\ \n \r \t and \xHH escapes;
//                                    not empty and without a zero byte (a raw
//                                    zero byte is refused with its line)
//       file Logo = <89504e47>       a file value: its bytes in hex (spaces and
//                                    line breaks allowed inside); the bytes go
//                                    to the companion data file and the value
//                                    holds their offset there. An empty value,
//                                    <>, holds the data file's end offset
//       "size uncompressed" { }      names are bare words of letters, digits,
//   }                                '_', '.', '-', '+', or quoted like strings
//
// A document has at most one block at the top, its root; values stand inside
// blocks. Empty text is the empty document. Writing gives the canonical form:
// four spaces of indent per level (levels deeper than kMaxIndentLevels keep
// that level's indent), bare names where possible, floats in their shortest
// exact form, bools as true/false, file data as lower-case hex with no spaces.
// A file value's bytes run from its offset to the next file value's offset
// (or the end of the data file); a value at the end of the data file is
// empty. So a document built from text and written back gives the same text.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

class R2Tree;

// Deepest level that still adds indent when a document is written.
inline constexpr int kMaxIndentLevels = 32;

// Builds a document from text into `tree`, which is reset first and keeps its
// capacities; `dataFile` receives the companion data (emptied first). False
// with `error` = "line N: ..." for bad text or a document that does not fit.
bool R2TextToTree(std::string_view text, R2Tree& tree, std::vector<std::uint8_t>& dataFile,
                  std::string& error);

// Writes a document as text. `dataFile` is the companion data; it is needed
// only when the document has file values. False with `error` set when a block
// is still open or a file value's offset lies past the data.
bool R2TreeToText(const R2Tree& tree, std::span<const std::uint8_t> dataFile, std::string& text,
                  std::string& error);

// The same text written to `out` a piece at a time, never held whole. The
// document is checked before anything is written, so a document that fails
// writes nothing. False with `error` set, also when a write fails.
bool R2TreeToStream(const R2Tree& tree, std::span<const std::uint8_t> dataFile, std::FILE* out,
                    std::string& error);

}  // namespace varnok
