/*
 * The table built here joins a message id to the functions run for its two answers and hands it
 * out as a read-only view. A row's slot holds a script opener made by Open, a named function from
 * responses, kNothing, or a null pointer. Rows are built at compile time, so a slot must be an
 * address known to the compiler. The ids are written as plain numbers and must match the constants
 * in inbox/message_ids.h; the four coach dismissal notices are the exception, passed by name as
 * template arguments. New rows go in by rising id, with no id twice.
 */
#include "inbox/message_handler_pairs.h"

#include <array>

#include "base/trivial_functions.h"
#include "inbox/message_ids.h"
#include "inbox/message_response_handlers.h"

namespace varnok {

namespace {

using namespace responses;
// A handler takes its script number as a template argument because the table stores bare function
// pointers, which have no room for a value of their own. Open<48> is thus one address, shared by
// the rows 1, 4, 329 and 1775, and Open<13> serves both 482 and 513. The script number does not
// follow the message id: 467 opens 17, 470 opens 68 and 473 opens 14. Rows 19 and 283 give the
// same opener to both answers, so either answer leads to the same script. The number must be a
// constant expression, never a runtime value.
template <std::int32_t N>
constexpr MessageHandler Open = &OpenScriptHandler<N>;
// The answers of a message that offers two but changes nothing.
constexpr MessageHandler kNothing = &ReturnZero<InboxMessage*>;

// Each answerable message id with the functions its first and second
// answers run, in id order.
constexpr std::array kPairs{
    MessageHandlerPair{1, Open<48>, nullptr},
    MessageHandlerPair{4, Open<48>, &StatusReleased},
    MessageHandlerPair{7, Open<66>, nullptr},
    MessageHandlerPair{10, Open<65>, nullptr},
    MessageHandlerPair{13, Open<64>, nullptr},
    MessageHandlerPair{16, Open<63>, &DismissCoachWithNotice<msgid::kCoachDismissalNotice4>},
    MessageHandlerPair{19, Open<61>, Open<61>},
    MessageHandlerPair{22, Open<60>, &LeaveJob},
    MessageHandlerPair{25, Open<59>, nullptr},
    MessageHandlerPair{36, Open<58>, nullptr},
    MessageHandlerPair{42, Open<57>, &ApplicationClosed},
    MessageHandlerPair{48, Open<56>, &ApplicationClosedBySecondRef},
    MessageHandlerPair{51, Open<55>, &ApplicationClosed},
    MessageHandlerPair{54, Open<54>, nullptr},
    MessageHandlerPair{277, Open<53>, nullptr},
    MessageHandlerPair{280, Open<52>, &ApplicationClosed},
    MessageHandlerPair{283, Open<50>, Open<50>},
    MessageHandlerPair{289, &StatusListedPlayingTime, nullptr},
    MessageHandlerPair{295, &AskingPriceNinetyPercent, nullptr},
    MessageHandlerPair{314, nullptr, &BidCollapsed},
    MessageHandlerPair{324, &StatusTransferRequest, nullptr},
    MessageHandlerPair{329, Open<48>, nullptr},
    MessageHandlerPair{334, &StatusNone, nullptr},
    MessageHandlerPair{339, &StatusNone, nullptr},
    MessageHandlerPair{344, Open<47>, nullptr},
    MessageHandlerPair{347, &StatusLoanListedPlayingTime, nullptr},
    MessageHandlerPair{353, kNothing, kNothing},
    MessageHandlerPair{356, Open<46>, nullptr},
    MessageHandlerPair{361, Open<45>, nullptr},
    MessageHandlerPair{367, Open<44>, nullptr},
    MessageHandlerPair{372, &ScoutWatchPlayer, &ClearScout},
    MessageHandlerPair{377, &ScoutSearchCountry, &ClearScout},
    MessageHandlerPair{380, &ScoutWatchClub, &ClearScout},
    MessageHandlerPair{383, Open<43>, nullptr},
    MessageHandlerPair{386, Open<42>, nullptr},
    MessageHandlerPair{389, Open<41>, nullptr},
    MessageHandlerPair{392, Open<40>, &DismissScoutWithTalk},
    MessageHandlerPair{395, Open<39>, nullptr},
    MessageHandlerPair{398, Open<38>, nullptr},
    MessageHandlerPair{401, Open<37>, nullptr},
    MessageHandlerPair{404, Open<36>, &DismissPhysioWithTalk},
    MessageHandlerPair{413, Open<34>, nullptr},
    MessageHandlerPair{416, kNothing, kNothing},
    MessageHandlerPair{419, Open<33>, nullptr},
    MessageHandlerPair{422, Open<32>, nullptr},
    MessageHandlerPair{425, Open<31>, nullptr},
    MessageHandlerPair{428, Open<30>, nullptr},
    MessageHandlerPair{431, Open<29>, nullptr},
    MessageHandlerPair{434, Open<28>, nullptr},
    MessageHandlerPair{437, Open<27>, nullptr},
    MessageHandlerPair{440, Open<26>, nullptr},
    MessageHandlerPair{443, Open<25>, &DismissCoachWithNotice<msgid::kCoachDismissalNotice2>},
    MessageHandlerPair{446, Open<24>, nullptr},
    MessageHandlerPair{449, Open<23>, nullptr},
    MessageHandlerPair{452, Open<22>, nullptr},
    MessageHandlerPair{455, Open<21>, &DismissCoachWithNotice<msgid::kCoachDismissalNotice3>},
    MessageHandlerPair{458, Open<20>, &DismissCommercialManagerWithTalk},
    MessageHandlerPair{461, Open<19>, nullptr},
    MessageHandlerPair{464, Open<18>, nullptr},
    MessageHandlerPair{467, Open<17>, nullptr},
    MessageHandlerPair{470, Open<68>, nullptr},
    MessageHandlerPair{473, Open<14>, nullptr},
    MessageHandlerPair{476, Open<16>, nullptr},
    MessageHandlerPair{479, Open<15>, nullptr},
    MessageHandlerPair{482, Open<13>, &BidOffWithTalkFlags},
    MessageHandlerPair{486, Open<12>, &LoanTurnedDown},
    MessageHandlerPair{489, Open<11>, &BidOff},
    MessageHandlerPair{492, Open<10>, nullptr},
    MessageHandlerPair{495, Open<9>, nullptr},
    MessageHandlerPair{513, Open<13>, &BidOffWithTalkFlags},
    MessageHandlerPair{516, Open<7>, &BidOff},
    MessageHandlerPair{521, &BidToMedical, &BidOff},
    MessageHandlerPair{527, &CompleteBid, &RefuseBidWithNotice},
    MessageHandlerPair{532, Open<6>, &CloseBidRaisingMediaState},
    MessageHandlerPair{537, &LoanToMedical, &LoanEnded},
    MessageHandlerPair{552, &LoanEnded, &LoanCollapsed},
    MessageHandlerPair{555, &LoanMoves, &EndLoanWithNews},
    MessageHandlerPair{611, &CompleteBid, &RefuseBidWithNotice},
    MessageHandlerPair{616, &CompleteBid, &RefuseBidWithNotice},
    MessageHandlerPair{621, &CompleteBid, &RefuseBidWithNotice},
    MessageHandlerPair{775, nullptr, &CloseBidOrLoan},
    MessageHandlerPair{950, &MedicalRequestYes, &MedicalRequestNo},
    MessageHandlerPair{953, &MedicalRequestYes, &MedicalRequestNo},
    MessageHandlerPair{956, kNothing, kNothing},
    MessageHandlerPair{964, kNothing, kNothing},
    MessageHandlerPair{994, &TrainingSetUp, nullptr},
    MessageHandlerPair{1000, &FacilityYes, &FacilityNo},
    MessageHandlerPair{1006, &FacilityYes, &FacilityNo},
    MessageHandlerPair{1012, &FacilityYes, &FacilityNo},
    MessageHandlerPair{1018, &StadiumYes, &StadiumNo},
    MessageHandlerPair{1042, &StadiumYes, &StadiumNo},
    MessageHandlerPair{1045, &StadiumYes, &StadiumNo},
    MessageHandlerPair{1096, Open<62>, nullptr},
    MessageHandlerPair{1099, Open<51>, nullptr},
    MessageHandlerPair{1129, &RestartScout, &ClearScout},
    MessageHandlerPair{1135, &ShowExpiringContracts, nullptr},
    MessageHandlerPair{1138, &YouthShortlist, nullptr},
    MessageHandlerPair{1141, &ShowScoutList, &ClearScout},
    MessageHandlerPair{1144, &ShowScoutComparison, &ClearScout},
    MessageHandlerPair{1149, &ScoutTargetPlayer, nullptr},
    MessageHandlerPair{1154, &CoachReportRemembered, &CoachReport},
    MessageHandlerPair{1159, &CoachReportRemembered, &CoachReport},
    MessageHandlerPair{1222, Open<2>, &LeaveJob},
    MessageHandlerPair{1264, Open<4>, nullptr},
    MessageHandlerPair{1286, Open<3>, nullptr},
    MessageHandlerPair{1766, Open<67>, &DismissCoachWithNotice<msgid::kCoachDismissalNotice1>},
    MessageHandlerPair{1775, Open<48>, nullptr},
    MessageHandlerPair{2227, Open<1>, nullptr},
    MessageHandlerPair{2230, &DaysToDecide, &DaysToDecideLater},
    MessageHandlerPair{2297, &FreeMoveAgreed, &BidOff},
    MessageHandlerPair{2321, &DismissSubject, nullptr},
};

}  // namespace

// This function is the way in for other files, as kPairs sits in an unnamed namespace and cannot
// be named outside this one. The elements are const, so callers can read rows but not patch them.
// A caller has to test a slot for null before calling through it: row 314 has a null first slot
// and row 1 a null second one. kNothing is not null, so row 353 does lead to a call for both
// answers.
std::span<const MessageHandlerPair> MessageHandlerPairs() {
    // The array turns into a span without copying a row. The view stays valid for the whole run
    // because kPairs has static storage. Its length comes from the array type, which the compiler
    // deduces from the rows, so adding a row needs no count to be updated.
    return kPairs;
}

}  // namespace varnok
