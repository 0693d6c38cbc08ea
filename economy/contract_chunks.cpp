/*
 * Moves the world's contracts to and from the save image, one chunk per entry of kContractChunks.
 * Saving goes through the list kind by kind and writes that kind's records. Loading empties the
 * list, then finds each chunk, checks its header, copies its records into memory and hands them to
 * ReadContractChunk, which parses them all before it adds one. Since a load appends kind by kind,
 * contracts keep their order within a kind but not between kinds.
 */
#include "economy/contract_chunks.h"

#include <memory>
#include <vector>

#include "base/byte_io.h"
#include "economy/contract_list.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

constexpr std::int32_t kChunkOptions = 1;

// The low 16 bits of the chunk length a header stores.
std::uint16_t StoredChunkSize(std::int32_t recordSize, std::uint32_t count) {
    // The product is formed in 64 bits and then cut: 400 records of 192 bytes make 76800, which is
    // stored as 11264 plus the header size.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(recordSize) * count +
                                      SaveChunkHeader::kSize);
}

// The record size the kind's contracts save with; 0 when this build has no
// class for the kind or its records are not the size its chunk's entry in
// kContractChunks gives.
std::int32_t KindRecordSize(const ContractChunk& chunk) {
    // A throwaway contract is built just to ask its size, so a class and its table entry that
    // disagree are noticed before records are parsed.
    std::unique_ptr<Contract> sample = MakeContract(chunk.kind);
    if (!sample || sample->GetRecordSize() != chunk.recordSize) return 0;
    return chunk.recordSize;
}

}  // namespace

std::int32_t SaveContractsOfKind(SaveImage& image, const ContractList& list, const ContractChunk& chunk) {
    const std::int32_t count = list.CountOfKind(chunk.kind);
    // All records of a chunk share one size, taken from the first contract of the kind. With none
    // listed it stays 1, which still passes the range check below.
    std::int32_t recordSize = kEmptyContractChunkRecordSize;
    for (const ContractList::Node* node = list.First(); node; node = node->next) {
        if (node->item->GetKind() != chunk.kind) continue;
        recordSize = node->item->GetRecordSize();
        break;
    }
    if (recordSize < 1 || recordSize > static_cast<std::int32_t>(Contract::kMaxRecordSize)) {
        return SaveImage::kBadRecordSize;
    }
    std::int32_t result = image.BeginChunk(chunk.name, recordSize, count, kChunkOptions);
    for (const ContractList::Node* node = list.First(); node && result == SaveImage::kOk; node = node->next) {
        if (node->item->GetKind() != chunk.kind) continue;
        ByteWriter out;
        node->item->SaveRecord(out);
        std::vector<std::uint8_t> record = out.take();
        // Pads a shorter record with zeros, or cuts a longer one, so that Write has exactly
        // recordSize bytes to take.
        record.resize(static_cast<std::size_t>(recordSize), 0);
        result = image.Write(record.data(), recordSize);
    }
    return result;
}

std::int32_t ReadContractChunk(ContractList& list, const ContractChunk& chunk, const SaveChunkHeader& header,
                               ByteReader& in) {
    const std::uint32_t count = header.count;
    // Must come before the size check, because an empty chunk is written with record size 1
    // instead of the kind's own.
    if (count == 0) return 0;
    const std::int32_t recordSize = KindRecordSize(chunk);
    if (recordSize == 0 || header.size != StoredChunkSize(recordSize, count)) return kBadContractChunk;
    // The stored size holds only 16 bits, so the count is also held against the bytes present
    // before any memory is reserved for it.
    if (!in.has(static_cast<std::size_t>(recordSize) * count)) return kBadContractChunk;

    // Every record is read before any is added, so bad data adds nothing.
    std::vector<std::unique_ptr<Contract>> loaded;
    loaded.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A reader of its own keeps LoadRecord inside this record's bytes.
        ByteReader record(in.view(static_cast<std::size_t>(recordSize)));
        std::unique_ptr<Contract> contract = MakeContract(chunk.kind);
        if (!contract || !contract->LoadRecord(record)) return kBadContractChunk;
        loaded.push_back(std::move(contract));
    }
    // Of two unended contracts between the same club and player, Add keeps the earlier record and
    // frees the later.
    for (std::unique_ptr<Contract>& contract : loaded) list.Add(std::move(contract));
    return 0;
}

std::int32_t LoadContractsOfKind(SaveImage& image, ContractList& list, const ContractChunk& chunk) {
    std::int32_t result = image.FindChunk(chunk.name, chunk.recordSize);
    if (result != SaveImage::kOk) return result;
    const SaveChunkHeader header = image.LastHeader();
    if (header.count == 0) return 0;
    const std::int32_t recordSize = KindRecordSize(chunk);
    if (recordSize == 0 || header.size != StoredChunkSize(recordSize, header.count)) return kBadContractChunk;

    // The whole chunk is buffered first, so a read error halfway leaves the list untouched.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(recordSize) * header.count);
    for (std::uint32_t i = 0; i < header.count && result == SaveImage::kOk; ++i) {
        result = image.Read(bytes.data() + static_cast<std::size_t>(i) * recordSize, recordSize);
    }
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    return ReadContractChunk(list, chunk, header, in);
}

std::int32_t SaveContractsChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    for (const ContractChunk& chunk : kContractChunks) {
        const std::int32_t result = SaveContractsOfKind(image, world->Contracts(), chunk);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t LoadContractsChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    // Happens before the first chunk is read, so after an error the list holds just the kinds
    // loaded up to then.
    world->Contracts().Clear();
    for (const ContractChunk& chunk : kContractChunks) {
        const std::int32_t result = LoadContractsOfKind(image, world->Contracts(), chunk);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

}  // namespace varnok
