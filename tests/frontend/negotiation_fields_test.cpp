// The negotiation panel fields on a new game on the sample data set: the
// forms a conversation leaves in the user's script player, asked through the
// registry the front end fills, as a selection box and a plain element ask.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/string_table.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "frontend/field_registrars.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/field_request_cases.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

constexpr std::int32_t kUp = 2;
constexpr std::int32_t kDown = 1;

std::string Language(std::int32_t id) {
    const char* text = LanguageStrings() ? LanguageStrings()->GetString(id) : nullptr;
    return text ? text : "";
}

class NegotiationFieldsTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        player_ = world_->GetUserScriptPlayer();
        ASSERT_NE(player_, nullptr);
        frontend::RegisterDataFields(registry_);
    }

    template <typename Form>
    void Offer(const Form& form, std::int32_t kind) {
        player_->SetBuffer(EncodeForm(form));
        player_->Prompt().pendingAction = kind;
    }
    template <typename Form>
    Form Held() {
        Form form;
        EXPECT_TRUE(DecodeForm(player_->Buffer(), form));
        return form;
    }

    // The field asked as a selection box asks it (its holder, the selected
    // item, a queued step, commit 1).
    std::int32_t Box(std::int32_t context, std::int32_t index, std::int32_t step, std::int32_t item = 0) {
        ui::FieldCallerState state;
        state.holder = &holder_;
        state.selectedItem = item;
        state.queuedStep = step;
        return Call(context, index, ui::FieldCaller::kSelectionBox, state);
    }
    // The field asked by a plain element (no holder), committed or not.
    std::int32_t Plain(std::int32_t context, std::int32_t index, bool commit = false) {
        ui::FieldCallerState state;
        state.mark = commit;
        return Call(context, index, ui::FieldCaller::kElementOther, state);
    }
    // The count query: the answer, with the selected row in row_.
    std::int32_t Count(std::int32_t context, std::int32_t index) {
        return Call(context, index, ui::FieldCaller::kElementCount, ui::FieldCallerState{});
    }
    std::int32_t Call(std::int32_t context, std::int32_t index, ui::FieldCaller caller,
                      const ui::FieldCallerState& state) {
        ui::DataFieldCallback callback = registry_.GetCallback(context, index);
        EXPECT_NE(callback, nullptr) << context << "/" << index;
        if (!callback) return -1;
        request_.Reset();
        ui::FillFieldRequest(request_, caller, state);
        return callback(&request_);
    }

    TransferRecord* BidFor(std::int32_t fee) {
        const Club* seller = refs::ToClub(ObjectRef(2, ObjectType::kClub));
        if (!seller) return nullptr;
        for (const ObjectRef& member : seller->GetRoster()->Members()) {
            if (!refs::ToPlayer(member)) continue;
            TransferRecord* bid = world_->Transfers().StartBid(member, kUserClub, false);
            if (!bid) continue;
            bid->SetFee(static_cast<std::uint32_t>(fee));
            return bid;
        }
        return nullptr;
    }
    BidForm FormOf(const TransferRecord& bid, std::int32_t fee, std::int32_t feeMinimum = 0) {
        BidForm form;
        form.buyer = kUserClub;
        form.player = bid.GetPlayer();
        form.record = bid.GetOwnRef();
        form.fee = FormRow{fee, feeMinimum, BidForm::kMaxFee, 0};
        form.upfrontPercent = FormRow{bid.GetUpfrontPercent(), 50, 100, 10};
        return form;
    }

    ScriptPlayer* player_ = nullptr;
    ui::cUI_DataRegistry registry_;
    ui::cUI_RowSourceHolder holder_;
    ui::cUI_FieldRequest request_;
};

