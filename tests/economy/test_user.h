#pragma once
// A small human user for the contract tests: one user manager (reference
// {1, 23}) who manages one club and keeps its books in his own ledger,
// with his total earnings and his list of departed staff. Installing it
// (TestUserInstalled) puts the built-in view and the contract switches back
// afterwards.

#include <algorithm>
#include <vector>

#include "economy/finance_ledger.h"
#include "economy/finance_world.h"

namespace varnok::test {

class TestUser : public FinanceWorld {
public:
    static constexpr ObjectRef kRef{1, 23};

    FinanceLedger* FindUserLedger(ObjectRef c) const override {
        return c == club && club.IsClub() ? &ledger : nullptr;
    }
    ObjectRef CurrentUserRef() const override { return kRef; }
    ObjectRef CurrentUserClub() const override { return club; }
    FinanceLedger* CurrentUserLedger() const override { return &ledger; }
    void AddUserEarnings(std::int32_t amount) override { earnings += amount; }
    void RecordDepartedStaff(ObjectRef person) override {
        if (std::find(departed.begin(), departed.end(), person) != departed.end() || departed.size() >= 11)
            return;
        departed.push_back(person);
    }
    bool UserClubFlag() const override { return clubFlag; }
    bool IsUserStadiumNearlyFull(std::int32_t capacity) const override {
        askedCapacity = capacity;
        return nearlyFull;
    }
    void ChangeCurrentUserFlags(std::uint32_t set, std::uint32_t clear) override {
        userFlags |= set;
        userFlags &= ~clear;
    }

    // Takes the club: the ledger books for it from now on.
    void Manage(ObjectRef c) {
        club = c;
        ledger.club = c;
    }
    // What the ledger booked this month into a bucket.
    std::int32_t Booked(std::int32_t bucket) const {
        return ledger.buckets[FinanceLedger::kThisMonth][static_cast<std::size_t>(bucket)];
    }

    ObjectRef club;
    mutable FinanceLedger ledger;
    std::int32_t earnings = 0;
    std::vector<ObjectRef> departed;
    bool clubFlag = true;
    // The answer to the stadium project's board test, and the capacity
    // figure it was last asked about.
    bool nearlyFull = false;
    mutable std::int32_t askedCapacity = 0;
    std::uint32_t userFlags = 0;
};

class TestUserInstalled {
public:
    explicit TestUserInstalled(TestUser& user)
        : previous_(SetFinanceWorld(&user)), switches_(GetContractSwitches()) {}
    ~TestUserInstalled() {
        SetFinanceWorld(previous_);
        GetContractSwitches() = switches_;
    }
    TestUserInstalled(const TestUserInstalled&) = delete;
    TestUserInstalled& operator=(const TestUserInstalled&) = delete;

private:
    FinanceWorld* previous_;
    ContractSwitches switches_;
};

}  // namespace varnok::test
