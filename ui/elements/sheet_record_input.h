#pragma once
// Where a spreadsheet record (page, column, field) is read from: a scene
// file image in memory, whose position advances past the record, or an open
// file read through FileUtil, which leaves the caller's buffer position
// alone. Every record reader takes its fixed-size record whole through
// Take and parses it with a byte reader of its own, so a short record is
// refused before any field is used.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_io.h"

namespace varnok::ui {

class SheetRecordInput {
public:
    explicit SheetRecordInput(ByteReader& memory) : memory_(&memory) {}
    explicit SheetRecordInput(std::FILE* file) : file_(file) {}

    // The next `count` bytes as a reader of their own; a failed reader (and
    // nothing consumed from memory) when fewer remain.
    ByteReader Take(std::size_t count);
    // Skips `count` bytes; false when fewer remain.
    bool Skip(std::size_t count);

private:
    ByteReader* memory_ = nullptr;
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buffer_;
};

// A text of `width` bytes that may fill them all without a terminator: it
// ends at the first NUL or at the field's end.
std::string ReadFieldText(ByteReader& in, std::size_t width);

}  // namespace varnok::ui
