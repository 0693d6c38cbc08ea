/*
 * Moves a club between memory and its two stored forms, and sums its state. ClubFileRecord::Read
 * fills a plain record, from which Club::LoadFromClubFile sets up a club, looking up colour names,
 * league, stadium and manager in the world, so those need to be there first. SaveRecord and
 * LoadRecord carry the running state of a club as one byte sequence and must stay in step field by
 * field. In that sequence the kit colours share four words with flags and small figures. Checksum
 * adds up much of the same state without changing it.
 */
#include "people/club_records.h"

#include "base/byte_io.h"
#include "base/string_table.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/kit_colours.h"
#include "people/manager.h"
#include "people/player_services.h"
#include "people/team_sheet.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

// (type << 24) | index, as the checksum adds some references.
std::uint32_t Packed(ObjectRef ref) {
    // The type sits above the index, so equal indexes of different types give different values:
    // type 3 with index 7 gives 50331648 + 7 = 50331655.
    return (static_cast<std::uint32_t>(ref.type) << 24) | ref.index;
}

// The kit colour the world string `id` names (0 for an unknown name).
std::int32_t ColourOfName(std::uint16_t id) {
    const StringTable* strings = WorldStrings();
    // Without a string table a null name is passed on, so KitColourFromName has to accept null.
    return KitColourFromName(strings ? strings->GetString(id) : nullptr);
}

// The sixteen colours in save order, five to a word, bits 0-29.
std::uint32_t ColourWord(const Club& club, std::int32_t first, std::int32_t count) {
    std::uint32_t word = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Colour i takes bits 6*i to 6*i+5, so colours 3 and 2 give 3 + 2*64 = 131. The value is
        // not masked here: one above 63 would run into the next colour.
        word |= static_cast<std::uint32_t>(club.GetKitColour(static_cast<KitField>(first + i))) << (6 * i);
    }
    return word;
}

// The reverse of ColourWord. Only the low 6*count bits are looked at, so callers can pass a word
// whose upper bits hold flags or figures.
void SetColours(Club& club, std::uint32_t word, std::int32_t first, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        club.SetKitColour(static_cast<KitField>(first + i),
                          static_cast<std::int32_t>((word >> (6 * i)) & 0x3Fu));
    }
}

}  // namespace

bool ClubFileRecord::Read(ByteReader& in) {
    // The size is checked before the first field is read, which is what keeps the record unchanged
    // on short input. The reads below then follow the file layout and add up to exactly kSize
    // bytes.
    if (in.remaining() < kSize) return false;
    moneyWord = in.u32();
    supportersWord = in.u32();
    secondNameId = in.u16();
    unused10 = in.u16();
    managerWord = in.u32();
    attendanceWord = in.u32();
    indexWord = in.u32();
    for (std::uint8_t& b : unused24) b = in.u8();
    schemeNameId = in.u16();
    for (std::uint16_t& c : firstKit) c = in.u16();
    for (std::uint16_t& c : secondKit) c = in.u16();
    for (std::uint16_t& f : fileFigures) f = in.u16();
    europeanEntry = in.u8();
    unused73 = in.u8();
    for (std::uint16_t& c : extraColours) c = in.u16();
    cityWord = in.u16();
    placeWord = in.u32();
    return in.ok();
}

// Must mirror Read field for field. The unused fields go out as they came in, so a record that is
// read and written again gives the same 84 bytes.
void ClubFileRecord::Write(ByteWriter& out) const {
    out.u32(moneyWord);
    out.u32(supportersWord);
    out.u16(secondNameId);
    out.u16(unused10);
    out.u32(managerWord);
    out.u32(attendanceWord);
    out.u32(indexWord);
    for (std::uint8_t b : unused24) out.u8(b);
    out.u16(schemeNameId);
    for (std::uint16_t c : firstKit) out.u16(c);
    for (std::uint16_t c : secondKit) out.u16(c);
    for (std::uint16_t f : fileFigures) out.u16(f);
    out.u8(europeanEntry);
    out.u8(unused73);
    for (std::uint16_t c : extraColours) out.u16(c);
    out.u16(cityWord);
    out.u32(placeWord);
}

