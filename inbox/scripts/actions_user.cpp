// Script actions on the user himself: his sacking and resignation, his
// job applications and appointments, tests of his ability, and the
// manager-terms forms of his own contract (a renewal, a job offer and the
// opening job offer the new game makes).

#include <array>

#include "base/news_feed.h"
#include "base/object_types.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract_list.h"
#include "economy/manager_contract.h"
#include "inbox/inbox_message.h"
#include "inbox/message_ids.h"
#include "inbox/scripts/script_action_families.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_job_offer.h"
#include "inbox/scripts/script_player.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Both parts of the ref are tested: the ref may carry another object type, and index 0 of the club
// type counts as no club.
bool LoggedUserHasClub() {
    const ObjectRef club = GetLoggedUser().clubRef;
    return club.type == ObjectType::kClub && club.index != 0;
}

std::int32_t SackUser(ScriptPlayer&) {
    GetLoggedUser().Sack();
    return 0;
}

// Copies the user's club ref before anything changes, since the news at the end must name the club
// he held on entry. The logged user resigns only if he has a club, but the standing subjects are
// refreshed either way, as long as a world exists.
std::int32_t ResignUser(ScriptPlayer& p) {
    UserManager* user = script::User(p);
    const ObjectRef former = user ? user->GetClubRef() : ObjectRef();
    if (LoggedUserHasClub()) GetLoggedUser().Resign();
    if (GameWorld* world = script::World()) world->Standing().RefreshSubjects();
    // This test stands after the resignation on purpose of order: without a user manager the
    // logged user has still resigned, only the news item is dropped, and the answer is 1 instead
    // of 0.
    if (!user) return 1;
    if (InboxMessage* m = PostWorldMessage(GeneralNews(), msgid::kUserLeftClub, {user->GetRef(), former})) {
        m->secondRef = ObjectRef(p.Partner().index, ObjectType::kClub);
    }
    return 0;
}

// The same second ref serves as the first argument of the post and as its only subject. A null ref
// posts nothing, and the answer is 0 in both cases.
std::int32_t PostInterview(ScriptPlayer&) {
    const ObjectRef ref = script::CurrentSecondRef();
    if (!ref.IsNull()) PostWorldMessage(ref, msgid::kInterview, {ref});
    return 0;
}

// The interview is posted while the user still holds his job; the answer is ResignUser's alone, so
// 1 here means that no user manager was found.
std::int32_t InterviewThenResign(ScriptPlayer& p) {
    PostInterview(p);
    return ResignUser(p);
}

std::int32_t WithdrawApplication(ScriptPlayer& p) {
    UserManager* user = script::User(p);
    Club* club = script::PartnerClub(p);
    if (!user || !club) return 0;
    // The roster remembers him only when he is not the club's pending manager, and a club without
    // a roster skips this step. The test must come before the pending mark is cleared below, or it
    // would no longer see who held it.
    if (club->m_pending_manager != user->GetRef() && club->GetRoster()) {
        club->GetRoster()->RememberManager(user->GetRef());
    }
    club->m_pending_manager = ObjectRef();
    user->RemoveJobApplication(club->m_ref);
    return 0;
}

// The job is recorded on two sides, in the club's roster and in the logged user's club ref. The
// roster is checked before either is written, so a club without one changes neither. It stores no
// contract.
std::int32_t TakeTheJob(ScriptPlayer& p) {
    UserManager* user = script::User(p);
    Club* club = script::PartnerClub(p);
    if (!user || !club || !club->GetRoster()) return 0;
    club->GetRoster()->ReplaceManager(user->GetRef());
    GetLoggedUser().clubRef = club->m_ref;
    return 0;
}

// For bands 3 to 6 the answer is 7 minus the band, so band 3 gives 4 and band 6 gives 1. Bands
// outside that range all give 5, and a missing user gives 0.
std::int32_t BranchByAbilityBand(ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    if (!user) return 0;
    switch (user->GetAbilityBand()) {
        case 3:
            return 4;
        case 4:
            return 3;
        case 5:
            return 2;
        case 6:
            return 1;
        default:
            return 5;
    }
}

