// The answers to the coach-report, training and youth messages: filing a
// coach's report on a player, setting up the training week and the youth
// shortlist (a coach's dismissal is DismissCoachWithNotice, beside the
// other handlers' declarations).

#include "base/object_types.h"
#include "inbox/message_response_handlers.h"
#include "inbox/message_responses.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::responses {

namespace {

constexpr std::int32_t kNotACoach = 10;
constexpr std::int32_t kNotAPlayer = 3;

std::int32_t FileReport(InboxMessage* m, bool remember) {
    if (remember) SetMessagePlayerRef(ObjectRef());
    if (!m || m->subject.type != ObjectType::kCoach) return kNotACoach;
    const Coach* coach = refs::ToCoach(m->subject);
    if (!coach) return kNotACoach;
    if (m->secondRef.type != ObjectType::kPlayer || m->secondRef.index == 0) return kNotAPlayer;
    coach->AssessPlayer(m->secondRef);
    if (remember) SetMessagePlayerRef(m->secondRef);
    return 0;
}

}  // namespace

std::int32_t CoachReportRemembered(InboxMessage* m) {
    return FileReport(m, true);
}
std::int32_t CoachReport(InboxMessage* m) {
    return FileReport(m, false);
}

std::int32_t TrainingSetUp(InboxMessage* m) {
    UserManager* user = CurrentUserManager();
    if (!m || !user) return 1;
    // The coach takes the training over: his planning switch on (the
    // schedule's own flag, which the coach's context entry shows) and the
    // week filled.
    user->schedule.HandOverToCoach();
    return 0;
}

// The best three of the user's youth candidates, while his squad has room
// (the offer is empty otherwise).
std::int32_t YouthShortlist(InboxMessage* m) {
    UserManager* user = CurrentUserManager();
    if (!m || !user) return 1;
    user->OfferYouthCandidates(user->youthOffer);
    return 0;
}

}  // namespace varnok::responses
