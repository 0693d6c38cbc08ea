// A club's facility records (club shop, medical centre, training centre)
// live in the world's offer list; the club finds them by its own index and
// the record type, and makes them when a human manager takes it over.

#include "economy/contract_list.h"
#include "economy/offer.h"
#include "economy/offer_list.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

Offer* FindFacility(const Club& club, std::uint8_t type) {
    GameWorld* world = CurrentWorld();
    return world ? world->Offers().Find(ObjectRef(club.m_ref.index, type)) : nullptr;
}

}  // namespace

Offer* Club::GetClubShop() const {
    return FindFacility(*this, ObjectType::kClubShop);
}

Offer* Club::GetMedicalCentre() const {
    return FindFacility(*this, ObjectType::kMedicalCentre);
}

Offer* Club::GetTrainingCentre() const {
    return FindFacility(*this, ObjectType::kTrainingCentre);
}

void Club::CreateFacilities() {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    for (std::uint8_t type :
         {ObjectType::kMedicalCentre, ObjectType::kClubShop, ObjectType::kTrainingCentre}) {
        if (FindFacility(*this, type)) continue;
        std::unique_ptr<Offer> offer = MakeOffer(type);
        offer->Setup(m_ref, type);
        world->Offers().Add(std::move(offer));
    }
}

void Club::EndFacilityContracts() {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    for (const Offer* offer : {GetClubShop(), GetMedicalCentre(), GetTrainingCentre()}) {
        if (!offer || !offer->UpgradeInProgress()) continue;
        if (const Contract* contract = world->Contracts().FindBySource(offer->ownRef)) {
            world->Contracts().Remove(contract);
        }
    }
}

std::int32_t Club::MedicalLevel() const {
    if (!IsHumanManaged()) return 0;
    std::int32_t level = 0;
    if (m_roster) {
        if (const Person* physio = refs::ToPerson(m_roster->FirstOfType(ObjectType::kPhysio)))
            level = physio->GetAbilityBand();
    }
    if (const Offer* centre = GetMedicalCentre()) {
        static constexpr std::int32_t kCentre[4] = {0, 1, 3, 5};
        level += kCentre[centre->ValidLevel()];
    }
    return level;
}

}  // namespace varnok
