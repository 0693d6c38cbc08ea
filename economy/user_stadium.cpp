/*
 * Carries the rebuilding of the current user's stadium from request to opening, one day at a time.
 * StartProject opens a project, and DailyUpdate calls Step on each new day while it is active.
 * Once nextDate has come, Step handles the current state, usually by posting a message and setting
 * the next state and date. After the board agrees, the project waits for an answer passed in
 * through FirstAnswer or SecondAnswer. ClearProject ends a project, whether dropped or opened. The
 * project is saved and loaded as a single record together with its stadium.
 */
#include "economy/user_stadium.h"

#include "base/byte_io.h"
#include "base/club_chairman.h"
#include "base/news_feed.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "economy/finance_world.h"
#include "economy/record_chunks.h"
#include "inbox/inbox_message.h"
#include "inbox/world_post.h"
#include "people/user_flags.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/stadium.h"

namespace varnok {

namespace {

constexpr std::int32_t kLevels = 6;

struct LevelRow {
    std::int32_t seats;
    std::int32_t cost;
    std::int32_t weeks;
};
constexpr LevelRow kLevelTable[kLevels] = {
    {8750, 7000000, 12},   {17500, 14000000, 24}, {34125, 27000000, 44},
    {53750, 46000000, 64}, {86000, 87000000, 90}, {107500, 100000000, 114},
};
constexpr std::int32_t kModelSeven = 67650;
constexpr std::int32_t kModelEight = 45000;

// Cost adjustments in percent by contractor and by design.
constexpr std::int32_t kContractorAdjustment[4] = {5, 10, 0, 5};
// Tables and draws go together: Step picks the design with Draw(9) and DailyUpdate the valuation
// with Draw(10). A table of another length needs its draw changed with it, and for designs
// kMaxDesign too.
constexpr std::int32_t kDesignAdjustment[9] = {10, 0, 5, -10, -5, -15, -15, 0, 15};
constexpr std::int32_t kValuationAdjustment[10] = {5, 0, 10, -5, -10, 20, 15, 2, -2, -15};
constexpr std::uint8_t kMaxContractor = 3;
constexpr std::int32_t kMaxDesign = 8;

// The contractor's three chances (percent) of drawing a risk value.
constexpr std::int32_t kRiskChances[4][3] = {{0, 0, 0}, {30, 20, 10}, {30, 10, 0}, {60, 30, 10}};
constexpr std::uint32_t kRiskBound = 125;
// Both ends lie outside the band, so a risk of 0 falls in none. success is compared with a draw of
// 0 to 99, which makes 100 a certain pass.
struct RiskBand {
    std::int32_t low;
    std::int32_t high;
    std::int32_t success;
};
constexpr RiskBand kRiskBands[] = {{0, 24, 100},   {24, 49, 100},  {49, 74, 100},
                                   {74, 99, 100},  {99, 149, 90},  {149, 199, 80},
                                   {199, 249, 70}, {249, 299, 60}, {299, 375, 50}};
// Each threshold reached adds a week to the first: a draw of 0 to 19 means one week, 20 to 34 two,
// 35 to 44 three, 45 to 49 four, 50 to 52 five, and 53 or 54 six.
constexpr std::uint32_t kDelayThresholds[] = {20, 35, 45, 50, 53};
constexpr std::uint32_t kDelayRange = 55;

// Record constants.
constexpr std::uint32_t kRecordTrailer = 1000;
constexpr std::size_t kStadiumPart = 32;

bool InLevelTable(std::int32_t level) {
    return level >= 1 && level <= kLevels;
}

// Gives 0 to n - 1; n must not be 0. Each call uses up one number of the global sequence, so
// adding, dropping or reordering draws changes the outcomes after it.
std::uint32_t Draw(std::uint32_t n) {
    return NextGlobalRandom() % n;
}

// Posts a project message from the user club's chairman.
InboxMessage* PostFromChairman(ObjectRef club, std::int32_t id, std::initializer_list<MessageArg> args = {}) {
    return PostWorldMessage(ChairmanOf(club), id, args);
}

// News whose delivery delay is drawn 1 or 2 days.
void DelayRandomly(InboxMessage* message) {
    // Drawn before the null test, so the random sequence moves on equally when there is no
    // message.
    const std::uint32_t delay = Draw(2) + 1;
    if (message) message->delay = static_cast<std::uint8_t>(delay);
}

// A stepped figure, not a price per seat: 17,500 seats give 5,000,000, and 50,000 is the first
// count to give 20,000,000.
std::int32_t ValuationBase(std::int32_t seats) {
    if (seats <= 9999) return 2000000;
    if (seats <= 19999) return 5000000;
    if (seats <= 29999) return 10000000;
    if (seats < 50000) return 12000000;
    return 20000000;
}

}  // namespace

// Levels 7 and 8 have seats but no row in the table, so StadiumLevelCost and StadiumLevelWeeks
// answer 0 for them.
std::int32_t StadiumLevelCapacity(std::int32_t level) {
    if (InLevelTable(level)) return kLevelTable[level - 1].seats;
    if (level == 7) return kModelSeven;
    if (level == 8) return kModelEight;
    return 0;
}

// Adds ten percent. Dividing by 100 first keeps the sum within 32 bits: 100,000,000 x 110 would
// not fit, while level 6 comes out as 110,000,000.
std::int32_t StadiumLevelCost(std::int32_t level) {
    return InLevelTable(level) ? kLevelTable[level - 1].cost / 100 * 110 : 0;
}

// A building week lasts 11,088 minutes (7.7 days): the works take a tenth
// longer than the weeks the level table gives.
constexpr std::int64_t kBuildWeekMinutes = 11088;

// Part weeks are dropped: for level 1, 12 x 11,088 / 10,080 is 13.2, so 13.
std::int32_t StadiumLevelWeeks(std::int32_t level) {
    if (!InLevelTable(level)) return 0;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(kLevelTable[level - 1].weeks) *
                                     kBuildWeekMinutes / kMinutesPerWeek);
}

