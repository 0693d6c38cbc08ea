#pragma once
// A contract kind for the tests: the shared head plus one word of its own,
// with the record size of each kind's chunk (kContractChunks). A fixture installs it as the
// maker of all six kinds and puts the makers back afterwards.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "base/byte_io.h"
#include "economy/contract.h"
#include "economy/contract_chunks.h"

namespace varnok::test {

class TestContract : public Contract {
public:
    explicit TestContract(std::int32_t kind = kManagerContractKind) : kind_(kind) {}

    std::int32_t DoPeriodicAction(std::int32_t step) override {
        ++actions;
        lastStep = step;
        if (onAction) onAction(*this);
        return 1;
    }
    std::int32_t GetKind() const override { return kind_; }
    std::int32_t GetRecordSize() const override {
        for (const ContractChunk& chunk : kContractChunks) {
            if (chunk.kind == kind_) return chunk.recordSize;
        }
        return 0;
    }
    std::uint32_t Checksum() const override { return BaseChecksum() + static_cast<std::uint32_t>(payload); }
    void SaveRecord(ByteWriter& out) const override {
        Contract::SaveRecord(out);
        out.i32(payload);
    }
    bool LoadRecord(ByteReader& in) override {
        if (!Contract::LoadRecord(in)) return false;
        payload = in.i32();
        return in.ok();
    }

    std::int32_t payload = 0;
    std::int32_t actions = 0;
    std::int32_t lastStep = -1;
    // Runs inside DoPeriodicAction.
    void (*onAction)(TestContract& self) = nullptr;

private:
    std::int32_t kind_;
};

template <std::int32_t Kind>
std::unique_ptr<Contract> MakeTestContract() {
    return std::make_unique<TestContract>(Kind);
}

// Installs the test kind for every kind and restores the makers after.
class TestKindsInstalled {
public:
    TestKindsInstalled() {
        saved_[1] = SetContractMaker(1, &MakeTestContract<1>);
        saved_[2] = SetContractMaker(2, &MakeTestContract<2>);
        saved_[3] = SetContractMaker(3, &MakeTestContract<3>);
        saved_[4] = SetContractMaker(4, &MakeTestContract<4>);
        saved_[5] = SetContractMaker(5, &MakeTestContract<5>);
        saved_[6] = SetContractMaker(6, &MakeTestContract<6>);
    }
    ~TestKindsInstalled() {
        for (std::int32_t kind = 1; kind <= kContractKinds; ++kind) SetContractMaker(kind, saved_[kind]);
    }
    TestKindsInstalled(const TestKindsInstalled&) = delete;
    TestKindsInstalled& operator=(const TestKindsInstalled&) = delete;

private:
    std::array<ContractMaker, kContractKinds + 1> saved_{};
};

// A test contract between a holder and a club.
inline std::unique_ptr<TestContract> NewContract(ObjectRef holder, ObjectRef club,
                                                 std::int32_t kind = kManagerContractKind) {
    auto contract = std::make_unique<TestContract>(kind);
    contract->holder = holder;
    contract->club = club;
    return contract;
}

}  // namespace varnok::test
