// The clubs' facility records and their upgrade contracts on a small world
// with a test user: quotes, upgrades, the shop's income, the medical
// centre's requests, the three chunks and the facility checksum.

#include <gtest/gtest.h>

#include <vector>

#include "base/byte_io.h"
#include "economy/contract_list.h"
#include "economy/offer.h"
#include "economy/offer_list.h"
#include "economy/shop_contract.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "tests/economy/club_money_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/staff_tables.h"

namespace varnok::test {
namespace {

// Ledger buckets of the categories the facilities post.
constexpr std::int32_t kShopIncomeBucket = 6;   // category 33
constexpr std::int32_t kRunningFeeBucket = 13;  // category 34
constexpr std::int32_t kInstalmentBucket = 19;  // category 35

class FacilityTest : public ClubMoneyTest {
protected:
    // An unemployed member of a staff table joins the club with the ability.
    template <typename Table>
    ObjectRef Employ(Club& club, Table& table, std::int32_t ability) {
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub()) continue;
            person->SetAbility(ability);
            club.GetRoster()->AddMember(person->GetRef());
            return person->GetRef();
        }
        ADD_FAILURE() << "no free member";
        return ObjectRef();
    }
    Player& AddPlayer(std::uint16_t index, std::int32_t rating, Club& club) {
        EXPECT_EQ(W().Players().AddAt(index), index);
        Player& p = *W().Players().GetItem(index);
        p.Person::SetRef(ObjectRef(index, ObjectType::kPlayer));
        p.SetPositionCode(10);
        p.SetStoredAttribute(Player::kAttributePotential, rating);
        p.SetBaseAbility(rating);
        p.SetAgeFactor(255);
        p.SetActive(1);
        p.SetBirthDate(Now() - 24u * 525600u);
        club.GetRoster()->AddMember(p.GetRef());
        return p;
    }
};

// Each facility's caption names its level: the medical and training
// centres through the offer-type names, the shop through its own.
TEST_F(FacilityTest, EachFacilityCaptionsItsLevel) {
    Club& club = AddClub(1);
    club.CreateFacilities();
    Offer* shop = club.GetClubShop();
    Offer* medical = club.GetMedicalCentre();
    Offer* training = club.GetTrainingCentre();
    ASSERT_TRUE(shop && medical && training);
    const struct {
        std::int32_t level;
        std::int32_t centre;
        std::int32_t shop;
    } cases[] = {{0, 306, 306}, {1, 567, 567}, {2, 695, 566}, {3, 566, 568}, {4, 306, 306}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        for (Offer* offer : {shop, medical, training}) offer->level = c.level;
        EXPECT_EQ(medical->GetCaption(), c.centre);
        EXPECT_EQ(training->GetCaption(), c.centre);
        EXPECT_EQ(shop->GetCaption(), c.shop);
    }
}

TEST_F(FacilityTest, QuotesAreStableWithinAGameAndOutsideLevelsGiveNone) {
    Club& club = AddClub(1);
    club.CreateFacilities();
    Offer* shop = club.GetClubShop();
    Offer* medical = club.GetMedicalCentre();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(medical, nullptr);
    ASSERT_NE(club.GetTrainingCentre(), nullptr);
    EXPECT_EQ(shop->level, 1);  // a club of strength below 75
    UpgradeTerms first;
    UpgradeTerms again;
    for (std::int32_t target = 1; target <= 3; ++target) {
        const std::uint32_t completion = shop->MakeRandom(target, first);
        EXPECT_EQ(completion, Now() + first.weeks * 10080u);
        NextDay();
        shop->MakeRandom(target, again);
        EXPECT_EQ(first.cost, again.cost) << target;
        EXPECT_EQ(first.weeks, again.weeks) << target;
    }
    // World seed 5 and club {1, 15}: seed 15 x 2^24 + 1 + 5 = 251,658,246;
    // its first two steps are 1,224,839,579 and 100,564,111
    // (mod 101 = 55, mod 6 = 1; mod 51 = 17, mod 5 = 1 for the centre).
    shop->MakeRandom(3, first);
    EXPECT_EQ(first.cost, 655000);
    EXPECT_EQ(first.weeks, 15);
    medical->MakeRandom(1, first);
    EXPECT_EQ(first.cost, 167000);
    EXPECT_EQ(first.weeks, 5);
    EXPECT_EQ(shop->MakeRandom(4, first), 0u);
    EXPECT_EQ(first.cost, 0);
    EXPECT_EQ(first.weeks, 0);
    EXPECT_EQ(first.completion, 0u);
}