void UserStadium::Reset() {
    // Every field's initial value is its default member initialiser.
    *this = UserStadium();
}

// Looks the stadium up anew on each call, so no pointer is kept that could outlive the world it
// came from. Callers must expect null.
Stadium* UserStadium::GetStadium() const {
    GameWorld* world = CurrentWorld();
    if (!world || stadium.index == 0 || stadium.type != Stadium::kType) return nullptr;
    return world->Stadiums().GetItem(stadium.index);
}

// Only the index of ref counts; the type is set here. The old reference and level go first, so an
// empty or unknown reference leaves no stadium attached and level 0.
void UserStadium::Attach(ObjectRef ref) {
    stadium = ObjectRef();
    currentLevel = 0;
    if (ref.index == 0) return;
    stadium = ObjectRef(ref.index, Stadium::kType);
    const Stadium* found = GetStadium();
    if (!found) {
        stadium = ObjectRef();
        return;
    }
    currentLevel = static_cast<std::uint8_t>(found->NearestModelLevel());
}

std::int32_t UserStadium::StartProject(std::int32_t target) {
    const GameWorld* world = CurrentWorld();
    const std::uint32_t now = world ? world->Clock().GetMinutes() : 0;
    // The seats of the current level's model, not the stadium's own count. The board's crowd test
    // and the valuation both read this number.
    capacity = StadiumLevelCapacity(currentLevel);
    contractor = static_cast<std::uint8_t>(Draw(4));
    valuationDue = false;
    startDate = now;
    state = kAwaitingBoard;
    // -1 stands for level 1. Otherwise the low five bits are kept, the width the record gives a
    // level, so 33 would become 1.
    targetLevel = static_cast<std::uint8_t>(target == -1 ? 1 : target & 0x1F);
    active = true;
    nextDate = now + kMinutesPerDay;
    return 1;
}

// Leaves the stadium, currentLevel, capacity, price and both contractor fields as they are. Code
// that still needs targetLevel, design or the dates must read them before calling this.
void UserStadium::ClearProject() {
    targetLevel = 0;
    state = kIdle;
    active = false;
    valuationDue = false;
    risk = 0;
    delayReason = 0;
    delayWeeks = 0;
    design = 0;
    nextDate = 0;
    startDate = 0;
}

// Level 1 with a delay of 2 weeks gives 12 + 2 + 12 = 26 weeks after startDate. A target outside
// the table counts no building weeks.
std::uint32_t UserStadium::GetCompletionDate() const {
    const std::int32_t weeks = InLevelTable(targetLevel) ? kLevelTable[targetLevel - 1].weeks : 0;
    return startDate + static_cast<std::uint32_t>(weeks + delayWeeks + 12) * kMinutesPerWeek;
}