// Uses the lowest bit of the random number: even gives 1, odd gives 2. It never answers 0, the
// value the action table uses for an index without a handler.
std::int32_t CoinToss(ScriptPlayer&) {
    return (NextGlobalRandom() & 1u) == 0 ? 1 : 2;
}
std::int32_t BranchFour(ScriptPlayer&) {
    return 4;
}

// --- Manager terms ---------------------------------------------------------------

std::int32_t YearsLeft(const Contract& contract) {
    const std::uint32_t now = script::Now();
    // The comparison comes first because the subtraction is unsigned and an expired contract would
    // wrap to a huge number. Division drops part years: two and a half years left give 2, while
    // half a year gives 0 and is raised to 1 below, the least the form's years row takes.
    const std::uint32_t years = contract.end > now ? (contract.end - now) / kMinutesPerYear : 0;
    return years < 1 ? 1 : static_cast<std::int32_t>(years);
}

// Salary and years are passed apart from the offer because callers change them first; the three
// bonuses come straight from it. The limits in the rows are the same numbers that Demand clamps
// to, so both places must change together.
ManagerTermsForm FormFrom(ObjectRef club, const ManagerContract& offer, std::int32_t salary,
                          std::int32_t years) {
    ManagerTermsForm form;
    form.club = club;
    form.salary = FormRow{salary, 1000, 5000000, 0};
    form.years = FormRow{years, 1, 8, 1};
    form.bonus1 = FormRow{offer.GetBonus(1), 0, 2000000, 0};
    form.bonus2 = FormRow{offer.GetBonus(2), 0, 500000, 0};
    form.bonus3 = FormRow{offer.GetBonus(3), 0, 500000, 0};
    return form;
}

// The contract the user demands by the form.
ManagerContract Demand(const ManagerTermsForm& form, ObjectRef holder) {
    ManagerContract demand;
    // The values come back through the script buffer, so they are clamped again: a salary of 500
    // becomes 1000 and 12 years become 8. Clamping the years before the cast also keeps a negative
    // number from turning into a huge unsigned one. The term counts from now, not from the end of
    // a running contract.
    demand.Init(form.salary.Clamped(1000, 5000000),
                script::Now() + static_cast<std::uint32_t>(form.years.Clamped(1, 8)) * kMinutesPerYear,
                holder, form.club);
    demand.SetBonus(1, form.bonus1.Clamped(0, 2000000));
    demand.SetBonus(2, form.bonus2.Clamped(0, 500000));
    demand.SetBonus(3, form.bonus3.Clamped(0, 500000));
    return demand;
}

// Mixes only the ref and the world seed and draws nothing from the global random numbers. Without
// a world the factor is 1 and the ref alone decides.
std::uint32_t SeededByWorld(ObjectRef ref) {
    const GameWorld* world = script::World();
    return script::SeededStep(script::Packed(ref) * (world ? world->WorldSeed() : 1u));
}

std::int32_t BeginRenewalForm(ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    const Club* club = script::UserClub(p);
    if (!user || !club) return 0;
    ManagerContract offer;
    club->MakeManagerContractOffer(offer, user->GetRef());
    std::int32_t salary = offer.GetSalary();
    // The form opens below the club's own offer by 1000 up to m times 1000. With an offer of
    // 80000, m is 20; a seeded value of 47 leaves 7, so 8000 comes off and the form shows 72000.
    const std::uint32_t m = salary < 50000 ? 10u : salary < 100000 ? 20u : 50u;
    salary -= static_cast<std::int32_t>(SeededByWorld(p.Partner()) % m) * 1000 + 1000;
    p.SetBuffer(EncodeForm(FormFrom(club->m_ref, offer, salary, YearsLeft(offer))));
    return 0;
}

