#pragma once
// The response handlers the handler-pair table names (message_responses.cpp
// for deals, players, scouts, jobs and facilities; the coach-report,
// training and youth answers in economy/staff_message_responses.cpp; a
// coach's dismissal below).

#include <cstdint>

#include "base/object_types.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "world/game_world.h"

namespace varnok {

// Opens conversation script N about the message's subject: 0, or 1 without
// a message.
template <std::int32_t N>
std::int32_t OpenScriptHandler(InboxMessage* message) {
    if (!message) return 1;
    if (GameWorld* world = CurrentWorld()) world->Informer().StartScript(N, message->subject);
    return 0;
}

namespace responses {

// Deals.
std::int32_t BidOff(InboxMessage* m);
std::int32_t BidOffWithTalkFlags(InboxMessage* m);
std::int32_t CompleteBid(InboxMessage* m);
std::int32_t RefuseBidWithNotice(InboxMessage* m);
std::int32_t FreeMoveAgreed(InboxMessage* m);
std::int32_t BidToMedical(InboxMessage* m);
std::int32_t CloseBidRaisingMediaState(InboxMessage* m);
std::int32_t BidCollapsed(InboxMessage* m);
std::int32_t CloseBidOrLoan(InboxMessage* m);
std::int32_t LoanTurnedDown(InboxMessage* m);
std::int32_t LoanMoves(InboxMessage* m);
std::int32_t EndLoanWithNews(InboxMessage* m);
std::int32_t LoanToMedical(InboxMessage* m);
std::int32_t LoanEnded(InboxMessage* m);
std::int32_t LoanCollapsed(InboxMessage* m);
// Players.
std::int32_t StatusLoanListedPlayingTime(InboxMessage* m);
std::int32_t StatusListedPlayingTime(InboxMessage* m);
std::int32_t StatusNone(InboxMessage* m);
std::int32_t StatusTransferRequest(InboxMessage* m);
std::int32_t StatusReleased(InboxMessage* m);
std::int32_t AskingPriceNinetyPercent(InboxMessage* m);
// Scouts.
std::int32_t ClearScout(InboxMessage* m);
std::int32_t RestartScout(InboxMessage* m);
std::int32_t ScoutSearchCountry(InboxMessage* m);
std::int32_t ScoutWatchClub(InboxMessage* m);
std::int32_t ScoutWatchPlayer(InboxMessage* m);
std::int32_t ScoutTargetPlayer(InboxMessage* m);
std::int32_t ShowScoutList(InboxMessage* m);
std::int32_t ShowScoutComparison(InboxMessage* m);
std::int32_t DismissScoutWithTalk(InboxMessage* m);
// Staff and jobs.
std::int32_t DismissSubject(InboxMessage* m);
std::int32_t DismissCommercialManagerWithTalk(InboxMessage* m);
std::int32_t DismissPhysioWithTalk(InboxMessage* m);
std::int32_t ApplicationClosed(InboxMessage* m);
std::int32_t ApplicationClosedBySecondRef(InboxMessage* m);
std::int32_t LeaveJob(InboxMessage* m);
std::int32_t DaysToDecide(InboxMessage* m);
std::int32_t DaysToDecideLater(InboxMessage* m);
std::int32_t ShowExpiringContracts(InboxMessage* m);
// Facilities and stadium.
std::int32_t FacilityYes(InboxMessage* m);
std::int32_t FacilityNo(InboxMessage* m);
std::int32_t MedicalRequestYes(InboxMessage* m);
std::int32_t MedicalRequestNo(InboxMessage* m);
std::int32_t StadiumYes(InboxMessage* m);
std::int32_t StadiumNo(InboxMessage* m);
// Staff, coach reports, training and youth.
std::int32_t CoachReportRemembered(InboxMessage* m);
std::int32_t CoachReport(InboxMessage* m);
std::int32_t TrainingSetUp(InboxMessage* m);
std::int32_t YouthShortlist(InboxMessage* m);

// The user dismisses the staff member the message is about, who is told with
// notice `notice`: 0; 10 when the subject is not of `type`; 1 without a
// message or a current user.
std::int32_t NoticeAndDismiss(InboxMessage* m, std::uint8_t type, std::int32_t notice);

// The user dismisses the coach the message is about, who is told with
// notice `kNotice` (the handler-pair table's row names which).
template <std::int32_t kNotice>
std::int32_t DismissCoachWithNotice(InboxMessage* m) {
    return NoticeAndDismiss(m, ObjectType::kCoach, kNotice);
}

}  // namespace responses
}  // namespace varnok
