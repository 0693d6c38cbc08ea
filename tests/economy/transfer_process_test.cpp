// Negotiations and loans run day by day through the world's daily pass on a
// small world built in code: clubs with rosters and cash, players with
// ratings, and the inbox's post recorder to see what each step tells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/player_contract.h"
#include "economy/record_chunks.h"
#include "economy/transfer_list.h"
#include "economy/transfer_world.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/club_loan_desk.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/world/small_world.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/save_image.h"

namespace varnok {
namespace {

constexpr ObjectRef kNews0{0, 61};
constexpr ObjectRef kNews1{1, 61};

class MarketWorldTest : public varnok::test::WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        world_ = std::make_unique<GameWorld>();
        StartSmallGame(*world_, PackedDate::Make(2006, 8, 1));
        savedSwitches_ = GetTransferSwitches();
    }
    void TearDown() override {
        GetTransferSwitches() = savedSwitches_;
        world_.reset();
        WorldFolderTest::TearDown();
    }

    GameWorld& W() { return *world_; }

    // A set-up club with a roster, cash and `squad` filler players rated 50.
    Club& AddClub(std::uint16_t index, std::int32_t money, std::int32_t squad = 0) {
        EXPECT_EQ(W().Clubs().AddAt(index), index);
        Club& club = *W().Clubs().GetItem(index);
        EXPECT_EQ(club.CreateRoster(), 0);
        club.m_ref = ObjectRef(index, ObjectType::kClub);
        club.GetTeamSheet()->club = club.m_ref;
        club.m_first_kit_word = Club::SetUp::Set(club.m_first_kit_word, 1);
        club.SetLevel(1);
        club.m_money = money;
        for (std::int32_t i = 0; i < squad; ++i)
            AddPlayer(static_cast<std::uint16_t>(index * 100 + i), 50, &club);
        return club;
    }

    // A 24-year-old midfielder of the rating at the club, contract to 2009.
    Player& AddPlayer(std::uint16_t index, std::int32_t rating, Club* club) {
        EXPECT_EQ(W().Players().AddAt(index), index);
        Player& p = *W().Players().GetItem(index);
        p.Person::SetRef(ObjectRef(index, ObjectType::kPlayer));
        p.SetPositionCode(10);
        p.SetStoredAttribute(Player::kAttributePotential, rating);
        p.SetBaseAbility(rating);
        p.SetAgeFactor(255);
        p.SetActive(1);
        p.SetBirthDate(W().Clock().GetMinutes() - 24u * 525600u);
        p.SetContractEnd(PackedDate::Make(2009, 6, 30).ToMinutes());
        if (club) club->GetRoster()->AddMember(p.GetRef());
        return p;
    }

    // One day on, then the daily pass.
    void NextDay() {
        W().Clock().Advance(kMinutesPerDay);
        W().DailyPass(0);
    }
    void Days(std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) NextDay();
    }
    void SetDate(std::int32_t year, std::int32_t month, std::int32_t day) {
        W().Clock().StartNewGame(PackedDate::Make(static_cast<std::uint32_t>(year),
                                                  static_cast<std::uint32_t>(month),
                                                  static_cast<std::uint32_t>(day)));
    }

    bool OnRoster(const Club& club, ObjectRef player) const {
        const auto& m = club.GetRoster()->Members();
        return std::find(m.begin(), m.end(), player) != m.end();
    }

    // Posts with the id whose first argument is the reference.
    static std::int32_t PostsAbout(const MessagePostRecorder& posts, std::int32_t id, ObjectRef arg) {
        std::int32_t n = 0;
        for (const RecordedPost& post : posts.Posts()) {
            if (post.id == id && !post.args.empty() && post.args[0].AsRef() == arg) ++n;
        }
        return n;
    }

    std::unique_ptr<GameWorld> world_;
    TransferSwitches savedSwitches_;
};