void UserStadium::FirstAnswer(std::int32_t messageId) {
    const GameWorld* world = CurrentWorld();
    const std::uint32_t now = world ? world->Clock().GetMinutes() : 0;
    switch (messageId) {
        // Step leaves an approved project idle but active, and this answer sets it moving again, 7
        // to 14 days ahead.
        case kPlansReady:
            state = kPlanning;
            nextDate = now + (Draw(8) + 7) * kMinutesPerDay;
            break;
        case kPermissionGranted:
            state = kWorksStarting;
            nextDate = now + kMinutesPerMonth;
            break;
        case kStartDelayed:
            state = kAwaitingStart;
            nextDate = now + kMinutesPerMonth;
            break;
        default:
            break;
    }
}

void UserStadium::SecondAnswer(std::int32_t messageId) {
    if (messageId == kPlansReady || messageId == kPermissionGranted || messageId == kStartDelayed)
        ClearProject();
}

std::int32_t UserStadium::DailyUpdate(const GameClock& clock) {
    if (!clock.IsNewDay()) return 0;
    FinanceWorld& users = GetFinanceWorld();
    if (users.CurrentUserRef().IsNull() || !GetStadium()) return 0;
    const ObjectRef club = users.CurrentUserClub();
    // Comes before Step because the opening can fall on the very next day, and its ClearProject
    // would wipe the flag before the valuation was sent.
    if (valuationDue) {
        valuationDue = false;
        const std::int32_t base = ValuationBase(capacity);
        // With 17,500 seats the base is 5,000,000; a draw of 2 adds 10 percent and gives
        // 5,500,000.
        const std::int32_t value = base + base / 100 * kValuationAdjustment[Draw(10)];
        PostFromChairman(club, kValuation, {value});
    }
    if (!active) return 0;
    Step(clock.GetMinutes());
    return 0;
}

void UserStadium::Step(std::uint32_t now) {
    FinanceWorld& users = GetFinanceWorld();
    const ObjectRef club = users.CurrentUserClub();
    // A chance of 2 in 100 on each day of building; other states spend no draw. It stands before
    // the date test, so a delay drawn on the last day still puts off completion.
    if (state == kBuilding && Draw(100) < 2) {
        const std::uint32_t d = Draw(kDelayRange);
        std::uint32_t weeks = 1;
        for (std::uint32_t threshold : kDelayThresholds) {
            if (d < threshold) break;
            ++weeks;
        }
        nextDate += weeks * kMinutesPerWeek;
        delayWeeks = static_cast<std::uint8_t>(weeks);
        delayReason = kDelayReason;
        PostFromChairman(club, kDelay, {static_cast<std::int32_t>(weeks)});
    }
    // At most one state is handled per call, even when nextDate is long past.
    if (now < nextDate) return;
    switch (state) {
        case kAwaitingBoard:
            // Both answers end in the idle state. Approval keeps active set, so later steps run
            // into the default case and change nothing until the user answers; refusal stops the
            // steps.
            if (users.IsUserStadiumNearlyFull(capacity)) {
                PostFromChairman(club, kPlansReady);
            } else {
                PostFromChairman(club, kBoardRefuses, {club});
                active = false;
            }
            state = kIdle;
            break;
        case kPlanning:
            design = static_cast<std::int32_t>(Draw(9));
            PostFromChairman(club, kDesignChosen);
            state = kDesign;
            nextDate = now + 2 * kMinutesPerWeek;
            break;
        case kDesign:
            PostFromChairman(club, kDesignDone);
            state = kAwaitingStart;
            nextDate = now + kMinutesPerMonth;
            break;
        case kAwaitingStart:
            if (!RiskCheckPasses()) {
                PostFromChairman(club, kStartDelayed);
                ClearProject();
            } else {
                state = kWorksStarting;
                nextDate = now + 31 * kMinutesPerDay;
                PostFromChairman(club, kWorksStart);
            }
            break;
        case kWorksStarting:
            // The value 4, one draw in five, ends the project at this point. The break keeps the
            // building state below from overwriting the cleared fields.
            if (Draw(5) == 4) {
                PostFromChairman(club, kPermissionGranted);
                ClearProject();
                break;
            }
            state = kBuilding;
            nextDate =
                now + (InLevelTable(targetLevel) ? kLevelTable[targetLevel - 1].weeks : 0) * kMinutesPerWeek;
            PostFromChairman(club, kBuildingStarts, {club});
            DelayRandomly(PostFromChairman(club, kBuildingNews, {club, this}));
            // Drawn only now because DrawPrice depends on the design and contractor settled in
            // earlier states.
            price = DrawPrice();
            break;
        case kBuilding:
            // DailyUpdate sends the valuation on the next new day, since it has already passed
            // that test today.
            valuationDue = true;
            PostFromChairman(club, kCompleted, {static_cast<std::int32_t>(targetLevel)});
            users.ChangeCurrentUserFlags(kUserFlagsStadiumCompleted, 0);
            state = kAwaitingOpening;
            nextDate = OpeningDate(now, !club.IsNull());
            break;
        case kAwaitingOpening:
            // Seats and level are taken over before ClearProject sets targetLevel to 0; after it
            // the stadium would be given no seats.
            if (Stadium* ground = GetStadium()) ground->SetCapacity(StadiumLevelCapacity(targetLevel));
            currentLevel = targetLevel;
            completedContractor = contractor;
            ClearProject();
            DelayRandomly(PostWorldMessage(GeneralNews(), kOpeningNews, {this}));
            break;
        default:
            break;
    }
}

