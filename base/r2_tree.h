#pragma once
// The r2 tree document: the game's hierarchical key/value file (preferences,
// questions, standing, competition rules, the flow project, the archive's table
// of contents). A document is a name pool, a value pool and a flat run of nodes
// (see r2_node_buffer.h); cursors (r2_cursor.h) search and read it. Large
// binary ("file") values live in a companion data file, addressed by offset.
//
// Image layout (little-endian u32 header words, then the three parts):
//   0 word 0: not interpreted, kept as loaded (written documents store 0)
//   4 start of the name pool (20)
//   8 endOfNames   = start + name pool bytes
//  12 endOfValues  = endOfNames + value pool bytes
//  16 endOfNodes   = endOfValues + node bytes; 0 for an empty document
// The reader uses only the differences of the header words.
//
// Every image is checked in full before it replaces a document: pool entries,
// node sizes, kinds, the pairing of block begin and end nodes, and every name
// and string id. A refused image leaves the document as it was.
// Documents are loaded and read by one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/base_string.h"
#include "base/r2_node_buffer.h"
#include "base/r2_string_pool.h"

namespace varnok {

class R2Tree {
public:
    static constexpr std::int32_t kHeaderBytes = 20;
    // Capacity used for a part whose capacity is given as 0.
    static constexpr std::int32_t kDefaultPartBytes = 524288;
    // Companion data file opened when no path is set.
    static constexpr const char* kDefaultDataFile = "filestoc.r2f";

    // No capacity (nothing can be loaded or written before Init), no data file.
    R2Tree();
    ~R2Tree();
    R2Tree(const R2Tree&) = delete;
    R2Tree& operator=(const R2Tree&) = delete;

    // Recreates the three parts, zero-filled, with these capacities in bytes
    // (0 means kDefaultPartBytes). Returns 1.
    std::int32_t Init(std::int32_t nodeBytes, std::int32_t nameBytes, std::int32_t valueBytes);
    // Empties the parts, zeroes the header, closes the data file and forgets its path.
    void Reset();

    // Loads a document file. 1 on success; 0 for a null path, a file that
    // cannot be opened, or an image that is truncated, malformed or larger
    // than the capacities (the document is then left unchanged). The flag is
    // unused. The data file is not opened here.
    std::int32_t LoadFromDisk(const char* path, std::int32_t flag = 1);
    // The same for an image of `size` bytes in memory; `name` must be non-null
    // and is otherwise unused.
    std::int32_t LoadFromMemory(const void* image, std::size_t size, const char* name, std::int32_t flag = 1);

    // Opens the companion data file for binary reading: `path` when given,
    // else the data file path, else kDefaultDataFile. 1 when it opened.
    std::int32_t OpenDataFile(const char* path = nullptr);
    void SetDataFilePath(const char* path) { dataFilePath_.SetText(path); }
    const BaseString& DataFilePath() const { return dataFilePath_; }
    // The open data file, or null.
    std::FILE* DataFile() const { return dataFile_; }

    // Writer: open and close a named block (values go through Nodes()).
    // BeginBlock: 0 for a missing name, a full buffer, or a second root block.
    // EndBlock: 0 when no block is open, the name is not the open block's, or
    // the end node does not fit.
    std::int32_t BeginBlock(const char* name);
    std::int32_t EndBlock(const char* name);

    // The document's image with its header filled in. False (out untouched)
    // while a block is still open.
    bool SaveToImage(std::vector<std::uint8_t>& out) const;
    // Writes the image to a file: to a temporary file first, then renamed over
    // the target, so a failed write leaves an earlier file intact. 1 / 0.
    std::int32_t SaveToDisk(const char* path) const;

    // Copies the pools, the nodes and the header words (not the data file).
    void CopyInto(R2Tree& other) const;
    std::unique_ptr<R2Tree> Clone() const;
    // Reset, then a copy of `other`.
    void Assign(const R2Tree& other);

    // Header word 0..4 as loaded (all 0 for a written document).
    std::uint32_t HeaderWord(std::int32_t index) const;
    // True when the document has no nodes: searches find nothing.
    bool IsEmpty() const { return nodes_.Used() == 0; }

    R2StringPool& Names() { return names_; }
    const R2StringPool& Names() const { return names_; }
    R2StringPool& Values() { return values_; }
    const R2StringPool& Values() const { return values_; }
    R2NodeBuffer& Nodes() { return nodes_; }
    const R2NodeBuffer& Nodes() const { return nodes_; }

private:
    void CloseDataFile();

    R2StringPool names_;
    R2StringPool values_;
    R2NodeBuffer nodes_;
    std::array<std::uint32_t, 5> header_{};
    BaseString dataFilePath_;
    std::FILE* dataFile_ = nullptr;
};

}  // namespace varnok