std::int32_t FinishRenewal(ScriptPlayer& p) {
    ManagerTermsForm form;
    const UserManager* user = script::User(p);
    GameWorld* world = script::World();
    // The club in the form must still be the user's club, so a form begun before he changed clubs
    // ends here with 0.
    if (!user || !world || !DecodeForm(p.Buffer(), form) || form.club != script::UserClubRef(p)) return 0;
    const Club* club = refs::ToClub(form.club);
    if (!club) return 0;
    const ManagerContract demand = Demand(form, user->GetRef());
    // The offer is made anew because only the form is carried over from BeginRenewalForm. The
    // demand is therefore weighed against the club's uncut offer, not the lowered salary the form
    // opened with.
    ManagerContract offer;
    club->MakeManagerContractOffer(offer, user->GetRef());
    const std::int32_t verdict = club->EvaluateManagerDemand(offer, demand);
    // Only verdict 1 touches the running contract, which is renewed in place with the demanded
    // terms. Other verdicts go back to the caller unchanged.
    if (verdict == 1) {
        if (Contract* running = world->Contracts().FindActiveByClubAndHolder(form.club, user->GetRef())) {
            running->Renew(demand, script::Now());
        }
    }
    return verdict;
}

// Works like BeginRenewalForm, but for the partner's club instead of the user's own, and shows the
// offered salary without a cut.
std::int32_t BeginJobOfferForm(ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    const Club* club = script::PartnerClub(p);
    if (!user || !club) return 0;
    ManagerContract offer;
    club->MakeManagerContractOffer(offer, user->GetRef());
    p.SetBuffer(EncodeForm(FormFrom(club->m_ref, offer, offer.GetSalary(), YearsLeft(offer))));
    return 0;
}

// A club's job offer weighed against his demand: accepted, the club takes
// him (his appointment waits on the front end's job question).
std::int32_t FinishJobOffer(ScriptPlayer& p) {
    ManagerTermsForm form;
    const UserManager* user = script::User(p);
    if (!user || !DecodeForm(p.Buffer(), form)) return 0;
    Club* club = refs::ToClub(form.club);
    if (!club) return 0;
    const ManagerContract demand = Demand(form, user->GetRef());
    ManagerContract offer;
    club->MakeManagerContractOffer(offer, user->GetRef());
    const std::int32_t verdict = club->EvaluateManagerDemand(offer, demand);
    if (verdict == 1) {
        // Sets only the pending mark: no contract is stored and the user's club ref stays as it
        // is. WithdrawApplication clears the same mark.
        club->m_pending_manager = user->GetRef();
    }
    return verdict;
}

// The three pointers are run, begin and finish. The form actions 117 and 124 leave run null and
// use the other two, and each also needs its row in the screen table that ScriptActionScreen
// searches.
constexpr std::array kEntries{
    ScriptActionEntry{5, {&SackUser, nullptr, nullptr}},
    ScriptActionEntry{18, {&CoinToss, nullptr, nullptr}},
    ScriptActionEntry{22, {&BranchByAbilityBand, nullptr, nullptr}},
    ScriptActionEntry{111, {&BranchFour, nullptr, nullptr}},
    ScriptActionEntry{115, {&ResignUser, nullptr, nullptr}},
    ScriptActionEntry{117, {nullptr, &BeginRenewalForm, &FinishRenewal}},
    ScriptActionEntry{121, {&PostInterview, nullptr, nullptr}},
    ScriptActionEntry{123, {&InterviewThenResign, nullptr, nullptr}},
    ScriptActionEntry{124, {nullptr, &BeginJobOfferForm, &FinishJobOffer}},
    ScriptActionEntry{125, {&WithdrawApplication, nullptr, nullptr}},
    ScriptActionEntry{126, {&TakeTheJob, nullptr, nullptr}},
};

}  // namespace

std::span<const ScriptActionEntry> UserActionEntries() {
    return kEntries;
}

// --- The opening job offer ---------------------------------------------------------

namespace {

ObjectRef JobClubOf(const ScriptPlayer& p) {
    return ObjectRef(p.Partner().index, ObjectType::kClub);
}

}  // namespace