bool UserStadium::RiskCheckPasses() {
    risk = 0;
    contractor = 1;
    // The first chance that hits draws the risk and ends the loop; a chance of 0 spends no draw.
    // With 30, 20 and 10, none hits in 0.7 x 0.8 x 0.9 = 50.4 percent of cases, and risk stays 0.
    for (std::int32_t chance : kRiskChances[contractor]) {
        if (chance == 0) continue;
        if (static_cast<std::int32_t>(Draw(100)) < chance) {
            risk = static_cast<std::uint16_t>(Draw(kRiskBound));
            break;
        }
    }
    // risk is at most 124 here, so only values from 100 up can fail. Lower ones fall in a band of
    // 100 or on a band's edge, which matches no band and passes below.
    for (const RiskBand& band : kRiskBands) {
        if (risk > band.low && risk < band.high) return static_cast<std::int32_t>(Draw(100)) <= band.success;
    }
    return true;
}

// The result is 20 to 40 percent of the adjusted cost. Level 2 with contractor 1 and design 2 adds
// 10 + 5 percent to 14,000,000, giving 16,100,000; a draw of 10 then takes 30 percent, 4,830,000.
// A target outside the table gives 0 but still spends the draw.
std::int32_t UserStadium::DrawPrice() const {
    std::int64_t base = InLevelTable(targetLevel) ? kLevelTable[targetLevel - 1].cost : 0;
    if (InLevelTable(targetLevel)) {
        const std::int32_t adjustment = kContractorAdjustment[contractor & 3] +
                                        (design >= 0 && design <= kMaxDesign ? kDesignAdjustment[design] : 0);
        base += base / 100 * adjustment;
    }
    return static_cast<std::int32_t>((Draw(21) + 20) * (base / 100));
}

// With a club, the opening waits for July: works done in March open on 1 July, those done on 31
// July open on 1 August, and those done in October open on 1 July of the next year.
std::uint32_t UserStadium::OpeningDate(std::uint32_t now, bool withClub) const {
    if (!withClub) return now + kMinutesPerDay;
    PackedDate today;
    today.SetFromMinutes(now);
    const auto year = static_cast<std::uint32_t>(today.Year());
    if (today.Month() < 7) return PackedDate::Make(year, 7, 1).ToMinutes();
    if (today.Month() == 7) {
        PackedDate next = PackedDate::Make(year, 7, static_cast<std::uint32_t>(today.Day()));
        next.NextDay();
        return next.ToMinutes();
    }
    return PackedDate::Make(year + 1, 7, 1).ToMinutes();
}

void UserStadium::WriteRecord(ByteWriter& out) const {
    if (const Stadium* ground = GetStadium()) {
        ground->WriteRecord(out);
    } else {
        // Fills the stadium's place so that the project fields keep their offset. The third byte
        // is 0 here, and that is the byte ReadRecord compares with the stadium type.
        for (std::size_t i = 0; i < kStadiumPart; ++i) out.u8(i == 28 ? 223 : 0);
    }
    // State takes bits 0 to 7, the current level 8 to 12, the target 13 to 17, valuationDue 18 and
    // active 20. ReadRecord unpacks by the same positions, so both must change together.
    out.u32(static_cast<std::uint32_t>(state) | (static_cast<std::uint32_t>(currentLevel & 0x1F) << 8) |
            (static_cast<std::uint32_t>(targetLevel & 0x1F) << 13) | (valuationDue ? 1u << 18 : 0u) |
            (active ? 1u << 20 : 0u));
    out.u32(static_cast<std::uint32_t>(risk) |
            (static_cast<std::uint32_t>(completedContractor & 0x1F) << 16) |
            (static_cast<std::uint32_t>(contractor & 0x1F) << 21));
    // Four bits are enough for the delay, as Step draws at most 6 weeks.
    out.u32(static_cast<std::uint32_t>(delayReason) | (static_cast<std::uint32_t>(delayWeeks & 0xF) << 16));
    out.u16(stadium.index);
    out.u8(stadium.IsNull() ? 0 : Stadium::kType);
    out.u8(0);
    out.i32(capacity);
    out.u32(nextDate);
    out.i32(design);
    out.i32(price);
    out.u32(spare);
    out.u32(startDate);
    out.u32(kRecordTrailer);
}

