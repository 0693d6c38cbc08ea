#pragma once
// The world's list of every club's facility records (club shops, medical
// centres, training centres) in the order they were added. The daily pass
// runs the records whose time has come; the save keeps them in the chunks
// "FACCLUB", "FACMED" and "FACTRAN". The list owns its records.

#include <array>
#include <cstdint>
#include <memory>

#include "base/object_ref.h"
#include "base/ptr_list.h"
#include "economy/offer.h"

namespace varnok {

class ByteReader;
class GameClock;
class SaveImage;
struct SaveChunkHeader;

struct OfferChunk {
    const char* name;
    std::uint8_t type;
    std::int32_t recordSize;
};

// The three chunks in save order.
inline constexpr std::array<OfferChunk, 3> kOfferChunks{{
    {"FACCLUB", ObjectType::kClubShop, 12},
    {"FACMED", ObjectType::kMedicalCentre, 24},
    {"FACTRAN", ObjectType::kTrainingCentre, 12},
}};

// A chunk whose records cannot be the kind's.
inline constexpr std::int32_t kBadOfferChunk = 4;

class OfferList {
public:
    using Node = PtrListNode<Offer>;

    OfferList() = default;
    OfferList(const OfferList&) = delete;
    OfferList& operator=(const OfferList&) = delete;

    // Appends the record (a null one is dropped): 1.
    std::int32_t Add(std::unique_ptr<Offer> offer);
    // The node of the first record whose own reference is `ref`; null.
    Node* FindByRef(ObjectRef ref) const;
    Offer* Find(ObjectRef ref) const;
    // Removes and frees every record of the type: the number removed.
    std::int32_t RemoveByType(std::uint8_t type);
    // Removes every record: 1.
    std::int32_t Clear();
    // On a new-day step, DoWeekly for each record whose due state is 2. 0.
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t step);
    // The checksum of the first record of type 30, of 33 and of 60 (later
    // records of a type do not enter).
    std::uint32_t Checksum() const;

    Node* First() const { return offers_.First(); }
    std::int32_t Count() const { return offers_.Count(); }

private:
    PtrList<Offer> offers_;
};

// The records of one chunk read from `in` for the header already read and
// appended to the list: 0, or kBadOfferChunk (nothing appended) when the
// record size is not the kind's or a record is short.
std::int32_t ReadOfferChunk(OfferList& list, const OfferChunk& chunk, const SaveChunkHeader& header,
                            ByteReader& in);

// The pair the save registry calls, on the current world's list: the three
// chunks in order, the first error answered. The load empties the list first.
std::int32_t SaveOfferChunks(SaveImage& image);
std::int32_t LoadOfferChunks(SaveImage& image);

}  // namespace varnok
