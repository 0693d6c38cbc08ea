#pragma once
// The contracts in the save image: one chunk per kind, written and read in
// the order CONUSER, CONSTAFF, CONSHOP, CONSPONS, CONTV, CONTRANS. A chunk
// holds one fixed-size record per contract of its kind, in list order; a
// kind without contracts writes its chunk with a record size of 1 and no
// records.

#include <array>
#include <cstdint>

namespace varnok {

class ByteReader;
class ContractList;
class SaveImage;
struct SaveChunkHeader;

struct ContractChunk {
    std::int32_t kind;
    const char* name;
    // Bytes of each record of the kind.
    std::int32_t recordSize;
};

// The six chunks in save order.
inline constexpr std::array<ContractChunk, 6> kContractChunks{{
    {1, "CONUSER", 60},
    {6, "CONSTAFF", 48},
    {2, "CONSHOP", 60},
    {3, "CONSPONS", 56},
    {4, "CONTV", 192},
    {5, "CONTRANS", 80},
}};

// The record size an empty chunk is written with.
inline constexpr std::int32_t kEmptyContractChunkRecordSize = 1;
// A chunk whose header or records cannot be the kind's.
inline constexpr std::int32_t kBadContractChunk = 4;

// Writes the chunk of one kind: 0 or the image's error code.
std::int32_t SaveContractsOfKind(SaveImage& image, const ContractList& list, const ContractChunk& chunk);
// Reads the chunk of one kind and adds its contracts to the list (a contract
// the list refuses is dropped): 0, the image's error code, or 4 when the
// header does not match the kind's record size or a record is not one of the
// kind; nothing is added then.
std::int32_t LoadContractsOfKind(SaveImage& image, ContractList& list, const ContractChunk& chunk);
// The records half of LoadContractsOfKind: the chunk's records, read from
// `in`, for the header already read. 0 or 4, as above.
std::int32_t ReadContractChunk(ContractList& list, const ContractChunk& chunk, const SaveChunkHeader& header,
                               ByteReader& in);

// The pair the save registry calls, on the current world's list: all six
// chunks, stopping at the first error, which they answer. The load empties
// the list first.
std::int32_t SaveContractsChunks(SaveImage& image);
std::int32_t LoadContractsChunks(SaveImage& image);

}  // namespace varnok
