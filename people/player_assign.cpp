// Copying one player record over another: a youth candidate signed for the
// user's club takes over a recycled record of the player table.

#include "people/player.h"

namespace varnok {

// ref_ is copied with the rest, so afterwards both records carry the same reference until one of
// them is changed. There is no self-check here; Player::Assign makes it before calling.
void Person::AssignPerson(const Person& other) {
    flags_ = other.flags_;
    ref_ = other.ref_;
    firstNameId_ = other.firstNameId_;
    surnameId_ = other.surnameId_;
    birthDate_ = other.birthDate_;
    country_ = other.country_;
    club_ = other.club_;
}

Player& Player::Assign(const Player& other) {
    // Assigning a record to itself returns before the epochs move, since nothing has changed.
    if (&other == this) return *this;
    AssignPerson(other);
    domesticRatings_ = other.domesticRatings_;
    weeklyRatings_ = other.weeklyRatings_;
    spareCounter_ = other.spareCounter_;
    recentMatchCount_ = other.recentMatchCount_;
    recentMatchBits_ = other.recentMatchBits_;
    knownAsNameId_ = other.knownAsNameId_;
    squadNumber_ = other.squadNumber_;
    loanSquadNumber_ = other.loanSquadNumber_;
    spareRef_ = other.spareRef_;
    for (std::int32_t w = 0; w < kAttributeWordCount; ++w) attributes_[w] = other.attributes_[w];
    position_ = other.position_;
    // position_ and attributes_ were written straight into the fields, so both epochs are moved
    // here by hand, after the new values are in place. Code that compares an epoch to notice a
    // change would otherwise go on using what it worked out for the overwritten player.
    MovePlayerPositionEpoch();
    MovePlayerRatingEpoch();
    lastInjuryKind_ = other.lastInjuryKind_;
    injury_ = other.injury_;
    transferStatus_ = other.transferStatus_;
    matchCounters_ = other.matchCounters_;
    loanClub_ = other.loanClub_;
    loanMarker_ = other.loanMarker_;
    contractEnd_ = other.contractEnd_;
    contractTalkDate_ = other.contractTalkDate_;
    relativeRating_ = other.relativeRating_;
    fixedAskingPrice_ = other.fixedAskingPrice_;
    stats_ = other.stats_;
    seasonWord_ = other.seasonWord_;
    formWord_ = other.formWord_;
    valueWord_ = other.valueWord_;
    stateWord_ = other.stateWord_;
    secondFlags_ = other.secondFlags_;
    transferWord_ = other.transferWord_;
    return *this;
}

}  // namespace varnok