bool Club::LoadFromClubFile(const ClubFileRecord* record) {
    // Club index 0 marks a record without a club. This test and the roster creation come before
    // the field assignments, so neither failure leaves the club half filled from the record.
    if (!record || record->ClubIndex() == 0) return false;
    if (CreateRoster() != 0) return false;
    const ClubFileRecord& r = *record;

    m_ref = ObjectRef(static_cast<std::uint16_t>(r.ClubIndex()), ObjectType::kClub);
    if (m_team_sheet) m_team_sheet->club = m_ref;
    m_second_name = r.secondNameId;
    m_name = static_cast<std::uint16_t>(r.NameId());
    m_league = ObjectRef(static_cast<std::uint16_t>(r.LeagueIndex()), ObjectType::kLeagueDefinition);
    // The league of origin starts out equal to the current one; the save keeps the two apart, so
    // they may differ later.
    m_league_origin = m_league;

    // Set returns the whole packed word with one field replaced, so the result has to be stored
    // back and the other fields of the word survive.
    m_attendance_word = BaseAttendance::Set(m_attendance_word, r.BaseAttendance());
    m_country = ObjectRef(static_cast<std::uint16_t>(r.CountryIndex()), ObjectType::kCountry);
    m_city = ObjectRef(static_cast<std::uint16_t>(r.CityIndex()), ObjectType::kCity);
    // Level 0 is what remains when the club has no league or the league's definition is not found
    // below.
    m_level_word = Level::Set(m_level_word, 0);
    m_supporters = r.Supporters();

    // The seven first-kit names go to seven consecutive KitField values from kFirst0 on, so this
    // loop depends on the order of that enum.
    for (std::int32_t i = 0; i < 7; ++i) {
        SetKitColour(static_cast<KitField>(static_cast<std::int32_t>(KitField::kFirst0) + i),
                     ColourOfName(r.firstKit[static_cast<std::size_t>(i)]));
    }
    SetKitColour(KitField::kSecond0, ColourOfName(r.secondKit[0]));
    // Only kSecond1 to kSecond5 are reached by counting, i = 1 giving kSecond1 and i = 5 giving
    // kSecond1 + 4; the first and last second-kit colours are set by name around the loop.
    for (std::int32_t i = 1; i <= 5; ++i) {
        SetKitColour(static_cast<KitField>(static_cast<std::int32_t>(KitField::kSecond1) + i - 1),
                     ColourOfName(r.secondKit[static_cast<std::size_t>(i)]));
    }
    SetKitColour(KitField::kSecond6, ColourOfName(r.secondKit[6]));
    SetKitColour(KitField::kExtra0, ColourOfName(r.extraColours[0]));
    SetKitColour(KitField::kExtra1, ColourOfName(r.extraColours[1]));

    const std::uint32_t money = r.Money();
    // Starting money is raised to the minimum: a record with 100000 gives 250000, one with 300000
    // keeps it. The field has 26 bits, at most 67108863, so the cast to a signed value cannot
    // overflow.
    m_money = static_cast<std::int32_t>(money < ClubFileRecord::kMinimumMoney ? ClubFileRecord::kMinimumMoney
                                                                              : money);
    m_attendance_word = FigureA::Set(m_attendance_word, r.FigureA());
    m_level_word = FigureF::Set(m_level_word, r.FigureF());
    m_scheme_strength_word = SchemeName::Set(m_scheme_strength_word, r.schemeNameId);
    m_club_file_figures = r.fileFigures;

    m_stadium = ObjectRef(static_cast<std::uint16_t>(r.StadiumIndex()), ObjectType::kStadium);
    // The stadium gets a link back to the club, which needs m_ref set above. If the stadium does
    // not resolve, the club still keeps its reference.
    if (Stadium* stadium = refs::ToStadium(m_stadium)) stadium->SetClub(m_ref);

    // Cleared first, since the lookup below only ever sets it; a club without a known league
    // therefore does not count as outside the main league.
    m_level_word = OutsideMainLeague::Set(m_level_word, 0);
    DefinitionFacts league;
    if (m_league.index != 0 && GetPlayerServices().FindDefinition(m_league, &league)) {
        // The mask keeps the level in three bits, 0 to 7.
        SetLevel(static_cast<std::uint32_t>(league.level) & 0x7u);
        if (!league.mainLeague) m_level_word = OutsideMainLeague::Set(m_level_word, 1);
    }
    // The crowd figure of the level now held; the per-level prices come when
    // the league table takes the club in.
    SetLevel(Level::Get(m_level_word));
    m_ticket_price = 0;
    m_level_figure = 0;
    m_cup_entries = {};
    // Has to follow the clearing of the array, which would wipe the European entry again.
    m_cup_entries[2].index = r.europeanEntry;

    // The club's computer manager joins it when he has no club yet; joining
    // gives the club his tactic (Manager::SetClub).
    if (r.ManagerIndex() != 0 && m_roster) {
        const Manager* manager = refs::ToManager(
            ObjectRef(static_cast<std::uint16_t>(r.ManagerIndex()), ObjectType::kComputerManager));
        // A reference of type 0 stands for no club. A manager who already has one stays there, so
        // when two records name the same manager, the club loaded first gets him.
        if (manager && manager->GetClubRef().type == 0) m_roster->AddMember(manager->GetRef());
    }

    // Set last, so it is reached only once the fields above are filled; the early returns leave
    // the flag as it was.
    m_first_kit_word = SetUp::Set(m_first_kit_word, 1);
    return true;
}