TEST_F(FacilityTest, AFourWeekUpgradePaysFourInstalmentsAndRaisesTheLevel) {
    Club& club = AddUserClub(1);
    club.CreateFacilities();
    Offer* shop = club.GetClubShop();
    UpgradeTerms terms;
    terms.levelThen = 1;
    terms.targetLevel = 2;
    terms.cost = 200000;
    terms.weeks = 4;
    ASSERT_EQ(shop->Accept(terms), 1);
    EXPECT_TRUE(shop->UpgradeInProgress());
    ASSERT_NE(shop->FindContract(), nullptr);
    Days(7);
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kInstalmentBucket], 0);
    NextDay();  // the first step after a full week
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kInstalmentBucket], 50000);
    Days(20);  // 28 days: three paid, still building
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kInstalmentBucket], 150000);
    EXPECT_EQ(shop->level, 1);
    EXPECT_EQ(posts.Count(709), 0);
    NextDay();  // completion: the last instalment, the new level, the message
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kInstalmentBucket], 200000);
    EXPECT_EQ(shop->level, 2);
    EXPECT_FALSE(shop->UpgradeInProgress());
    EXPECT_EQ(shop->FindContract(), nullptr);
    ASSERT_EQ(posts.Count(709), 1);
    EXPECT_EQ(posts.Last(709)->subject, club.m_ref);
    Days(10);
    EXPECT_EQ(posts.Count(709), 1);
}

TEST_F(FacilityTest, ShopIncomeTakesTheCommercialManagersShare) {
    Club& club = AddUserClub(1);
    // Level 2, first of 20 (b = 5), fan base 40,000: 4,800 x 7 = 33,600;
    // a band-3 commercial manager brings 44 % of it.
    EXPECT_EQ(ShopIncome(club.m_ref, 33600), 33600 * 30 / 100);
    const ObjectRef manager = Employ(club, W().CommercialManagers(), 50);
    ASSERT_EQ(refs::ToPerson(manager)->GetAbilityBand(), 3);
    EXPECT_EQ(ShopIncome(club.m_ref, 33600), 14784);
    // Nobody manages this club: no income.
    Club& other = AddClub(2);
    EXPECT_EQ(ShopIncome(other.m_ref, 33600), 0);
}

TEST_F(FacilityTest, AStarSigningRaisesOneWeeksIncomeAndIsAnnouncedOnce) {
    Club& club = AddUserClub(1);
    club.m_country = ObjectRef(1, 18);
    Employ(club, W().CommercialManagers(), 50);
    Player& star = AddPlayer(7, 80, club);
    star.SetCountryRef(club.m_country);
    AddPlayer(8, 40, club);
    ASSERT_EQ(club.GetBestPlayer(), star.GetRef());
    user.ledger.starSigning = star.GetRef();
    // 33,600 x 120 / 100 = 40,320; 44 % of it.
    EXPECT_EQ(ShopIncome(club.m_ref, 33600), 17740);
    ASSERT_EQ(posts.Count(1093), 1);
    EXPECT_EQ(posts.Count(1090), 0);
    EXPECT_EQ(posts.Last(1093)->subject, ObjectRef(1, 13));
    EXPECT_TRUE(user.ledger.starSigning.IsNull());
    EXPECT_EQ(ShopIncome(club.m_ref, 33600), 14784);
    EXPECT_EQ(posts.Count(1093), 1);
    // A signing who is not the best player: 5 %; a foreign best player: 1090.
    user.ledger.starSigning = ObjectRef(8, 3);
    EXPECT_EQ(ShopIncome(club.m_ref, 33600), 33600 * 105 / 100 * 44 / 100);
    star.SetCountryRef(ObjectRef(2, 18));
    user.ledger.starSigning = star.GetRef();
    ShopIncome(club.m_ref, 33600);
    EXPECT_EQ(posts.Count(1090), 1);
}

TEST_F(FacilityTest, WeeklyFeesByLevelAndNoneOutsideTheLevels) {
    Club& club = AddUserClub(1);
    club.CreateFacilities();
    club.GetClubShop()->level = 0;  // a level the 3-bit field holds but no table has
    Offer* training = club.GetTrainingCentre();
    struct Case {
        std::int32_t level;
        std::int32_t fee;
    };
    for (const Case c : {Case{1, 2500}, Case{2, 500}, Case{3, 10000}, Case{5, 0}, Case{0, 0}}) {
        training->level = c.level;
        const std::int32_t before = user.ledger.buckets[FinanceLedger::kThisSeason][kRunningFeeBucket];
        training->DoWeekly(0);
        EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kRunningFeeBucket] - before, c.fee)
            << c.level;
    }
    // The club shop at level 0 neither earns nor pays.
    club.GetClubShop()->DoWeekly(0);
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kShopIncomeBucket], 0);
}

TEST_F(FacilityTest, ShopWeekOnAClubWithoutALeague) {
    Club& club = AddUserClub(1);
    club.m_supporters = 40000;
    club.CreateFacilities();
    Offer* shop = club.GetClubShop();
    shop->level = 2;
    // No league: b = 100, 7 % of 40,000 = 2,800, x 2 = 5,600; 30 % without a
    // commercial manager = 1,680; the running fee of level 2 is 2,500.
    shop->DoWeekly(0);
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kShopIncomeBucket], 1680);
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kRunningFeeBucket], 2500);
}

