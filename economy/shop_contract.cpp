/*
 * Runs a building upgrade as a contract paid by the week. Init fixes the dates and amounts, Update
 * compares the clock with them and reports what is due, and DoPeriodicAction posts one instalment
 * and moves the next date on. When the time is over, Update itself raises the facility's level and
 * posts the messages, while the closing instalment is left to the caller through
 * kEndedAfterAction.
 */
#include "economy/shop_contract.h"

#include "base/byte_io.h"
#include "economy/finance_ledger.h"
#include "inbox/message_ids.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/staff.h"
#include "world/game_clock.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// The club's coach of the role; empty without one.
ObjectRef FirstTeamCoachOf(const Club& club) {
    if (!club.GetRoster()) return ObjectRef();
    for (ObjectRef member : club.GetRoster()->Members()) {
        if (member.type != ObjectType::kCoach) continue;
        const Coach* coach = refs::ToCoach(member);
        if (coach && coach->role == Coach::kFirstTeam) return member;
    }
    return ObjectRef();
}

}  // namespace

void ShopContract::Reset() {
    Contract::Reset();
    levelThen = 0;
    targetLevel = 0;
    amount = 0;
    weeks = 0;
    completion = 0;
}

void ShopContract::Init(ObjectRef clubRef, ObjectRef holderRef, const UpgradeTerms& terms,
                        ObjectRef sourceRef, std::uint32_t now) {
    Contract::Reset();
    club = clubRef;
    holder = holderRef;
    source = sourceRef.IsNull() ? holderRef : sourceRef;
    start = now;
    end = now + static_cast<std::uint32_t>(terms.weeks) * kMinutesPerWeek;
    interval = now + kMinutesPerWeek;
    levelThen = terms.levelThen;
    targetLevel = terms.targetLevel;
    amount = terms.cost;
    weeks = terms.weeks;
    completion = terms.completion;
    // A stadium holder stores the weekly share here; for other holders the whole cost stays and
    // DoPeriodicAction divides it. At 520,000 over 26 weeks both pay 20,000 a week.
    if (holder.type == ObjectType::kStadium && weeks != 0) amount = terms.cost / weeks;
}

std::int32_t ShopContract::Update(const GameClock& clock) {
    const std::uint32_t now = clock.GetMinutes();
    if (now > end) {
        Club* owner = refs::ToClub(club);
        Offer* facility = nullptr;
        if (owner) {
            switch (holder.type) {
                case ObjectType::kClubShop:
                    facility = owner->GetClubShop();
                    break;
                case ObjectType::kMedicalCentre:
                    facility = owner->GetMedicalCentre();
                    break;
                case ObjectType::kTrainingCentre:
                    facility = owner->GetTrainingCentre();
                    break;
                default:
                    break;
            }
        }
        // A stadium holder or an unresolved club leaves facility null: the contract still ends,
        // but no level changes and no message goes out.
        if (facility) {
            facility->level = targetLevel;
            facility->flags &= ~Offer::kUpgradeInProgress;
            const ObjectRef clubRef = owner->m_ref;
            if (holder.type == ObjectType::kClubShop) {
                PostWorldMessage(clubRef, msgid::kClubShopImproved, {targetLevel, clubRef});
            } else if (holder.type == ObjectType::kMedicalCentre) {
                PostWorldMessage(clubRef, msgid::kMedicalCentreImproved, {targetLevel});
                const ObjectRef physio =
                    owner->GetRoster() ? owner->GetRoster()->FirstOfType(ObjectType::kPhysio) : ObjectRef();
                if (!physio.IsNull()) PostWorldMessage(physio, msgid::kMedicalEquipment);
            } else {
                const ObjectRef coach = FirstTeamCoachOf(*owner);
                if (!coach.IsNull()) PostWorldMessage(coach, msgid::kTrainingFacilities);
            }
        }
        return kEndedAfterAction;
    }
    // The last instalment date equals end, so it can only pass together with end, and the branch
    // above takes it. With regular steps, three weeks give kActionDue twice and kEndedAfterAction
    // once: three instalments.
    return interval < now ? kActionDue : kRunning;
}

std::int32_t ShopContract::DoPeriodicAction(std::int32_t) {
    if (holder.type == ObjectType::kStadium) {
        PostClubTransaction(holder, club, amount, kStadiumCategory);
    } else if (weeks != 0) {
        PostClubTransaction(holder, club, amount / weeks, kInstalmentCategory);
    }
    // Counting from the old date, not from now, keeps a late step from shifting the schedule.
    interval += kMinutesPerWeek;
    return 1;
}

std::uint32_t ShopContract::Checksum() const {
    // completion is saved but not summed here.
    return BaseChecksum() + static_cast<std::uint32_t>(levelThen) + static_cast<std::uint32_t>(targetLevel) +
           static_cast<std::uint32_t>(amount) + static_cast<std::uint32_t>(weeks);
}

void ShopContract::SaveRecord(ByteWriter& out) const {
    Contract::SaveRecord(out);
    out.i32(levelThen);
    out.i32(targetLevel);
    out.i32(amount);
    out.i32(weeks);
    out.u32(completion);
}

bool ShopContract::LoadRecord(ByteReader& in) {
    if (!Contract::LoadRecord(in)) return false;
    // A braced list is evaluated left to right, so the reads follow SaveRecord's order. The own
    // fields are assigned only after the reader reports no error, though the base fields are
    // loaded by then.
    const std::int32_t values[4] = {in.i32(), in.i32(), in.i32(), in.i32()};
    const std::uint32_t done = in.u32();
    if (!in.ok()) return false;
    levelThen = values[0];
    targetLevel = values[1];
    amount = values[2];
    weeks = values[3];
    completion = done;
    return true;
}

std::unique_ptr<Contract> MakeShopContractKind() {
    return std::make_unique<ShopContract>();
}

}  // namespace varnok
