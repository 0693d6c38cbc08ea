// Fuzzes the contract chunks' loader.
//
// Input: a byte choosing the chunk (modulo 6), the header's u16 record count
// and u16 stored length, then the records. A kind this build has no class
// for is stood in by one that keeps the shared head only, so the head's
// reader is reached for every kind. Whatever loads must save and load back
// to the same checksum.

#include "economy/contract_chunks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/byte_io.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "world/save_image.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The shared head and nothing else, at the record size of the kind's chunk
// (kContractChunks).
template <std::int32_t Kind>
class HeadOnlyContract final : public Contract {
public:
    std::int32_t DoPeriodicAction(std::int32_t) override { return 1; }
    std::int32_t GetKind() const override { return Kind; }
    std::int32_t GetRecordSize() const override {
        for (const ContractChunk& chunk : kContractChunks) {
            if (chunk.kind == Kind) return chunk.recordSize;
        }
        return 0;
    }
};

template <std::int32_t Kind>
std::unique_ptr<Contract> MakeHeadOnly() {
    return std::make_unique<HeadOnlyContract<Kind>>();
}

template <std::int32_t Kind>
void StandIn() {
    if (!MakeContract(Kind)) SetContractMaker(Kind, &MakeHeadOnly<Kind>);
}

bool InstallStandIns() {
    StandIn<1>();
    StandIn<2>();
    StandIn<3>();
    StandIn<4>();
    StandIn<5>();
    StandIn<6>();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = InstallStandIns();
    (void)installed;
    if (size < 5) return 0;
    const ContractChunk& chunk = kContractChunks[data[0] % kContractChunks.size()];
    SaveChunkHeader header;
    header.count = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
    header.size = static_cast<std::uint16_t>(data[3] | (data[4] << 8));
    ByteReader in(data + 5, size - 5);

    ContractList list;
    if (ReadContractChunk(list, chunk, header, in) != 0) {
        Check(list.Count() == 0);
        return 0;
    }
    Check(list.Count() <= header.count);

    // Every loaded contract saves to a record that loads back the same.
    ContractList again;
    for (const ContractList::Node* node = list.First(); node; node = node->next) {
        Check(node->item->GetKind() == chunk.kind);
        ByteWriter out;
        node->item->SaveRecord(out);
        Check(out.size() <= static_cast<std::size_t>(chunk.recordSize));
        std::unique_ptr<Contract> copy = MakeContract(chunk.kind);
        ByteReader back(out.data().data(), out.size());
        Check(copy && copy->LoadRecord(back));
        Check(copy->Checksum() == node->item->Checksum());
        again.Add(std::move(copy));
    }
    Check(again.Checksum() == list.Checksum());
    return 0;
}