// Two computer clubs: bid, terms, medical and completion in three days; the
// seller is paid what the history records, the player changes rosters and
// the news tells of it.
TEST_F(MarketWorldTest, ComputerBidRunsThroughItsStatesToACompletedTransfer) {
    Club& seller = AddClub(1, 1000000, 20);
    Club& buyer = AddClub(2, 90000000, 20);
    Player& star = AddPlayer(7, 70, &seller);
    // His interest counter makes him talk to any bidder, so no draw decides.
    star.SetMonthCountdown(1);
    MessagePostRecorder posts;

    TransferList& list = W().Transfers();
    TransferRecord* bid = list.StartBid(star.GetRef(), buyer.m_ref, false);
    ASSERT_NE(bid, nullptr);
    const ObjectRef own = bid->GetOwnRef();
    EXPECT_EQ(bid->GetState(), 1u);
    EXPECT_GT(bid->GetFee(), 0u);

    NextDay();  // examined and submitted: straight on to personal terms
    ASSERT_EQ(list.FindById(own), bid);
    EXPECT_EQ(bid->GetState(), 8u);
    NextDay();  // he agrees terms: medical tomorrow
    EXPECT_EQ(bid->GetState(), 12u);
    EXPECT_GT(bid->GetWage(), 0u);
    const std::uint32_t fee = bid->GetFee();
    NextDay();  // fit: agreed, completed and closed on the spot
    EXPECT_EQ(list.FindById(own), nullptr);

    ASSERT_EQ(list.CountHistory(), 1);
    const TransferHistoryEntry& move = list.HistoryEntry(0);
    EXPECT_EQ(move.player, star.GetRef());
    EXPECT_EQ(move.buyer, buyer.m_ref);
    EXPECT_EQ(move.seller, seller.m_ref);
    EXPECT_EQ(move.fee, fee);
    EXPECT_EQ(move.time, W().Clock().GetMinutes());
    // The whole fee is paid up front, from the buyer's cash to the seller's.
    EXPECT_EQ(seller.m_money, 1000000 + static_cast<std::int32_t>(fee));
    EXPECT_EQ(buyer.m_money, 90000000 - static_cast<std::int32_t>(fee));
    EXPECT_TRUE(OnRoster(buyer, star.GetRef()));
    EXPECT_FALSE(OnRoster(seller, star.GetRef()));
    EXPECT_EQ(star.GetClubRef(), buyer.m_ref);
    EXPECT_EQ(star.GetTransferStatus(), 1);
    EXPECT_EQ(PostsAbout(posts, 72, own), 1);
}

// A user club's bid is told to the selling club's side and waits in state 2;
// nobody answers, so 14 days past its deadline (28 after the message) it is
// closed and freed the next day.
TEST_F(MarketWorldTest, UserBuyersNegotiationWaitsAndExpires) {
    Club& seller = AddClub(1, 1000000, 20);
    Club& user = AddClub(2, 5000000, 20);
    user.m_second_kit_word = Club::HumanManaged::Set(user.m_second_kit_word, 1);
    Player& target = AddPlayer(7, 65, &seller);
    MessagePostRecorder posts;

    TransferRecord* bid = W().Transfers().StartBid(target.GetRef(), user.m_ref, false);
    ASSERT_NE(bid, nullptr);
    const ObjectRef own = bid->GetOwnRef();
    NextDay();
    ASSERT_EQ(bid->GetState(), 2u);
    EXPECT_EQ(PostsAbout(posts, 489, own), 1);
    const RecordedPost* asked = posts.Last(489);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->subject, seller.m_ref);
    const std::uint32_t told = W().Clock().GetMinutes();
    EXPECT_EQ(bid->GetDeadline(), told + 20160u);

    Days(27);
    EXPECT_EQ(W().Transfers().FindById(own), bid);
    EXPECT_EQ(bid->GetState(), 2u);
    NextDay();  // day 28: closed
    EXPECT_EQ(bid->GetState(), 3u);
    NextDay();  // and freed
    EXPECT_EQ(W().Transfers().FindById(own), nullptr);
    EXPECT_TRUE(OnRoster(seller, target.GetRef()));
    EXPECT_EQ(W().Transfers().CountHistory(), 0);
}

