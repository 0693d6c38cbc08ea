#pragma once
// Builds "competitions.bin" files record by record, so a test can make any
// definition, good or damaged, in a few lines.

#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "competitions/competition_definition.h"
#include "world/world_data_file.h"

namespace varnok::test {

struct DefinitionFields {
    std::uint32_t id = 1;
    bool cup = false;
    std::uint32_t country = 29;
    std::uint32_t firstLink = 0;
    std::uint32_t secondLink = 0;
    std::uint32_t rounds = 0;
    std::uint32_t priority = 0;
    std::uint32_t fileValue = 0;
    std::uint32_t level = 1;
    std::uint32_t promotion = 0;
    std::uint32_t relegation = 0;
    std::int16_t directory = 0;
    std::int16_t name = 0;
    std::uint32_t displayedStart = 0;
    std::uint32_t displayedEnd = 0;
    // The kind word's bits 0-1 as written (2 = cup); overrides `cup` when not 0.
    std::uint32_t kindBits = 0;
};

inline CompetitionDefinitionRecord MakeDefinitionRecord(const DefinitionFields& s) {
    using R = CompetitionDefinitionRecord;
    R r;
    r.displayedStart = s.displayedStart;
    r.displayedEnd = s.displayedEnd;
    r.kindWord = s.kindBits != 0 ? s.kindBits : (s.cup ? R::kCupKind : 0u);
    r.dataDirectoryId = s.directory;
    // Each language's pair: the name id, then one above it for the short name.
    for (std::size_t i = 0; i < 4; ++i) {
        r.nameIds[i] = static_cast<std::int16_t>(s.name == 0 ? 0 : s.name + static_cast<std::int16_t>(2 * i));
        r.shortNameIds[i] =
            static_cast<std::int16_t>(s.name == 0 ? 0 : s.name + static_cast<std::int16_t>(2 * i + 1));
    }
    r.idWord = R::IdField::Set(0, s.id) | R::CountryField::Set(0, s.country) |
               R::FirstLinkField::Set(0, s.firstLink) | R::SecondLinkField::Set(0, s.secondLink) |
               R::RoundCountField::Set(0, s.rounds);
    r.rulesWord = R::PriorityField::Set(0, s.priority) | R::FileField::Set(0, s.fileValue) |
                  R::LevelField::Set(0, s.level) | R::PromotionField::Set(0, s.promotion) |
                  R::RelegationField::Set(0, s.relegation);
    return r;
}

// The whole file; `countOverride` >= 0 writes that count into the header instead.
inline std::vector<std::uint8_t> BuildDefinitionFile(const std::vector<DefinitionFields>& entries,
                                                     std::int64_t countOverride = -1) {
    std::vector<CompetitionDefinitionRecord> records;
    for (const DefinitionFields& s : entries) records.push_back(MakeDefinitionRecord(s));
    std::vector<std::uint8_t> file = BuildWorldFile(records);
    if (countOverride >= 0) {
        ByteWriter count;
        count.u32(static_cast<std::uint32_t>(countOverride));
        std::copy(count.data().begin(), count.data().end(), file.begin() + kWorldFileCountOffset);
    }
    return file;
}

}  // namespace varnok::test
