#pragma once
// Helpers the action kinds share for their text and binary forms.

#include <cstdint>
#include <string>

#include "base/byte_io.h"
#include "ui/elements/element.h"

namespace varnok {
class R2Block;
class R2Tree;
}  // namespace varnok

namespace varnok::ui {

class cUI_Ani;

// The ease bytes as "max_vel_in_time" and "max_vel_out_time": fractions
// n/255 (writer defaults 0 and 1), read back as the byte of value x 255.
void WriteEaseKeys(R2Tree& w, std::uint8_t in, std::uint8_t out);
void ReadEaseKeys(R2Block& b, std::uint8_t& in, std::uint8_t& out);

void WriteFloat3(ByteWriter& out, const Float3& v);
Float3 ReadFloat3(ByteReader& in);
void WriteColour(ByteWriter& out, const Colour4& c);
Colour4 ReadColour(ByteReader& in);

// A colour section: keys "v%d_a", "v%d_r", "v%d_g", "v%d_b" as fractions
// 0..1 for colours 0..count-1 inside a block of that name.
void WriteColourSection(R2Tree& w, const char* block, const Colour4* colours, std::int32_t count);
// Missing keys read as 1.0; a missing block leaves the colours unchanged.
void ReadColourSection(R2Block& parent, const char* block, Colour4* colours, std::int32_t count);

// An id word kept in memory form, written and read in file form.
void WriteIdKey(R2Tree& w, const char* key, std::uint32_t word);
std::uint32_t ReadIdKey(R2Block& b, const char* key);

// A string field of `width` bytes that may lack its terminator: at most
// width - 1 characters up to the first NUL.
std::string ReadFixedText(ByteReader& in, std::size_t width);
// Writes at most width - 1 characters NUL-padded to width bytes.
void WriteFixedText(ByteWriter& out, const std::string& text, std::size_t width);

// A continuous kind whose window lasts at most one unit jumps the event's
// clock to its end after its run.
void JumpWhenShort(const cUI_Ani& action);

}  // namespace varnok::ui