// Four computer clubs bid for one player; a fifth computer bid is closed
// the day it is examined, a user club's fifth bid is not.
TEST_F(MarketWorldTest, AFifthComputerBidForOnePlayerIsClosed) {
    Club& seller = AddClub(1, 1000000, 20);
    Player& target = AddPlayer(7, 60, &seller);
    TransferList& list = W().Transfers();
    for (std::uint16_t c = 2; c <= 5; ++c) {
        AddClub(c, 90000000, 20);
        ASSERT_NE(list.StartBid(target.GetRef(), ObjectRef(c, ObjectType::kClub), false), nullptr);
    }
    NextDay();
    for (TransferRecord* r = list.FirstUsed(); r; r = list.NextUsed(r)) EXPECT_EQ(r->GetState(), 8u);

    Club& fifth = AddClub(6, 90000000, 20);
    TransferRecord* late = list.StartBid(target.GetRef(), fifth.m_ref, false);
    ASSERT_NE(late, nullptr);
    const ObjectRef lateRef = late->GetOwnRef();
    Club& user = AddClub(8, 90000000, 20);
    user.m_second_kit_word = Club::HumanManaged::Set(user.m_second_kit_word, 1);
    TransferRecord* userBid = list.StartBid(target.GetRef(), user.m_ref, false);
    ASSERT_NE(userBid, nullptr);
    const ObjectRef userRef = userBid->GetOwnRef();
    // Only the new records are due today.
    for (TransferRecord* r = list.FirstUsed(); r; r = list.NextUsed(r)) {
        if (r->GetOwnRef() != lateRef && r->GetOwnRef() != userRef)
            r->SetDeadlineAt(W().Clock().GetMinutes() + 10 * kMinutesPerDay);
    }
    NextDay();
    EXPECT_EQ(list.FindById(lateRef), nullptr);
    ASSERT_NE(list.FindById(userRef), nullptr);
    EXPECT_EQ(list.FindById(userRef)->GetState(), 2u);
}

// A free move agreed in March waits for July and completes by the 11th.
TEST_F(MarketWorldTest, FreeTransferWaitsForJuly) {
    SetDate(2007, 3, 1);
    Club& seller = AddClub(1, 1000000, 20);
    Club& buyer = AddClub(2, 90000000, 20);
    Player& leaving = AddPlayer(7, 62, &seller);
    leaving.SetMonthCountdown(1);
    MessagePostRecorder posts;

    TransferRecord record;
    record.InitBid(leaving.GetRef(), buyer.m_ref);
    record.SetRecordFlags(TransferRecord::kFlagFreeMove);
    record.PrepareBid(100, false);
    ASSERT_EQ(record.GetFee(), 0u);
    TransferList& list = W().Transfers();
    ASSERT_EQ(list.Add(record), 1);
    const ObjectRef own = list.FirstUsed()->GetOwnRef();

    Days(2);  // terms and medical
    TransferRecord* agreed = list.FindById(own);
    ASSERT_NE(agreed, nullptr);
    EXPECT_EQ(agreed->GetState(), 15u);
    EXPECT_EQ(PostsAbout(posts, 2300, own), 1);
    EXPECT_EQ(posts.Last(2300)->subject, kNews1);

    // Through March to June nothing moves (1 March + 121 days = 30 June).
    Days(119);
    PackedDate today;
    W().Clock().GetDate(today);
    ASSERT_EQ(today.Month(), 6);
    ASSERT_EQ(today.Day(), 30);
    EXPECT_EQ(agreed->GetState(), 15u);
    EXPECT_TRUE(OnRoster(seller, leaving.GetRef()));

    Days(11);  // to 11 July
    EXPECT_EQ(list.FindById(own), nullptr);
    EXPECT_TRUE(OnRoster(buyer, leaving.GetRef()));
    ASSERT_EQ(list.CountHistory(), 1);
    EXPECT_EQ(list.HistoryEntry(0).fee, 0u);
    W().Clock().GetDate(today);
    EXPECT_EQ(PostsAbout(posts, 262, own), 1);
    EXPECT_EQ(seller.m_money, 1000000);
}