// The squad's group counts are written as the club holds them: a recount
// here would change the live club, so that a game saved and played on
// would go otherwise than the same game played on unsaved.
void Club::SaveRecord(ByteWriter& out) {
    // From here on the order and width of the writes are the save format. LoadRecord reads the
    // same sequence, so a field added, moved or resized here needs the same change there.
    out.u16(static_cast<std::uint16_t>(SchemeName::Get(m_scheme_strength_word)));
    out.zeros(2);
    if (m_roster) {
        m_roster->SaveBlock(out);
    } else {
        // A club without a roster writes the block of an empty, ownerless one, so that the fields
        // after it stay where LoadRecord expects them.
        ClubRoster empty(nullptr);
        empty.SaveBlock(out);
    }
    m_ref.WriteSlot(out);
    m_league.WriteSlot(out);
    m_league_origin.WriteSlot(out);
    out.u8(static_cast<std::uint8_t>(SeasonStrength::Get(m_scheme_strength_word)));
    out.u8(static_cast<std::uint8_t>(Level::Get(m_level_word)));
    for (std::uint8_t b : m_reserved) out.u8(b);
    out.u8(static_cast<std::uint8_t>(SeasonState::Get(m_kit_season_word)));
    out.i32(m_money);
    for (const CupEntry& entry : m_cup_entries) {
        out.u8(entry.index);
        out.u8(entry.roundType);
    }
    for (const ObjectRef& ref : m_watch_list) ref.WriteSlot(out);
    // One byte is stored, so the cursor comes back unchanged only while it is below 256; 260 would
    // return as 4.
    out.u8(static_cast<std::uint8_t>(m_watch_cursor & 0xFFu));
    out.zeros(3);
    out.u32(m_next_review_time);
    out.u32(m_board_mood);
    out.u16(m_ticket_price);
    out.u16(m_level_figure);
    out.u32(m_crowd_capacity);
    m_tactic.WriteSlot(out);
    m_pending_manager.WriteSlot(out);
    out.u32(m_approach_block_until);
    out.u16(m_players_bought);
    out.u16(m_players_sold);
    out.u32(m_sales_fees);
    out.u32(m_purchase_fees);
    out.u32(BaseAttendance::Get(m_attendance_word));
    m_stadium.WriteSlot(out);
    out.u32(m_supporters);
    for (const ObjectRef& ref : m_role_holders) ref.WriteSlot(out);
    out.u8(static_cast<std::uint8_t>(TwoBitA1::Get(m_attendance_word)));
    out.u8(static_cast<std::uint8_t>(TwoBitA2::Get(m_attendance_word)));
    // The three file figures are not stored together: figure 0 goes here, figures 1 and 2 follow
    // the names after the colour words.
    out.u16(m_club_file_figures[0]);
    for (const ObjectRef& ref : m_loan_list) ref.WriteSlot(out);
    // Five colours of 6 bits fill bits 0-29, which leaves bits 30 and 31 of a word free for two
    // flags.
    out.u32(ColourWord(*this, 0, 5) | (TacticChosen::Get(m_first_kit_word) << 30) |
            (SetUp::Get(m_first_kit_word) << 31));
    out.u32(ColourWord(*this, 5, 5) | (FlagE0::Get(m_scheme_strength_word) << 30) |
            (HumanManaged::Get(m_second_kit_word) << 31));
    out.u32(ColourWord(*this, 10, 5));
    // The last word holds a single colour in bits 0-5, and the figures are packed above it:
    // FigureF from bit 6, FigureA from 11, TableFigure from 16, FlagD31 at 23, StrengthRank from
    // 24 and OutsideMainLeague at 29. Colour 5 with FigureF 3 gives 5 + 3*64 = 197 in the low
    // bits.
    out.u32(ColourWord(*this, 15, 1) | (FigureF::Get(m_level_word) << 6) |
            (FigureA::Get(m_attendance_word) << 11) | (TableFigure::Get(m_scheme_strength_word) << 16) |
            (FlagD31::Get(m_second_kit_word) << 23) | (StrengthRank::Get(m_level_word) << 24) |
            (OutsideMainLeague::Get(m_level_word) << 29));
    out.u16(m_second_name);
    out.u16(m_name);
    out.u16(m_club_file_figures[1]);
    out.u16(m_club_file_figures[2]);
    m_country.WriteSlot(out);
    m_city.WriteSlot(out);
    for (const ObjectRef& ref : m_club_refs) ref.WriteSlot(out);
    for (std::uint8_t count : m_group_counts) out.u8(count);
    // Entry 3 has already gone out in the cup loop above. Both copies come from the same member,
    // so they agree, and both must be written to keep the record's length.
    out.u8(m_cup_entries[3].index);
    out.u8(m_cup_entries[3].roundType);
    out.u8(m_strength_override);
    out.u32(kClubSaveMarker);
}

