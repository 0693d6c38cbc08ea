#pragma once
// The response handlers the handler-pair table names (message_responses.cpp
// for deals, players, scouts, jobs and facilities; the staff, coach-report,
// training and youth answers in economy/staff_message_responses.cpp).

#include <cstdint>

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
std::int32_t First2297(InboxMessage* m);
std::int32_t First521(InboxMessage* m);
std::int32_t Second532(InboxMessage* m);
std::int32_t Second314(InboxMessage* m);
std::int32_t Second775(InboxMessage* m);
std::int32_t Second486(InboxMessage* m);
std::int32_t First555(InboxMessage* m);
std::int32_t Second555(InboxMessage* m);
std::int32_t First537(InboxMessage* m);
std::int32_t LoanEnded(InboxMessage* m);
std::int32_t Second552(InboxMessage* m);
// Players.
std::int32_t First347(InboxMessage* m);
std::int32_t First289(InboxMessage* m);
std::int32_t StatusNone(InboxMessage* m);
std::int32_t First324(InboxMessage* m);
std::int32_t Second4(InboxMessage* m);
std::int32_t First295(InboxMessage* m);
// Scouts.
std::int32_t ClearScout(InboxMessage* m);
std::int32_t First1129(InboxMessage* m);
std::int32_t First377(InboxMessage* m);
std::int32_t First380(InboxMessage* m);
std::int32_t First372(InboxMessage* m);
std::int32_t First1149(InboxMessage* m);
std::int32_t First1141(InboxMessage* m);
std::int32_t First1144(InboxMessage* m);
std::int32_t Second392(InboxMessage* m);
// Staff and jobs.
std::int32_t First2321(InboxMessage* m);
std::int32_t Second458(InboxMessage* m);
std::int32_t Second404(InboxMessage* m);
std::int32_t ApplicationClosed(InboxMessage* m);
std::int32_t ApplicationClosedBySecondRef(InboxMessage* m);
std::int32_t LeaveJob(InboxMessage* m);
std::int32_t First2230(InboxMessage* m);
std::int32_t Second2230(InboxMessage* m);
std::int32_t First1135(InboxMessage* m);
// Facilities and stadium.
std::int32_t FacilityYes(InboxMessage* m);
std::int32_t FacilityNo(InboxMessage* m);
std::int32_t MedicalRequestYes(InboxMessage* m);
std::int32_t MedicalRequestNo(InboxMessage* m);
std::int32_t StadiumYes(InboxMessage* m);
std::int32_t StadiumNo(InboxMessage* m);
// Staff, coach reports, training and youth.
std::int32_t DismissCoach592(InboxMessage* m);
std::int32_t DismissCoach588(InboxMessage* m);
std::int32_t DismissCoach590(InboxMessage* m);
std::int32_t DismissCoach586(InboxMessage* m);
std::int32_t CoachReportRemembered(InboxMessage* m);
std::int32_t CoachReport(InboxMessage* m);
std::int32_t TrainingSetUp(InboxMessage* m);
std::int32_t YouthShortlist(InboxMessage* m);

// The user dismisses the staff member the message is about, who is told with
// notice `notice`: 0; 10 when the subject is not of `type`; 1 without a
// message or a current user.
std::int32_t NoticeAndDismiss(InboxMessage* m, std::uint8_t type, std::int32_t notice);

}  // namespace responses
}  // namespace varnok