TEST_F(FacilityTest, MedicalLevelAndRequests) {
    Club& club = AddUserClub(1);
    club.CreateFacilities();
    EXPECT_EQ(club.MedicalLevel(), 1);  // no physio, a level-1 centre
    Employ(club, W().Physios(), 80);    // band 5
    club.GetMedicalCentre()->level = 3;
    EXPECT_EQ(club.MedicalLevel(), 10);
    Club& computer = AddClub(2);
    computer.CreateFacilities();
    EXPECT_EQ(computer.MedicalLevel(), 0);

    // A club of a country that is not a main one, and one of a main country
    // with fewer than two competitions, get no request.
    auto* centre = static_cast<FacMedOffer*>(club.GetMedicalCentre());
    for (std::uint16_t country : {1, 29}) {
        club.m_country = ObjectRef(country, 18);
        centre->MakeRequest();
        EXPECT_TRUE(centre->requestingClub.IsNull()) << country;
        EXPECT_EQ(centre->fee, 0) << country;
        EXPECT_EQ(centre->players, 0) << country;
    }

    // A year after a top-level upgrade the next request is set 90 days on.
    centre->topLevelDate = Now() - 525601u;
    EXPECT_EQ(centre->GetDueState(W().Clock()), 1);
    EXPECT_EQ(centre->eventDate, Now() + 129600u);
    EXPECT_EQ(centre->topLevelDate, 0u);
    // Once the date has passed the request event is due; on a draw that
    // succeeds message 950 or 953 goes to the user's chairman.
    centre->eventDate = Now() - 1;
    EXPECT_EQ(centre->GetDueState(W().Clock()), 2);
    for (std::int32_t day = 0; day < 20 && posts.Count(950) + posts.Count(953) == 0; ++day) {
        centre->DoWeekly(0);
    }
    ASSERT_EQ(posts.Count(950) + posts.Count(953), 1);
    EXPECT_EQ(centre->eventDate, Now() - 1 + 129600u);
}

TEST_F(FacilityTest, FacilityRecordsRoundTripAndTheChecksumCountsTheFirstOfEachType) {
    Club& a = AddClub(1);
    Club& b = AddClub(2);
    a.CreateFacilities();
    b.CreateFacilities();
    auto* centre = static_cast<FacMedOffer*>(a.GetMedicalCentre());
    centre->topLevelDate = 123456;
    centre->fee = 45000;
    centre->players = 3;
    centre->requestingClub = ObjectRef(2, 15);
    a.GetClubShop()->level = 3;
    a.GetClubShop()->flags |= Offer::kUpgradeInProgress;
    OfferList& list = W().Offers();
    const std::uint32_t sum = list.Checksum();
    // The second club's records do not enter.
    b.GetClubShop()->level = 2;
    EXPECT_EQ(list.Checksum(), sum);
    a.GetClubShop()->level = 2;
    EXPECT_EQ(list.Checksum(), sum - 1);
    a.GetClubShop()->level = 3;

    for (const OfferChunk& chunk : kOfferChunks) {
        ByteWriter out;
        std::uint32_t count = 0;
        for (const OfferList::Node* node = list.First(); node; node = node->next) {
            if (node->item->Type() != chunk.type) continue;
            EXPECT_EQ(node->item->SaveRecord(out, 1024), chunk.recordSize) << chunk.name;
            ++count;
        }
        OfferList copy;
        SaveChunkHeader header;
        header.count = count;
        std::vector<std::uint8_t> bytes = out.take();
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_EQ(ReadOfferChunk(copy, chunk, header, in), 0) << chunk.name;
        ASSERT_EQ(copy.Count(), 2) << chunk.name;
        const OfferList::Node* original = list.FindByRef(ObjectRef(1, chunk.type));
        EXPECT_EQ(copy.First()->item->Checksum(), original->item->Checksum()) << chunk.name;
    }
    // A record into a buffer too small is refused.
    ByteWriter small;
    EXPECT_EQ(a.GetClubShop()->SaveRecord(small, 10), -1);
    EXPECT_EQ(small.size(), 0u);
    EXPECT_EQ(centre->SaveRecord(small, 12), -1);
}

TEST_F(FacilityTest, TruncatedAndForeignOfferChunksAddNothing) {
    Club& a = AddClub(1);
    a.CreateFacilities();
    ByteWriter out;
    a.GetMedicalCentre()->SaveRecord(out, 1024);
    std::vector<std::uint8_t> bytes = out.take();
    struct Fixture {
        const char* name;
        std::size_t keep;
        std::size_t offset;
        std::uint8_t value;
    };
    const Fixture fixtures[] = {
        {"truncated_record", 20, 0, 33},
        {"record_of_another_type", 24, 2, 30},
    };
    for (const Fixture& f : fixtures) {
        std::vector<std::uint8_t> data = bytes;
        data[f.offset] = f.value;
        data.resize(f.keep);
        SaveChunkHeader header;
        header.count = 1;
        ByteReader in(data.data(), data.size());
        OfferList list;
        EXPECT_EQ(ReadOfferChunk(list, kOfferChunks[1], header, in), kBadOfferChunk) << f.name;
        EXPECT_EQ(list.Count(), 0) << f.name;
    }
}

}  // namespace
}  // namespace varnok::test