// A computer club borrows a loan-listed player for a 31-day loan: owner,
// borrower's means, player, medical, the move and the running loan, then
// his return to his own club.
TEST_F(MarketWorldTest, LoanRunsFromRequestToReturn) {
    Club& owner = AddClub(1, 1000000, 20);
    Club& borrower = AddClub(2, 3000000, 20);
    // A stronger borrower: the player always agrees (table row 0).
    AddPlayer(290, 80, &borrower);
    Player& lent = AddPlayer(7, 60, &owner);
    lent.StoreTransferStatus(256);
    MessagePostRecorder posts;

    Loan* loan = W().Loans().RequestLoan(lent.GetRef(), borrower.m_ref);
    ASSERT_NE(loan, nullptr);
    EXPECT_EQ(loan->GetOwner(), owner.m_ref);
    // A 31-day loan at the full wage share: the owner's chance is
    // ((50 + 50) / 4 + 75) x 100 / 100 = 100.
    loan->SetKind(0);
    loan->SetWageShare(50);
    const ObjectRef own = loan->GetOwnRef();

    NextDay();
    EXPECT_EQ(loan->GetState(), 5u);  // the owner agreed
    NextDay();
    EXPECT_EQ(loan->GetState(), 6u);  // the borrower has money and room
    NextDay();
    EXPECT_EQ(loan->GetState(), 8u);  // the player agreed
    NextDay();                        // fit: he moves
    ASSERT_EQ(loan->GetState(), 13u);
    const std::uint32_t moved = W().Clock().GetMinutes();
    EXPECT_EQ(loan->GetDeadline(), moved + 44640u);
    EXPECT_EQ(PostsAbout(posts, 240, lent.GetRef()), 1);
    EXPECT_EQ(posts.Last(240)->subject, kNews0);
    EXPECT_TRUE(OnRoster(borrower, lent.GetRef()));
    EXPECT_FALSE(OnRoster(owner, lent.GetRef()));
    EXPECT_EQ(lent.GetClubRef(), borrower.m_ref);
    EXPECT_EQ(lent.StoredClubRef(), owner.m_ref);
    EXPECT_EQ(lent.GetTransferStatus(), 16384);
    EXPECT_EQ(borrower.m_loan_list[0], lent.GetRef());

    Days(30);
    EXPECT_EQ(W().Loans().FindById(own), loan);
    NextDay();  // 31 days on: he is back
    EXPECT_EQ(W().Loans().FindById(own), nullptr);
    EXPECT_TRUE(OnRoster(owner, lent.GetRef()));
    EXPECT_FALSE(OnRoster(borrower, lent.GetRef()));
    EXPECT_EQ(lent.GetClubRef(), owner.m_ref);
    EXPECT_EQ(lent.GetTransferStatus(), 1);
    EXPECT_TRUE(borrower.m_loan_list[0].IsNull());
    // The freed loan stays in the run's log of started loans, dated the day
    // of the move; a reset of the table empties the log.
    const LoanTable& loans = W().Loans();
    ASSERT_EQ(loans.CountStarted(), 1);
    EXPECT_EQ(loans.Started(0).player, lent.GetRef());
    EXPECT_EQ(loans.Started(0).owner, owner.m_ref);
    EXPECT_EQ(loans.Started(0).borrower, borrower.m_ref);
    EXPECT_EQ(loans.Started(0).start, moved);
    W().Loans().Reset();
    EXPECT_EQ(loans.CountStarted(), 0);
}

