#pragma once
// Small helpers shared by the table tests: rows built from literal figures,
// tables filled with them, and a fake clubs table behind the table orders'
// club reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "competitions/competition_table.h"
#include "competitions/table_orders.h"

namespace varnok::test {

struct RowFigures {
    std::uint32_t club = 0;
    std::uint32_t points = 0;
    std::uint32_t goalsFor = 0;
    std::uint32_t goalsAgainst = 0;
    std::uint32_t won = 0;
    std::uint32_t lost = 0;
    std::uint32_t group = 0;
};

inline CompetitionTableRow MakeRow(const RowFigures& f) {
    CompetitionTableRow row;
    row.SetClubId(f.club);
    row.SetPoints(f.points);
    row.SetGoalsFor(f.goalsFor);
    row.SetGoalsAgainst(f.goalsAgainst);
    row.SetWon(f.won);
    row.SetLost(f.lost);
    row.SetGroup(f.group);
    return row;
}

// A table of `capacity` slots holding the rows in slots 1, 2, ...
inline void FillTable(CompetitionTable& table, const std::vector<RowFigures>& rows, std::int32_t capacity) {
    ASSERT_EQ(table.Create("Comp Table", capacity), 0);
    for (const RowFigures& f : rows) {
        CompetitionTableRow* row = table.AddClub(ObjectRef(static_cast<std::uint16_t>(f.club), 15));
        ASSERT_NE(row, nullptr);
        *row = MakeRow(f);
    }
}

// The club ids of the slots 1..capacity (0 for an empty slot).
inline std::vector<std::uint32_t> ClubOrder(const CompetitionTable& table) {
    std::vector<std::uint32_t> order;
    for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
        const CompetitionTableRow* row = table.RowAt(i);
        order.push_back(row ? row->ClubId() : 0);
    }
    return order;
}

// The clubs table as the orders 8-10 see it: a club exists when it has an
// entry here.
struct FakeClub {
    std::int32_t strength = 0;
    std::uint32_t figure = 0;
    std::uint16_t nameId = 0;
};

class FakeClubs {
public:
    explicit FakeClubs(std::map<std::uint32_t, FakeClub> clubs) {
        clubs_ = std::move(clubs);
        ClubOrderReads reads;
        reads.teamStrength = [](std::uint32_t id, std::int32_t& out) {
            auto it = clubs_.find(id);
            if (it == clubs_.end()) return false;
            out = it->second.strength;
            return true;
        };
        reads.seedingFigure = [](std::uint32_t id, std::uint32_t& out) {
            auto it = clubs_.find(id);
            if (it == clubs_.end()) return false;
            out = it->second.figure;
            return true;
        };
        reads.nameId = [](std::uint32_t id, std::uint16_t& out) {
            auto it = clubs_.find(id);
            if (it == clubs_.end()) return false;
            out = it->second.nameId;
            return true;
        };
        SetClubOrderReads(reads);
    }
    ~FakeClubs() {
        SetClubOrderReads(ClubOrderReads{});
        clubs_.clear();
    }
    FakeClubs(const FakeClubs&) = delete;
    FakeClubs& operator=(const FakeClubs&) = delete;

private:
    static inline std::map<std::uint32_t, FakeClub> clubs_;
};

}  // namespace varnok::test
