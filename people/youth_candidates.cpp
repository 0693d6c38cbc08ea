// The user's youth intake: five generated youngsters kept in his manager
// object (players 50000-50004), the offer of the best three and signing the
// ones he accepts over recycled records of the world's player table, so the
// table never grows.

#include "base/object_types.h"
#include "economy/transfer_record.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_database.h"
#include "people/player_generation.h"
#include "people/player_search.h"
#include "people/user_manager.h"
#include "world/agent_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Youth players are generated as at most 19 years old.
constexpr std::int32_t kYouthAgeLimit = 19;
// A club of this many players (loaned-in players counted) is offered none.
constexpr std::int32_t kFullSquad = 32;
constexpr std::int32_t kBidLevel = 100;
// The recycle search's rating thresholds: from 35 in steps of 5; at 96 or
// more the next is -1, which drops the appearance and rating conditions.
constexpr std::int32_t kFirstThreshold = 35;
constexpr std::int32_t kThresholdStep = 5;
constexpr std::int32_t kLastRatedThreshold = 96;
constexpr std::int32_t kAnyRating = -1;
// What SignYouthCandidates answers when nobody was signed.
constexpr std::int32_t kNoneSigned = 4;

// The user's club and its country; both empty without a club.
struct Intake {
    ObjectRef club;
    ObjectRef country;
};

Intake IntakeOf(const UserManager& user) {
    const ObjectRef clubRef = user.GetClubRef();
    const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    if (!club) return {};
    return {club->m_ref, club->m_country};
}

// The first player of the table that may be reused for the user, trying the
// thresholds 35, 40, ..., 100 and then -1 once: null when nobody passes even
// at -1 (every player at the user's club or in his league).
Player* FindRecycledRecord(PlayerDatabase& players, ObjectRef userClub) {
    std::int32_t threshold = kFirstThreshold;
    while (true) {
        for (std::int32_t slot = 1; slot < players.SlotCount(); ++slot) {
            Player* player = players.GetItem(slot);
            if (player && CanBeReusedForUser(*player, threshold, userClub)) return player;
        }
        if (threshold == kAnyRating) return nullptr;
        threshold = threshold >= kLastRatedThreshold ? kAnyRating : threshold + kThresholdStep;
    }
}

}  // namespace

void UserManager::RegenerateYouthCandidate(std::int32_t i, ObjectRef club, ObjectRef country) {
    if (i < 0 || i >= kYouthCandidates) return;
    Player& candidate = youthCandidates[static_cast<std::size_t>(i)];
    candidate.Reset();
    GenerateYouthPlayer(candidate, club, country, kYouthAgeLimit);
    candidate.SetRef(ObjectRef(static_cast<std::uint16_t>(kYouthCandidateBase + i), ObjectType::kPlayer));
    GameWorld* world = CurrentWorld();
    const ObjectRef agent = world ? world->Agents().PickAgent(candidate.GetCountryRef()) : ObjectRef();
    candidate.SetAgent(agent.index & 0xFF);
}

void UserManager::RegenerateAllYouthCandidates() {
    const Intake intake = IntakeOf(*this);
    for (std::int32_t i = 0; i < kYouthCandidates; ++i)
        RegenerateYouthCandidate(i, intake.club, intake.country);
}

void UserManager::RenewYouthCandidate(std::int32_t i) {
    if (i < 0 || i >= kYouthCandidates) return;
    Player& candidate = youthCandidates[static_cast<std::size_t>(i)];
    const ObjectRef own = candidate.GetRef();
    const std::int32_t agent = candidate.GetAgent();
    const Intake intake = IntakeOf(*this);
    candidate.Reset();
    GenerateYouthPlayer(candidate, intake.club, intake.country, kYouthAgeLimit);
    candidate.SetRef(own);
    candidate.SetAgent(agent);
}

void UserManager::OfferYouthCandidates(YouthOffer& offer) const {
    const Player empty;
    for (Player& place : offer.players) place.Assign(empty);
    offer.accepted.fill(0);
    const ObjectRef clubRef = GetClubRef();
    const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return;
    const std::int32_t squad = roster->CountMembers(ObjectType::kPlayer) + roster->CountLoansIn(false);
    if (squad >= kFullSquad) return;
    // The best three by current rating, in order; an equal rating does not
    // displace an earlier candidate.
    for (const Player& candidate : youthCandidates) {
        const std::int32_t rating = candidate.CurrentRating();
        if (rating > offer.players[0].CurrentRating()) {
            offer.players[2].Assign(offer.players[1]);
            offer.players[1].Assign(offer.players[0]);
            offer.players[0].Assign(candidate);
        } else if (rating > offer.players[1].CurrentRating()) {
            offer.players[2].Assign(offer.players[1]);
            offer.players[1].Assign(candidate);
        } else if (rating > offer.players[2].CurrentRating()) {
            offer.players[2].Assign(candidate);
        }
    }
}

std::int32_t UserManager::SignYouthCandidates(YouthOffer& offer) {
    GameWorld* world = CurrentWorld();
    const Intake intake = IntakeOf(*this);
    Club* club = refs::ToClub(intake.club);
    if (!world || !club || !club->GetRoster()) return kNoneSigned;
    std::int32_t signed_ = 0;
    for (std::int32_t k = 0; k < YouthOffer::kPlayers; ++k) {
        if (offer.accepted[static_cast<std::size_t>(k)] == 0) continue;
        const Player& offered = offer.players[static_cast<std::size_t>(k)];
        // Only a real candidate is signed: an empty place of the offer (a
        // full squad) holds no player to copy and no candidate to renew.
        const ObjectRef from = offered.GetRef();
        const std::int32_t candidate = static_cast<std::int32_t>(from.index) - kYouthCandidateBase;
        if (from.type != ObjectType::kPlayer || candidate < 0 || candidate >= kYouthCandidates) continue;

        Player* record = FindRecycledRecord(world->Players(), intake.club);
        if (!record) continue;
        const ObjectRef kept = record->GetRef();
        varnok::Regenerate(*record);
        if (record->GetClubRef().IsClub()) {
            if (Club* former = refs::ToClub(record->GetClubRef()); former && former->GetRoster()) {
                former->GetRoster()->RemoveMember(kept);
            }
        }
        record->Assign(offered);
        record->SetRef(kept);
        club->GetRoster()->AddMember(kept);
        if (!record->IsOnLoan()) record->StoreTransferStatus(kStatusNormal);

        TransferRecord terms;
        terms.SetPlayer(kept);
        terms.SetBuyer(intake.club);
        terms.PrepareBid(kBidLevel, false);
        terms.MakeAskingTerms();
        MakePlayerContract(terms);

        // The candidate's place is filled anew by the plain generator; his
        // reference and agent stay.
        Player& renewed = youthCandidates[static_cast<std::size_t>(candidate)];
        const std::int32_t agent = renewed.GetAgent();
        renewed.Reset();
        Generate(renewed, intake.club, intake.country, kYouthAgeLimit, 0, 0);
        renewed.SetRef(from);
        renewed.SetAgent(agent);
        ++signed_;
    }
    return signed_ == 0 ? kNoneSigned : signed_;
}

}  // namespace varnok