// Outside the transfer windows a computer request ends at once, a user's
// request is told once (775) and a running loan runs on.
TEST_F(MarketWorldTest, ClosedWindowEndsRequestsAndKeepsRunningLoans) {
    SetDate(2006, 10, 15);
    Club& owner = AddClub(1, 1000000, 20);
    Club& borrower = AddClub(2, 3000000, 20);
    Club& user = AddClub(3, 3000000, 20);
    user.m_second_kit_word = Club::HumanManaged::Set(user.m_second_kit_word, 1);
    for (Club* c : {&owner, &borrower, &user}) c->m_league = ObjectRef(1, ObjectType::kLeagueDefinition);
    ASSERT_EQ(owner.TransferWindowState(false), 1);
    Player& a = AddPlayer(7, 60, &owner);
    Player& b = AddPlayer(8, 60, &owner);
    Player& c = AddPlayer(9, 60, &owner);
    MessagePostRecorder posts;

    LoanTable& loans = W().Loans();
    Loan* computer = loans.RequestLoan(a.GetRef(), borrower.m_ref);
    Loan* users = loans.RequestLoan(b.GetRef(), user.m_ref);
    Loan running(c.GetRef(), borrower.m_ref);
    running.SetState(Loan::kRunning);
    running.SetDeadlineAt(W().Clock().GetMinutes() + 30 * kMinutesPerDay);
    ASSERT_EQ(loans.Add(running, true), 1);
    ASSERT_NE(computer, nullptr);
    ASSERT_NE(users, nullptr);
    const ObjectRef usersRef = users->GetOwnRef();

    NextDay();
    EXPECT_FALSE(computer->InUse());
    EXPECT_FALSE(users->InUse());
    ASSERT_EQ(posts.Count(775), 1);
    EXPECT_EQ(posts.Last(775)->subject, ObjectRef(3, 13));
    EXPECT_EQ(posts.Last(775)->args[0].AsRef(), usersRef);
    EXPECT_EQ(loans.CountActive(), 1);
    EXPECT_EQ(loans.FirstActive()->GetState(), Loan::kRunning);
}

// "LOANS" in a whole world's save: after the completed moves, every active
// loan back after a load, the serials going on.
TEST_F(MarketWorldTest, LoansRoundTripWithTheWorld) {
    Club& owner = AddClub(1, 1000000, 20);
    Club& borrower = AddClub(2, 3000000, 20);
    Player& a = AddPlayer(7, 60, &owner);
    Player& b = AddPlayer(8, 61, &owner);
    LoanTable& loans = W().Loans();
    Loan* first = loans.RequestLoan(a.GetRef(), borrower.m_ref);
    Loan* second = loans.RequestLoan(b.GetRef(), borrower.m_ref);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->SetState(Loan::kRunning);
    second->SetDeadlineAt(123456789u);
    second->SetWageShare(40);
    second->SetTurns(3);
    second->SetFlags(second->GetFlags() | Loan::kFlagUser | Loan::kFlagNoticeSent);
    ByteWriter before;
    loans.WriteRecords(before);

    std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize, 0);
    const std::string slot = (dir_.path() / "Varnok_1.SAV").string();
    ASSERT_EQ(W().Image().Save(slot.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize), 0);
    std::vector<std::string> names;
    for (const SaveChunkMark& mark : W().Image().Chunks()) names.push_back(mark.name);
    auto at = std::find(names.begin(), names.end(), "LOANS");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at - 1), "COMP_TRANS");

    loans.Reset();
    ASSERT_EQ(W().Image().Load(slot.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize), 0);
    ByteWriter after;
    loans.WriteRecords(after);
    EXPECT_EQ(after.data(), before.data());
    EXPECT_EQ(loans.CountActive(), 2);
    EXPECT_EQ(loans.NextSerial(), 3);
}