TEST_F(NegotiationFieldsTest, MoneyTermsStepByTheirRangeAndStayWithinBothLimits) {
    TransferRecord* bid = BidFor(1000000);
    ASSERT_NE(bid, nullptr);
    struct Case {
        const char* what;
        std::int32_t context, index, kind, step, amount, rowMinimum, rowMaximum, want;
    };
    const Case cases[] = {
        {"fee up across 5,000", 27, 375, 28, kUp, 4900, 0, BidForm::kMaxFee, 5150},
        {"fee down from 5,000", 27, 375, 30, kDown, 5000, 0, BidForm::kMaxFee, 4000},
        {"fee down from 4,000", 27, 375, 38, kDown, 4000, 0, BidForm::kMaxFee, 3750},
        {"fee up to the field's limit", 27, 375, 28, kUp, 49950000, 0, BidForm::kMaxFee, 50000000},
        {"fee down to the lowest amount", 27, 375, 28, kDown, 600, 0, BidForm::kMaxFee, 500},
        {"fee without a step", 27, 375, 28, 0, 123456, 0, BidForm::kMaxFee, 123456},
        {"raised fee never below the fee to beat", 27, 375, 38, kDown, 2000000, 2000000, BidForm::kMaxFee,
         2000000},
        {"staff salary at the form's top", 29, 388, 0, kUp, 500000, 10000, 500000, 500000},
        {"staff salary at the form's floor", 29, 388, 0, kDown, 10000, 10000, 500000, 10000},
        {"manager salary at the field's limit", 30, 389, 0, kUp, 4950000, 1000, 5000000, 5000000},
        {"manager third bonus", 30, 393, 0, kUp, 499000, 0, 500000, 500000},
        {"weekly wage down", 31, 395, 0, kDown, 750, 250, 250000, 500},
        {"signing-on fee at the field's limit", 31, 394, 0, kUp, 9950000, 0, 100000000, 10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormRow row{c.amount, c.rowMinimum, c.rowMaximum, 0};
        std::int32_t stored = -1;
        if (c.context == 27) {
            BidForm form = FormOf(*bid, c.amount, c.rowMinimum);
            Offer(form, c.kind);
            ASSERT_EQ(Box(27, 375, c.step), 1);
            stored = Held<BidForm>().fee.value;
            // The shown fee has the new amount in the same frame.
            EXPECT_EQ(Plain(27, 634), 1);
            EXPECT_EQ(request_.value, c.want);
        } else if (c.context == 29) {
            StaffTermsForm form;
            form.salary = row;
            Offer(form, 0);
            ASSERT_EQ(Box(29, 388, c.step), 1);
            stored = Held<StaffTermsForm>().salary.value;
        } else if (c.context == 30) {
            ManagerTermsForm form;
            form.salary = row;
            form.bonus3 = row;
            Offer(form, 0);
            ASSERT_EQ(Box(30, c.index, c.step), 1);
            stored = c.index == 389 ? Held<ManagerTermsForm>().salary.value
                                    : Held<ManagerTermsForm>().bonus3.value;
        } else {
            TermsForm form;
            form.wage = row;
            form.signingFee = row;
            Offer(form, 0);
            ASSERT_EQ(Box(31, c.index, c.step), 1);
            stored = c.index == 395 ? Held<TermsForm>().wage.value : Held<TermsForm>().signingFee.value;
        }
        EXPECT_EQ(stored, c.want);
    }
    // The fee's text is the formatter's full money text.
    Offer(FormOf(*bid, 4900), 28);
    ASSERT_EQ(Box(27, 375, kUp), 1);
    EXPECT_EQ(request_.value, 5150);
    EXPECT_EQ(std::string(request_.Text()), std::string(" \xA3") + "5,150");
}

TEST_F(NegotiationFieldsTest, BidTermsMoveThroughTheTransferRecordAndAreShownAtOnce) {
    TransferRecord* bid = BidFor(1000000);
    ASSERT_NE(bid, nullptr);
    bid->SetAppearancePercent(0);
    bid->SetGoalPercent(0);
    bid->SetPaymentTerms(50, 6);
    Offer(FormOf(*bid, 1000000), 30);
    ASSERT_EQ(Plain(27, 641), 1);
    EXPECT_EQ(request_.value, 50);

    // Up on the instalment share raises the up-front share: a smaller share
    // is left for the instalments.
    ASSERT_EQ(Box(27, 382, kUp), 1);
    EXPECT_EQ(request_.value, 40);
    EXPECT_STREQ(request_.Text(), "40%");
    EXPECT_EQ(bid->GetUpfrontPercent(), 60);
    EXPECT_EQ(Held<BidForm>().instalmentPercent.value, 40);
    EXPECT_EQ(Held<BidForm>().upfrontPercent.value, 60);
    ASSERT_EQ(Plain(27, 635), 1);
    EXPECT_EQ(request_.value, 60);
    ASSERT_EQ(Plain(27, 641), 1);
    EXPECT_EQ(request_.value, 40);

    // The sell-on share steps by 5 and stops at 30.
    bid->SetSellOnPercent(25);
    ASSERT_EQ(Box(27, 383, kUp), 1);
    EXPECT_EQ(request_.value, 30);
    ASSERT_EQ(Box(27, 383, kUp), 1);
    EXPECT_EQ(request_.value, 30);
    EXPECT_EQ(Held<BidForm>().sellOnPercent.value, 30);

    // The months read "1 <month>" and "2 <months>".
    bid->SetPaymentTerms(50, 0);
    ASSERT_EQ(Box(27, 377, kUp), 1);
    EXPECT_EQ(request_.text.data(), "1 " + Language(248));
    ASSERT_EQ(Box(27, 377, kUp), 1);
    EXPECT_EQ(request_.text.data(), "2 " + Language(255));
    ASSERT_EQ(Plain(27, 636), 1);
    EXPECT_EQ(request_.value, 2);

    // The player shown: his short name, his reference and his group colour.
    ASSERT_EQ(Plain(27, 643), 1);
    EXPECT_TRUE(request_.resultRef == bid->GetPlayer());
    EXPECT_NE(std::string(request_.Text()), " ");
}

TEST_F(NegotiationFieldsTest, PanelsAnswerOnlyForTheirKindTheirShapeAndACurrentUser) {
    TransferRecord* bid = BidFor(800000);
    ASSERT_NE(bid, nullptr);
    // Kind 23 (a plain bid the user may not change): the stepped terms
    // refuse, the shown ones still answer.
    Offer(FormOf(*bid, 800000), 23);
    EXPECT_EQ(Box(27, 375, kUp), 0);
    EXPECT_EQ(Box(27, 376, kUp), 0);
    EXPECT_EQ(Plain(27, 634), 1);
    EXPECT_EQ(Held<BidForm>().fee.value, 800000);
    // Without a selection box a stepped term does nothing and answers 1.
    Offer(FormOf(*bid, 800000), 28);
    EXPECT_EQ(Plain(27, 375), 1);
    EXPECT_EQ(Held<BidForm>().fee.value, 800000);
    // A bid form is no staff, manager or terms form.
    EXPECT_EQ(Box(29, 388, kUp), 0);
    EXPECT_EQ(Box(30, 389, kUp), 0);
    EXPECT_EQ(Box(31, 395, kUp), 0);
    EXPECT_EQ(Count(31, 396), 0);
    // A loan field needs a loan panel kind.
    LoanForm loan;
    loan.wageShare = FormRow{70, 50, 100, 10};
    Offer(loan, 28);
    EXPECT_EQ(Count(28, 385), 0);
    // Without a current user nothing answers, whatever the form.
    Offer(FormOf(*bid, 800000), 28);
    world_->Users().SetCurrentUser(nullptr);
    EXPECT_EQ(Box(27, 375, kUp), 0);
    EXPECT_EQ(Plain(27, 634), 0);
    EXPECT_EQ(Plain(27, 643), 0);
}

TEST_F(NegotiationFieldsTest, LoanRowsShowTheWageShareAndTheOptionFlipsOnlyWhenCommitted) {
    LoanForm form;
    form.duration = FormRow{1, 0, 2, 1};
    form.wageShare = FormRow{75, 50, 100, 10};
    Offer(form, 24);
    // 75 % selects row 2 of five.
    ASSERT_EQ(Count(28, 385), 5);
    EXPECT_EQ(request_.row, 2);
    for (std::int32_t row = 0; row < 5; ++row) {
        ASSERT_EQ(Box(28, 385, 0, row), 1);
        EXPECT_EQ(request_.value, 50 + 10 * row);
        EXPECT_EQ(std::string(request_.Text()), std::to_string(50 + 10 * row) + "%");
        EXPECT_EQ(Held<LoanForm>().wageShare.value, 50 + 10 * row);
    }
    // A share above 90 % (the form allows 100 %) selects the last row, not
    // one past it; one below 50 % the first.
    for (const auto& [share, row] : {std::pair{100, 4}, std::pair{95, 4}, std::pair{40, 0}}) {
        form.wageShare.value = share;
        Offer(form, 31);
        ASSERT_EQ(Count(28, 385), 5);
        EXPECT_EQ(request_.row, row) << share;
    }
    // The duration: three choices, its text the loan's.
    ASSERT_EQ(Count(28, 384), 3);
    EXPECT_EQ(request_.row, 1);
    ASSERT_EQ(Box(28, 384, 0, 2), 1);
    EXPECT_EQ(Held<LoanForm>().duration.value, 2);
    EXPECT_STREQ(request_.Text(), "Fourteen months");
    // The option flips on every committed ask and only shows otherwise.
    ASSERT_EQ(Plain(28, 386, false), 1);
    EXPECT_EQ(request_.value, 0);
    EXPECT_EQ(request_.text.data(), Language(467));
    for (std::int32_t flag : {1, 0, 1}) {
        ASSERT_EQ(Plain(28, 386, true), 1);
        EXPECT_EQ(request_.value, flag);
        ASSERT_EQ(Plain(28, 628, false), 1);
        EXPECT_EQ(request_.value, flag);
    }
    EXPECT_EQ(request_.text.data(), Language(466));
    ASSERT_EQ(Plain(28, 386, false), 1);
    EXPECT_EQ(request_.value, 1);
}

TEST_F(NegotiationFieldsTest, ContractYearsAreEightRowsOfOneToEightYears) {
    struct Case {
        std::int32_t context, index;
    };
    for (const Case& c : {Case{29, 387}, Case{30, 390}, Case{31, 396}}) {
        SCOPED_TRACE(c.index);
        if (c.context == 29) {
            StaffTermsForm form;
            form.years = FormRow{3, 1, 8, 1};
            Offer(form, 0);
        } else if (c.context == 30) {
            ManagerTermsForm form;
            form.years = FormRow{3, 1, 8, 1};
            Offer(form, 0);
        } else {
            TermsForm form;
            form.years = FormRow{3, 1, 8, 1};
            Offer(form, 0);
        }
        ASSERT_EQ(Count(c.context, c.index), 8);
        EXPECT_EQ(request_.row, 2);
        ASSERT_EQ(Box(c.context, c.index, 0, 0), 1);
        EXPECT_EQ(request_.value, 1);
        EXPECT_EQ(request_.text.data(), "1 " + Language(247));
        ASSERT_EQ(Box(c.context, c.index, 0, 7), 1);
        EXPECT_EQ(request_.value, 8);
        EXPECT_EQ(request_.text.data(), "8 " + Language(326));
    }
    EXPECT_EQ(Held<TermsForm>().years.value, 8);
}

}  // namespace
}  // namespace varnok