// No user manager is needed yet, so the contract has a null holder and serves only to supply the
// bonus rows. The salary lies between 40000 and 49000: a seeded value of 37 leaves 7, which gives
// 42000. AcceptJobAtStart weighs the demand against 50000 to 60000, so the untouched form asks
// less than the club would pay.
std::int32_t OfferJobAtStart(ScriptPlayer& p) {
    const ObjectRef clubRef = JobClubOf(p);
    if (!refs::ToClub(clubRef)) return 0;
    const std::uint32_t h = SeededByWorld(p.Partner());
    ManagerContract oneYear;
    oneYear.Init(0, script::Now() + kMinutesPerYear, ObjectRef(), clubRef);
    const auto salary = static_cast<std::int32_t>(49u - h % 10u) * 1000;
    p.SetBuffer(EncodeForm(FormFrom(clubRef, oneYear, salary, 1)));
    return 0;
}

// Weighs the demand first and creates the user manager only once it is accepted, so a refusal
// leaves no manager behind. Then come the job and the opening messages, which all need the club.
std::int32_t AcceptJobAtStart(ScriptPlayer& p) {
    ManagerTermsForm form;
    GameWorld* world = script::World();
    Club* club = refs::ToClub(JobClubOf(p));
    if (!world || !club || !DecodeForm(p.Buffer(), form)) return 0;
    LoggedUser& logged = GetLoggedUser();
    // The partner decides the club here; whatever club the decoded form names is overwritten.
    form.club = club->m_ref;
    const ManagerContract demand = Demand(form, logged.userRef);
    const std::uint32_t h = SeededByWorld(p.Partner());
    ManagerContract offer;
    offer.Init(static_cast<std::int32_t>(50u + h % 11u) * 1000, script::Now() + kMinutesPerYear,
               logged.userRef, club->m_ref);
    const std::int32_t verdict = club->EvaluateManagerDemand(offer, demand);
    if (verdict != 1) return verdict;
    if (logged.CreateUserManager() == 0) return 0;
    UserManager* user = CurrentUserManager();
    if (!user) return 0;
    p.SetUser(user->GetRef());
    // The contract is built a second time because the first demand was made out to the logged
    // user's ref from before the manager existed. This one names the new manager as holder.
    ManagerContract hired = Demand(form, user->GetRef());
    logged.TakeClubJob(club->m_ref, &hired);
    const ObjectRef chairman = ChairmanOf(club->m_ref);
    PostWorldMessage(chairman, msgid::kClubPlans, {club->m_ref});
    // The club's press: one of the club's own fixed press voices.
    PostWorldMessage(ObjectRef(club->RandomClubSeedValue(), ObjectType::kPublic), msgid::kBigClub,
                     {club->m_ref});
    if (InboxMessage* m = PostWorldMessage(chairman, msgid::kClubBalance, {club->m_ref})) {
        // The delay is 1, 2 or 3.
        m->delay = static_cast<std::uint8_t>(1 + NextGlobalRandom() % 3u);
    }
    const std::uint16_t country = club->m_country.index;
    const bool alsoHome = country == 64 || country == 71 || country == 94;
    // Slot 0 is passed over and empty slots are skipped. Each matching competition posts three
    // news items, so four of them give twelve. Clubs from the three countries tested above also
    // get the news of competitions in country::kAlbrenn.
    for (std::int32_t i = 1; i < world->Definitions().SlotCount(); ++i) {
        const CompetitionDefinition* definition = world->Definitions().GetItem(i);
        if (!definition) continue;
        const std::uint16_t of = definition->Country().index;
        if (of != country && !(alsoHome && of == country::kAlbrenn)) continue;
        for (std::int32_t id :
             {msgid::kNewsStrongestSides, msgid::kNewsWeakestSides, msgid::kNewsRichestSides})
            PostWorldMessage(GeneralNews(), id, {definition->GetRef()});
    }
    return verdict;
}

}  // namespace varnok
