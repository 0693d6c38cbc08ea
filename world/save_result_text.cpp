/*
 * Turns the result code of a save or load into words, at two levels of detail. One table holds a
 * phrase for each known code, whether the save image or a chunk owner gives it; the full line is
 * built from that phrase plus the number. The short word for a refused load bypasses the table and
 * sorts codes into four groups. Nothing here keeps state, so the calls may come in any order.
 */
#include "world/save_result_text.h"

#include "base/world_table.h"
#include "world/save_globals.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// Pairs a plain integer, since the codes come from several owners, with a string literal, which
// lets the whole table be constexpr.
struct ResultText {
    std::int32_t code;
    const char* text;
};

// The chunk owners' codes: 4 (a table not created, no world, or a record the
// table refuses), 9 (a chunk with no records where one is needed), 18, 19 and 20.
constexpr ResultText kTexts[] = {
    {SaveImage::kOk, "success"},
    {SaveImage::kBadBuffer, "no block buffer was given"},
    {kTableFailed, "a table could not be built from the file's records"},
    {SaveImage::kBadRecordSize, "a chunk was begun with a record size of 0 or less"},
    {SaveImage::kNullSource, "a chunk holds no records where some are needed"},
    {SaveImage::kEmptyBlock, "an empty block was written"},
    {SaveImage::kNoFile, "the file is missing, cannot be opened, or is not a regular file"},
    {SaveImage::kNullName, "a chunk has no name"},
    {SaveImage::kNullDestination, "a read has nowhere to go"},
    {SaveImage::kBlockTooLong, "a block's packed length is larger than the buffer"},
    {SaveImage::kRawTooLong, "a block's unpacked length is larger than the buffer"},
    {kBadLoadChecksum, "bad load checksum: the file does not match the world it describes"},
    {19, "the stadium chunk does not match the stadium table"},
    {20, "the completed-transfer chunk holds too many records"},
    {SaveImage::kBadBlock, "a block cannot be unpacked"},
    {SaveImage::kTruncated, "the file ends early"},
    {SaveImage::kWriteFailed, "the file could not be written"},
    {SaveImage::kRecordTooLong, "a record is as long as the block buffer or longer"},
    {SaveImage::kPastBlockEnd, "a record runs past the end of its block"},
    {SaveImage::kChunkNameMismatch, "a chunk is not the one expected at its place"},
    {SaveImage::kNotASave, "the file is not a save"},
    {SaveImage::kTemporaryInTheWay, "something that is not a file stands at the save's temporary name"},
    {SaveImage::kTooLarge, "the file or its blocks are larger than any world's save"},
};

}  // namespace

// Returns a pointer to a string literal, so it stays valid for the whole run and the caller must
// not free it.
const char* SaveResultText(std::int32_t code) {
    for (const ResultText& entry : kTexts) {
        // The first match wins: a second row with the same code would never be reached.
        if (entry.code == code) return entry.text;
    }
    return "unknown error";
}

// Keeps the number so that a code without a row can still be told apart: 24 gives "the file ends
// early (code 24)".
std::string SaveResultLine(std::int32_t code) {
    return std::string(SaveResultText(code)) + " (code " + std::to_string(code) + ")";
}

// Meant for the code of a refused load: kOk has no case of its own and would also come out as
// "damaged".
const char* LoadRefusalWord(std::int32_t code) {
    switch (code) {
        case SaveImage::kNoFile:
            return "unreadable";
        case SaveImage::kNotASave:
            return "not a save";
        case SaveImage::kTooLarge:
            return "too large";
        // Takes in truncated files (24), blocks that do not unpack (23), mismatched chunks (28)
        // and the chunk owners' own codes.
        default:
            return "damaged";
    }
}

}  // namespace varnok
