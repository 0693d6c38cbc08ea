// Fuzzes the facility records' loader (chunks FACCLUB, FACMED, FACTRAN).
//
// Input: a byte choosing the chunk (modulo 3), the header's u16 record
// count, then the records. Whatever loads must save and load back to the
// same checksum, and no record may load into another type's chunk. Levels
// are three bits in the records: every loaded record is also asked for its
// quotes to every three-bit level, which price only levels 1-3 and read no
// table past its end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/byte_io.h"
#include "economy/offer.h"
#include "economy/offer_list.h"
#include "world/save_image.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const OfferChunk& chunk = kOfferChunks[data[0] % kOfferChunks.size()];
    SaveChunkHeader header;
    header.count = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
    ByteReader in(data + 3, size - 3);

    OfferList list;
    if (ReadOfferChunk(list, chunk, header, in) != 0) {
        Check(list.Count() == 0);
        return 0;
    }
    Check(list.Count() == static_cast<std::int32_t>(header.count));
    for (const OfferList::Node* node = list.First(); node; node = node->next) {
        Check(node->item->Type() == chunk.type);
        Check(node->item->level >= 0 && node->item->level <= 7);
        ByteWriter out;
        Check(node->item->SaveRecord(out, 1024) == chunk.recordSize);
        std::unique_ptr<Offer> copy = MakeOffer(chunk.type);
        ByteReader back(out.data().data(), out.size());
        Check(copy && copy->LoadRecord(back));
        Check(copy->Checksum() == node->item->Checksum());
        Check(node->item->ValidLevel() ==
              (node->item->level >= 1 && node->item->level <= 3 ? node->item->level : 0));
        for (std::int32_t target = 0; target <= 7; ++target) {
            UpgradeTerms terms;
            const std::uint32_t completion = node->item->MakeRandom(target, terms);
            if (target < 1 || target > 3) Check(completion == 0 && terms.cost == 0 && terms.weeks == 0);
        }
    }
    return 0;
}