bool Club::LoadRecord(ByteReader& in) {
    // Checked before anything is touched, so a record that is too short leaves the club as it was.
    if (in.remaining() < kClubSaveRecordSize) return false;
    if (!m_roster) {
        m_roster.reset(new (std::nothrow) ClubRoster(this));
        if (!m_roster) return false;
    }
    // A roster the club already has is reused, so it is emptied before LoadBlock fills it and tied
    // to this club again.
    m_roster->Clear();
    m_roster->SetOwner(this);

    m_scheme_strength_word = SchemeName::Set(m_scheme_strength_word, in.u16());
    in.skip(2);
    m_roster->LoadBlock(in);
    m_ref = ObjectRef::ReadSlot(in);
    m_league = ObjectRef::ReadSlot(in);
    m_league_origin = ObjectRef::ReadSlot(in);
    m_scheme_strength_word = SeasonStrength::Set(m_scheme_strength_word, in.u8());
    // The level goes straight into its word and not through SetLevel, which also works out a crowd
    // figure; here the club's figures are taken as the record holds them.
    m_level_word = Level::Set(m_level_word, in.u8());
    for (std::uint8_t& b : m_reserved) b = in.u8();
    m_kit_season_word = SeasonState::Set(m_kit_season_word, in.u8());
    m_money = in.i32();
    for (CupEntry& entry : m_cup_entries) {
        entry.index = in.u8();
        entry.roundType = in.u8();
    }
    for (ObjectRef& ref : m_watch_list) ref = ObjectRef::ReadSlot(in);
    m_watch_cursor = in.u8();
    in.skip(3);
    m_next_review_time = in.u32();
    m_board_mood = in.u32();
    m_ticket_price = in.u16();
    m_level_figure = in.u16();
    m_crowd_capacity = in.u32();
    m_tactic = ObjectRef::ReadSlot(in);
    m_pending_manager = ObjectRef::ReadSlot(in);
    m_approach_block_until = in.u32();
    m_players_bought = in.u16();
    m_players_sold = in.u16();
    m_sales_fees = in.u32();
    m_purchase_fees = in.u32();
    m_attendance_word = BaseAttendance::Set(m_attendance_word, in.u32());
    m_stadium = ObjectRef::ReadSlot(in);
    m_supporters = in.u32();
    for (ObjectRef& ref : m_role_holders) ref = ObjectRef::ReadSlot(in);
    m_attendance_word = TwoBitA1::Set(m_attendance_word, in.u8());
    m_attendance_word = TwoBitA2::Set(m_attendance_word, in.u8());
    m_club_file_figures[0] = in.u16();
    for (ObjectRef& ref : m_loan_list) ref = ObjectRef::ReadSlot(in);
    const std::uint32_t w260 = in.u32();
    const std::uint32_t w264 = in.u32();
    const std::uint32_t w268 = in.u32();
    const std::uint32_t w272 = in.u32();
    SetColours(*this, w260, 0, 5);
    SetColours(*this, w264, 5, 5);
    SetColours(*this, w268, 10, 5);
    SetColours(*this, w272, 15, 1);
    // Bit 30 needs the mask because bit 31 lies above it, while a shift by 31 leaves a single bit.
    // The shifts and masks down to OutsideMainLeague must match the packing in SaveRecord: 197 in
    // w272 gives colour 197 & 63 = 5 and FigureF 197 >> 6 = 3.
    m_first_kit_word = TacticChosen::Set(m_first_kit_word, (w260 >> 30) & 1u);
    m_first_kit_word = SetUp::Set(m_first_kit_word, w260 >> 31);
    m_scheme_strength_word = FlagE0::Set(m_scheme_strength_word, (w264 >> 30) & 1u);
    m_second_kit_word = HumanManaged::Set(m_second_kit_word, w264 >> 31);
    m_level_word = FigureF::Set(m_level_word, (w272 >> 6) & 0x1Fu);
    m_attendance_word = FigureA::Set(m_attendance_word, (w272 >> 11) & 0x1Fu);
    m_scheme_strength_word = TableFigure::Set(m_scheme_strength_word, (w272 >> 16) & 0x7Fu);
    m_second_kit_word = FlagD31::Set(m_second_kit_word, (w272 >> 23) & 1u);
    m_level_word = StrengthRank::Set(m_level_word, (w272 >> 24) & 0x1Fu);
    m_level_word = OutsideMainLeague::Set(m_level_word, (w272 >> 29) & 1u);
    m_second_name = in.u16();
    m_name = in.u16();
    m_club_file_figures[1] = in.u16();
    m_club_file_figures[2] = in.u16();
    m_country = ObjectRef::ReadSlot(in);
    m_city = ObjectRef::ReadSlot(in);
    for (ObjectRef& ref : m_club_refs) ref = ObjectRef::ReadSlot(in);
    // Taken as stored, without a recount, to match the way SaveRecord writes them.
    for (std::uint8_t& count : m_group_counts) count = in.u8();
    // The second copy of cup entry 3 is the one taken.
    m_cup_entries[3].index = in.u8();
    m_cup_entries[3].roundType = in.u8();
    m_strength_override = in.u8();
    in.u32();  // marker
    // The sheet object itself is kept, so it is pointed at the club just loaded and marked
    // changed, as the state it was drawn up for has been replaced.
    if (m_team_sheet) {
        m_team_sheet->club = m_ref;
        m_team_sheet->changed = 1;
    }
    // A false from here comes after the club was overwritten, unlike the size check at the top, so
    // the caller cannot fall back on the old state.
    return in.ok();
}