// A saved loan's 40 bytes, field by field.
TEST(LoanRecord, SaveRecordLayout) {
    Loan loan;
    ByteWriter empty;
    loan.SaveToSaveRecord(empty);
    ASSERT_EQ(empty.data().size(), Loan::kSaveSize);

    std::vector<std::uint8_t> bytes(40, 0);
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put16(0, 12);
    bytes[2] = 54;
    put16(4, 7);
    bytes[6] = 3;
    put16(8, 2);
    bytes[10] = 15;
    put32(12, 1);
    put32(16, 2);
    put32(20, 13);
    put32(24, 5000000);
    put16(28, 1);
    bytes[30] = 15;
    // Flags bits 0-2 = 5, wage share 30 in bits 3-8, turns 2 in bits 9-11.
    put32(32, 5u | (30u << 3) | (2u << 9));
    put32(36, 1111);
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loan.LoadFromSaveRecord(in));
    EXPECT_EQ(loan.GetOwnRef(), ObjectRef(12, 54));
    EXPECT_EQ(loan.GetPlayer(), ObjectRef(7, 3));
    EXPECT_EQ(loan.GetBorrower(), ObjectRef(2, 15));
    EXPECT_EQ(loan.GetOwner(), ObjectRef(1, 15));
    EXPECT_EQ(loan.GetKind(), 1);
    EXPECT_EQ(loan.GetLimit(), 2);
    EXPECT_EQ(loan.GetState(), 13u);
    EXPECT_EQ(loan.GetDeadline(), 5000000u);
    EXPECT_EQ(loan.GetFlags() & 7u, 5u);
    EXPECT_EQ(loan.GetWageShare(), 30);
    EXPECT_EQ(loan.GetTurns(), 2);
    ByteWriter out;
    loan.SaveToSaveRecord(out);
    EXPECT_EQ(out.data(), bytes);
}

// Bad "LOANS" data changes nothing: more than 600 records refuse with 20,
// a cut or malformed record with 4; exactly 600 load.
TEST(LoanTableChunk, MalformedRecordsChangeNothing) {
    LoanTable table;
    std::vector<std::uint8_t> record(40, 0);
    record[0] = 1;
    record[2] = 54;
    record[4] = 7;
    record[6] = 3;
    record[20] = 1;     // state 1
    record[36] = 0x57;  // 1111
    record[37] = 0x04;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 601; ++i) bytes.insert(bytes.end(), record.begin(), record.end());
    {
        ByteReader in(bytes.data(), 40);
        ASSERT_EQ(table.ReadRecords(in, 1), 0);
        ASSERT_EQ(table.CountActive(), 1);
    }
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        std::uint32_t count;
        std::size_t size;
        std::int32_t code;
    };
    for (const Case& c : {Case{"more_than_600_records", 0, 0, 601, bytes.size(), LoanTable::kTooManyRecords},
                          Case{"truncated_record", 0, 0, 2, 60, LoanTable::kBadRecord},
                          Case{"bad_tag", 36, 0, 1, 40, LoanTable::kBadRecord},
                          Case{"own_reference_not_a_loan", 2, 37, 1, 40, LoanTable::kBadRecord},
                          Case{"player_not_a_player", 6, 15, 1, 40, LoanTable::kBadRecord},
                          Case{"state_beyond_the_table", 20, 14, 1, 40, LoanTable::kBadRecord}}) {
        std::vector<std::uint8_t> copy = bytes;
        if (c.value != 0 || c.offset != 0) copy[c.offset] = c.value;
        ByteReader in(copy.data(), c.size);
        EXPECT_EQ(table.ReadRecords(in, c.count), c.code) << c.name;
        EXPECT_EQ(table.CountActive(), 1) << c.name;
        EXPECT_EQ(table.SerialCounter(), 2) << c.name;
    }
    ByteReader full(bytes.data(), 600 * 40);
    EXPECT_EQ(table.ReadRecords(full, 600), 0);
    EXPECT_EQ(table.CountActive(), 600);
}

// Init takes three global draws: the kind, the wage share, and one draw
// whose low bit gives both the answer turns and flag bit 2.
TEST(LoanInit, ThreeDrawsAndOneFeedsTurnsAndTheRandomBit) {
    const std::uint32_t saved = GlobalRandomState();
    // From state 1 the generator gives 16807, 282475249, 1622650073:
    // kind 16807 % 3 = 1, share (282475249 % 6) x 10 = 10, and 1622650073 is
    // odd, so 3 turns and bit 2 set.
    SetGlobalRandomState(1);
    Loan loan(ObjectRef(7, 3), ObjectRef(2, 15));
    EXPECT_EQ(loan.GetKind(), 1);
    EXPECT_EQ(loan.GetWageShare(), 10);
    EXPECT_EQ(loan.GetTurns(), 3);
    EXPECT_NE(loan.GetFlags() & Loan::kFlagRandom, 0u);
    EXPECT_EQ(loan.GetLimit(), 3);
    // The fourth value is the next one: exactly three were taken.
    EXPECT_EQ(NextGlobalRandom(), 984943658u);
    SetGlobalRandomState(saved);
}

