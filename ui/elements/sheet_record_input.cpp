/*
 * Hands out fixed-size records from memory or a file as separate readers, so a short record fails
 * as a whole.
 */
#include "ui/elements/sheet_record_input.h"

#include "base/file_util.h"

namespace varnok::ui {

ByteReader SheetRecordInput::Take(std::size_t count) {
    if (memory_) {
        if (!memory_->has(count)) {
            ByteReader failed;
            failed.fail();
            return failed;
        }
        return ByteReader(memory_->view(count));
    }
    // The returned reader is built over buffer_, which the next Take refills, so finish parsing
    // one record before taking another.
    buffer_.assign(count, 0);
    const auto n = static_cast<std::int32_t>(count);
    if (count == 0 || FileUtil::Read(buffer_.data(), 1, n, file_) != n) {
        ByteReader failed;
        failed.fail();
        return failed;
    }
    return ByteReader(buffer_.data(), buffer_.size());
}

bool SheetRecordInput::Skip(std::size_t count) {
    return Take(count).ok();
}

std::string ReadFieldText(ByteReader& in, std::size_t width) {
    // Takes the full width even when a NUL comes early, leaving the reader at the next field.
    const std::span<const std::uint8_t> bytes = in.view(width);
    std::string text;
    for (std::uint8_t c : bytes) {
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

}  // namespace varnok::ui
