/*
 * Saves, loads, checksums and steps a list of records of three types. The table kOfferChunks
 * drives this: an entry's type picks the records, its name the chunk and its recordSize the
 * stride, and save and load walk it in the same order. LoadOfferChunks fetches the bytes of one
 * chunk and passes them to ReadOfferChunk, which builds and checks the records before handing them
 * to Add. Because the save walks the list once per type, records of different types that were
 * interleaved come back grouped by type, with the order inside each type kept.
 */
#include "economy/offer_list.h"

#include <vector>

#include "base/byte_io.h"
#include "economy/record_chunks.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// More records than any world has clubs.
constexpr std::uint32_t kMostOfferRecords = 0xFFFF;
// The zeroed buffer a record is written into.
constexpr std::size_t kRecordBuffer = 1024;

}  // namespace

std::int32_t OfferList::Add(std::unique_ptr<Offer> offer) {
    if (offer) offers_.Append(offer.release());
    return 1;
}

OfferList::Node* OfferList::FindByRef(ObjectRef ref) const {
    for (Node* node = offers_.First(); node; node = node->next) {
        if (node->item->ownRef == ref) return node;
    }
    return nullptr;
}

Offer* OfferList::Find(ObjectRef ref) const {
    const Node* node = FindByRef(ref);
    return node ? node->item : nullptr;
}

std::int32_t OfferList::RemoveByType(std::uint8_t type) {
    std::int32_t removed = 0;
    for (Node* node = offers_.First(); node;) {
        // The link is read first because DeleteNode does away with the node that holds it.
        Node* next = node->next;
        if (node->item->Type() == type) {
            offers_.DeleteNode(node);
            ++removed;
        }
        node = next;
    }
    return removed;
}

std::int32_t OfferList::Clear() {
    offers_.Clear();
    return 1;
}

std::int32_t OfferList::DailyUpdate(const GameClock& clock, std::int32_t step) {
    if (!clock.IsNewDay()) return 0;
    // The link is read after DoWeekly returns, so DoWeekly must not take its own record off this
    // list.
    for (Node* node = offers_.First(); node; node = node->next) {
        if (node->item->GetDueState(clock) == 2) node->item->DoWeekly(step);
    }
    return 0;
}

std::uint32_t OfferList::Checksum() const {
    std::uint32_t sum = 0;
    for (const OfferChunk& chunk : kOfferChunks) {
        for (const Node* node = offers_.First(); node; node = node->next) {
            if (node->item->Type() != chunk.type) continue;
            sum += node->item->Checksum();
            break;
        }
    }
    return sum;
}

std::int32_t ReadOfferChunk(OfferList& list, const OfferChunk& chunk, const SaveChunkHeader& header,
                            ByteReader& in) {
    const std::uint32_t count = header.count;
    if (count == 0) return 0;
    // Tested before the reserve, so a count the data cannot hold is refused early: ten 24-byte
    // records need 240 bytes left in the reader.
    if (!in.has(static_cast<std::size_t>(chunk.recordSize) * count)) return kBadOfferChunk;
    // Every record is read before any is appended, so bad data adds nothing.
    std::vector<std::unique_ptr<Offer>> loaded;
    loaded.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each record gets a reader over its own recordSize bytes, so LoadRecord cannot run on
        // into the next record.
        ByteReader record(in.view(static_cast<std::size_t>(chunk.recordSize)));
        std::unique_ptr<Offer> offer = MakeOffer(chunk.type);
        if (!offer || !offer->LoadRecord(record) || offer->Type() != chunk.type) return kBadOfferChunk;
        loaded.push_back(std::move(offer));
    }
    for (std::unique_ptr<Offer>& offer : loaded) list.Add(std::move(offer));
    return 0;
}

std::int32_t SaveOfferChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    const OfferList& list = world->Offers();
    for (const OfferChunk& chunk : kOfferChunks) {
        ByteWriter data;
        std::int32_t count = 0;
        for (const OfferList::Node* node = list.First(); node; node = node->next) {
            if (node->item->Type() != chunk.type) continue;
            ByteWriter record;
            node->item->SaveRecord(record, kRecordBuffer);
            std::vector<std::uint8_t> bytes = record.take();
            // Brings the record to the fixed stride: 9 bytes in a 12-byte chunk gain three zero
            // bytes, and a longer record is cut.
            bytes.resize(static_cast<std::size_t>(chunk.recordSize), 0);
            data.bytes(bytes);
            ++count;
        }
        const std::int32_t result =
            SaveRecordChunk(image, chunk.name, static_cast<std::size_t>(chunk.recordSize), count, data);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t LoadOfferChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    OfferList& list = world->Offers();
    // Emptied before the first chunk is read, so a load that fails halfway leaves the records of
    // the earlier chunks and none of the old ones.
    list.Clear();
    for (const OfferChunk& chunk : kOfferChunks) {
        std::vector<std::uint8_t> bytes;
        std::uint32_t count = 0;
        const std::int32_t result = LoadRecordChunk(
            image, chunk.name, static_cast<std::size_t>(chunk.recordSize), kMostOfferRecords, bytes, count);
        if (result != SaveImage::kOk) return result;
        SaveChunkHeader header = image.LastHeader();
        // ReadOfferChunk sizes the data by header.count, so it has to be the count that came back
        // with these bytes.
        header.count = count;
        ByteReader in(bytes.data(), bytes.size());
        const std::int32_t read = ReadOfferChunk(list, chunk, header, in);
        if (read != 0) return read;
    }
    return SaveImage::kOk;
}

}  // namespace varnok