// Lookups and deal actions by reference: a missing loan, club or player
// does nothing.
TEST_F(MarketWorldTest, MissingReferencesDoNothing) {
    Club& owner = AddClub(1, 1000000, 20);
    Player& a = AddPlayer(7, 60, &owner);
    LoanTable& loans = W().Loans();
    TransferList& list = W().Transfers();
    struct Case {
        const char* name;
        ObjectRef player;
        ObjectRef club;
    };
    for (const Case& c : {Case{"no_such_player", ObjectRef(99, 3), ObjectRef(1, 15)},
                          Case{"no_such_club", a.GetRef(), ObjectRef(40, 15)},
                          Case{"not_a_club", a.GetRef(), ObjectRef(1, 3)},
                          Case{"empty_player", ObjectRef(), ObjectRef(1, 15)}}) {
        EXPECT_EQ(loans.RequestLoan(c.player, c.club), nullptr) << c.name;
        EXPECT_EQ(list.StartBid(c.player, c.club, false), nullptr) << c.name;
    }
    EXPECT_EQ(list.StartBid(a.GetRef(), owner.m_ref, false), nullptr);  // his own club
    EXPECT_EQ(loans.CountUsed(), 0);
    EXPECT_EQ(list.CountUsed(), 0);
    EXPECT_EQ(loans.FindById(ObjectRef(5, 54)), nullptr);
    EXPECT_EQ(loans.FindById(ObjectRef(5, 37)), nullptr);
    EXPECT_EQ(list.FindById(ObjectRef(5, 37)), nullptr);
    loans.EndRunningLoanOfPlayer(ObjectRef(99, 3), true);
    loans.KeepFinished(nullptr);
    loans.EndOtherLoansOfPlayer(nullptr);

    // A negotiation whose player has gone is closed, a loan whose player has
    // gone ends.
    Club& buyer = AddClub(2, 90000000, 20);
    ASSERT_NE(list.StartBid(a.GetRef(), buyer.m_ref, false), nullptr);
    ASSERT_NE(loans.RequestLoan(a.GetRef(), buyer.m_ref), nullptr);
    owner.GetRoster()->RemoveMember(a.GetRef());
    ASSERT_EQ(W().Players().DeleteGeneratedPlayer(ObjectRef(7, 3)), 1);
    Days(2);
    EXPECT_EQ(list.CountUsed(), 0);
    EXPECT_EQ(loans.CountUsed(), 0);
}

// The loan table's check ahead of a request: the owner talks only about a
// loan-listed player (no sample player has the premium class that would
// also do), and then the player's quick answer decides.
TEST_F(MarketWorldTest, EvaluateLoanAsksTheOwnerThenThePlayer) {
    Club& owner = AddClub(1, 1000000, 20);
    Club& borrower = AddClub(2, 3000000, 20);
    AddPlayer(290, 80, &borrower);  // a stronger borrower: row 0, always yes
    Player& listed = AddPlayer(7, 60, &owner);
    listed.StoreTransferStatus(256);
    Player& kept = AddPlayer(8, 60, &owner);
    Player& clubless = AddPlayer(9, 60, nullptr);
    clubless.StoreTransferStatus(256);

    const LoanTable& loans = W().Loans();
    SetGlobalRandomState(12345);
    Loan unlisted(kept.GetRef(), borrower.m_ref);  // three draws
    const std::uint32_t afterInit = GlobalRandomState();
    EXPECT_EQ(loans.EvaluateLoan(unlisted, true), LoanTable::kOwnerWillNotTalk);
    EXPECT_EQ(GlobalRandomState(), afterInit);  // the owner's word draws nothing

    Loan wanted(listed.GetRef(), borrower.m_ref);
    const std::int32_t turns = wanted.GetTurns();
    EXPECT_EQ(loans.EvaluateLoan(wanted, true), LoanTable::kLoanPossible);
    EXPECT_EQ(wanted.GetTurns(), turns - 1);  // the player's answer used a turn

    Loan nobody(clubless.GetRef(), borrower.m_ref);  // no owner: the player's 4
    EXPECT_EQ(loans.EvaluateLoan(nobody, true), 4);

    Loan spent(listed.GetRef(), borrower.m_ref);
    spent.SetTurns(0);
    EXPECT_EQ(loans.EvaluateLoan(spent, true), 6);

    // The computer clubs' loan search asks the same through its desk.
    EXPECT_TRUE(GetClubLoanDesk().CanLend(listed.GetRef(), borrower.m_ref));
    EXPECT_FALSE(GetClubLoanDesk().CanLend(kept.GetRef(), borrower.m_ref));
    EXPECT_EQ(loans.CountActive(), 0);  // asking files nothing
}