// A plain unsigned sum that wraps at 32 bits, so the order of adding does not matter and two
// swapped references in a list give the same result. A missing roster counts as 0.
std::uint32_t Club::Checksum() const {
    std::uint32_t sum = m_roster ? m_roster->Checksum() : 0;
    // The shift by 17 takes the kFirst0 colour directly out of the word. With colour 9 the sum
    // gets 9 here and 9 in the loop, and the subtraction after it leaves 9.
    sum += BaseAttendance::Get(m_attendance_word) + ((m_attendance_word >> 17) & 0x3Fu) +
           FigureA::Get(m_attendance_word) + TwoBitA1::Get(m_attendance_word) +
           TwoBitA2::Get(m_attendance_word);
    for (std::int32_t i = 0; i < kKitFields; ++i)
        sum += static_cast<std::uint32_t>(GetKitColour(static_cast<KitField>(i)));
    // Word A's kit field was added with word A; the loop added it again.
    sum -= static_cast<std::uint32_t>(GetKitColour(KitField::kFirst0));
    sum += SetUp::Get(m_first_kit_word) + SeasonState::Get(m_kit_season_word) +
           HumanManaged::Get(m_second_kit_word) + FlagD31::Get(m_second_kit_word);
    sum += FlagE0::Get(m_scheme_strength_word) + SeasonStrength::Get(m_scheme_strength_word) +
           SchemeName::Get(m_scheme_strength_word) + TableFigure::Get(m_scheme_strength_word);
    sum += FigureF::Get(m_level_word) + Level::Get(m_level_word) + OutsideMainLeague::Get(m_level_word);
    // These references count by index alone, whereas country, city and the club references further
    // down include their type through Packed.
    sum += m_ref.index + m_league.index + m_league_origin.index + m_stadium.index;
    for (const ObjectRef& ref : m_role_holders) sum += ref.index;
    for (const ObjectRef& ref : m_watch_list) sum += ref.index;
    sum += m_tactic.index + m_pending_manager.index;
    for (const ObjectRef& ref : m_loan_list) sum += ref.index;
    sum += Packed(m_country) + Packed(m_city);
    for (const ObjectRef& ref : m_club_refs) sum += Packed(ref);
    sum += m_second_name + m_name + m_supporters + static_cast<std::uint32_t>(m_money) + m_watch_cursor +
           m_next_review_time + m_board_mood + m_ticket_price + m_level_figure + m_crowd_capacity;
    sum += m_players_bought + m_players_sold + m_sales_fees + m_purchase_fees + m_approach_block_until +
           m_strength_override;
    for (std::uint8_t b : m_reserved) sum += b;
    for (std::size_t i = 0; i < 3; ++i) sum += m_cup_entries[i].index + m_cup_entries[i].roundType;
    // Entry 3 counts double, just as the save record holds it twice: index 4 with round type 1
    // adds 10.
    sum += 2u * (m_cup_entries[3].index + m_cup_entries[3].roundType);
    return sum;
}

}  // namespace varnok