// The fields are read into locals and checked before anything is changed, so a refused record
// leaves project and stadium untouched.
bool UserStadium::ReadRecord(ByteReader& in) {
    if (!in.has(kRecordSize)) {
        in.fail();
        return false;
    }
    // Copies of the reader move on their own: this one peeks at the type byte, the next skips to
    // the project fields, and own later hands the stadium its part from the start of the record.
    ByteReader head = in;
    head.skip(2);
    const std::uint8_t firstType = head.u8();
    ByteReader fields = in;
    fields.skip(kStadiumPart);
    const std::uint32_t word1 = fields.u32();
    const std::uint32_t word2 = fields.u32();
    const std::uint32_t word3 = fields.u32();
    const std::uint16_t stadiumIndex = fields.u16();
    const std::uint8_t stadiumType = fields.u8();
    fields.skip(1);
    const std::int32_t readCapacity = fields.i32();
    const std::uint32_t readNext = fields.u32();
    const std::int32_t readDesign = fields.i32();
    const std::int32_t readPrice = fields.i32();
    const std::uint32_t readSpare = fields.u32();
    const std::uint32_t readStart = fields.u32();
    const auto readContractor = static_cast<std::uint8_t>((word2 >> 21) & 0x1F);
    // Both values later pick entries from the adjustment tables, so a record with either out of
    // range is refused.
    if (readContractor > kMaxContractor || readDesign < 0 || readDesign > kMaxDesign) {
        in.fail();
        return false;
    }
    ByteReader own = in;
    // The whole record is passed over before the early returns, so the reader stands behind it
    // even when nothing is taken from it.
    in.skip(kRecordSize);
    if (firstType != Stadium::kType) return true;
    GameWorld* world = CurrentWorld();
    Stadium* ground = world && stadiumIndex != 0 ? world->Stadiums().GetItem(stadiumIndex) : nullptr;
    // A record naming no stadium of this world leaves the project as it is.
    if (!ground) return true;
    // The stadium takes its own record back (its seats may have grown); it
    // stays in its slot whatever reference the copy holds.
    const ObjectRef slotRef = ground->ref;
    ground->ReadRecord(own);
    ground->ref = slotRef;
    state = static_cast<std::uint8_t>(word1 & 0xFF);
    currentLevel = static_cast<std::uint8_t>((word1 >> 8) & 0x1F);
    targetLevel = static_cast<std::uint8_t>((word1 >> 13) & 0x1F);
    valuationDue = ((word1 >> 18) & 1u) != 0;
    active = ((word1 >> 20) & 1u) != 0;
    risk = static_cast<std::uint16_t>(word2 & 0xFFFF);
    completedContractor = static_cast<std::uint8_t>((word2 >> 16) & 0x1F);
    contractor = readContractor;
    delayReason = static_cast<std::uint16_t>(word3 & 0xFFFF);
    delayWeeks = static_cast<std::uint8_t>((word3 >> 16) & 0xF);
    stadium = ObjectRef(stadiumIndex, stadiumType);
    capacity = readCapacity;
    nextDate = readNext;
    design = readDesign;
    price = readPrice;
    spare = readSpare;
    startDate = readStart;
    return true;
}

// There is one user stadium, so another count is refused; a record that cannot be read gives the
// same result code.
std::int32_t UserStadium::LoadRecords(std::uint32_t count, ByteReader& in) {
    if (count != 1) return kBadRecordCount;
    return ReadRecord(in) ? 0 : kBadRecordCount;
}

std::int32_t SaveUserStadiumChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    ByteWriter data;
    world->GetUserStadium().WriteRecord(data);
    return SaveRecordChunk(image, UserStadium::kChunkName, UserStadium::kRecordSize, 1, data);
}

// The world's stadiums have to be in place first: ReadRecord looks the stadium up by index, and
// when it finds none it reports success but leaves the project unchanged.
std::int32_t LoadUserStadiumChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;
    const std::int32_t result =
        LoadRecordChunk(image, UserStadium::kChunkName, UserStadium::kRecordSize, 1, bytes, count);
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    return world->GetUserStadium().LoadRecords(count, in);
}

}  // namespace varnok