// The world's view with a user's club and a player contract state set, and
// a record of the payments, so that a sell-on clause can be seen paid.
class SellOnView : public TransferWorld {
public:
    bool GetPlayer(ObjectRef player, TransferPlayerFacts* facts) const override {
        const bool found = TransferWorld::GetPlayer(player, facts);
        if (found && facts) facts->contractState = 1;
        return found;
    }
    ObjectRef CurrentUserClub() const override { return userClub; }
    void PostTransaction(ObjectRef payee, ObjectRef payer, std::int32_t amount,
                         std::int32_t category) override {
        payments.push_back({payee, payer, amount, category});
        TransferWorld::PostTransaction(payee, payer, amount, category);
    }
    struct Payment {
        ObjectRef payee;
        ObjectRef payer;
        std::int32_t amount;
        std::int32_t category;
    };
    ObjectRef userClub;
    std::vector<Payment> payments;
};

// A sold player whose contract with his club carries a sell-on percent: the
// clause is paid once at completion, fee x percent / 100, to the user's
// club (49) or, when the user's club is the one selling him on, by it (50).
TEST_F(MarketWorldTest, SellOnClauseIsPaidOnceWhenHeMovesOn) {
    struct Case {
        bool userSells;
        std::int32_t category;
    };
    for (const Case c : {Case{false, 49}, Case{true, 50}}) {
        SCOPED_TRACE(c.userSells);
        world_ = std::make_unique<GameWorld>();
        StartSmallGame(*world_, PackedDate::Make(2006, 8, 1));
        Club& seller = AddClub(1, 1000000, 20);
        Club& buyer = AddClub(2, 90000000, 20);
        AddClub(3, 1000000, 0);
        Player& star = AddPlayer(7, 70, &seller);
        star.SetMonthCountdown(1);
        auto contract = std::make_unique<PlayerContract>();
        contract->holder = star.GetRef();
        contract->club = seller.m_ref;
        contract->SetSellOnPercent(20);
        EXPECT_NE(contract->GetFlags() & PlayerContract::kSellOnDue, 0);
        ASSERT_EQ(W().Contracts().Add(std::move(contract)), 1);

        SellOnView view;
        view.userClub = c.userSells ? seller.m_ref : ObjectRef(3, ObjectType::kClub);
        TransferWorld* before = SetTransferWorld(&view);
        TransferRecord* bid = W().Transfers().StartBid(star.GetRef(), buyer.m_ref, false);
        ASSERT_NE(bid, nullptr);
        const std::int32_t fee = static_cast<std::int32_t>(bid->GetFee());
        Days(3);
        SetTransferWorld(before);

        ASSERT_EQ(W().Transfers().CountHistory(), 1);
        std::int32_t sellOn = 0;
        for (const SellOnView::Payment& pay : view.payments) {
            if (pay.category != 49 && pay.category != 50) continue;
            ++sellOn;
            EXPECT_EQ(pay.category, c.category);
            EXPECT_EQ(pay.amount, fee * 20 / 100);
            EXPECT_EQ(pay.payee, c.userSells ? ObjectRef() : view.userClub);
            EXPECT_EQ(pay.payer, c.userSells ? seller.m_ref : ObjectRef());
        }
        EXPECT_EQ(sellOn, 1);
    }
}

}  // namespace
}  // namespace varnok
