/*
 * Builds a small game world out of files it writes itself, then adds clubs and players to it on
 * request. The constructor turns the given texts into string table images, writes them with the
 * country records into a temporary folder, points the game's base folder there and starts a new
 * game that reads them back. The base folder, the path cache and the random state are global, so
 * the destructor restores them for the next test. The two helpers need a world that is already
 * built, and fill in records taken straight from its tables.
 */
#include "tests/people/people_world.h"

#include <gtest/gtest.h>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/random.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "platform/path.h"
#include "tools/lib/string_table_text.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/world_data_file.h"
#include "world/world_settings.h"

namespace varnok::test {

namespace {

// Texts by number, "" for every number without one.
std::vector<std::string> Numbered(const PeopleWorld::Texts& texts) {
    // The highest id sets the size, so ids 1, 2 and 3 give four entries with entry 0 empty. Ids
    // index the vector directly and must not be negative. An empty map still yields one empty
    // text.
    std::vector<std::string> out;
    if (!texts.empty()) out.resize(static_cast<std::size_t>(texts.rbegin()->first) + 1);
    for (const auto& [id, text] : texts) out[static_cast<std::size_t>(id)] = text;
    if (out.empty()) out.emplace_back();
    return out;
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

PeopleWorld::PeopleWorld(const Texts& worldTexts, const Texts& languageTexts,
                         const std::vector<std::uint8_t>& countryIndices) {
    Base().Start();
    StringTableImage world = BuildStringTableImage(Numbered(worldTexts));
    StringTableImage language = BuildStringTableImage(Numbered(languageTexts));
    dir_.write("ASSETS/WORLD/STRING.SIN", Bytes(world.sin));
    dir_.write("ASSETS/WORLD/STRING.SOF", Bytes(world.sof));
    dir_.write("LANG/P_STRING.SIN", Bytes(language.sin));
    dir_.write("LANG/P_STRING.SOF", Bytes(language.sof));
    std::vector<CountryFileRecord> countries;
    for (std::uint8_t index : countryIndices) {
        CountryFileRecord record;
        record.index = index;
        countries.push_back(record);
    }
    if (!countries.empty()) dir_.write("ASSETS/WORLD/COUNTRIES.BIN", Bytes(BuildWorldFile(countries)));

    // The old base is saved before it is replaced. The path cache is dropped after the switch, so
    // that lookups made under the old folder are not reused when the new game opens its files.
    savedBase_ = platform::BaseFolder();
    platform::SetBaseFolder(dir_.path().string());
    platform::InvalidatePathCache();

    WorldSettings settings;
    settings.Reset();
    settings.language = 1;
    settings.SetLanguageDir(1, "LANG");
    world_ = std::make_unique<GameWorld>();
    // Only the string tables and the countries are wanted: the new game stops
    // at the first missing database after them.
    world_->NewGame(PackedDate::Make(2006, 6, 25), 0, nullptr, nullptr, &settings, nullptr, 0);
}

PeopleWorld::~PeopleWorld() {
    // The world goes first, while the base folder still points at its files. Since each instance
    // restores the base it found, worlds that overlap must be destroyed in reverse order of
    // creation.
    world_.reset();
    platform::SetBaseFolder(savedBase_);
    platform::InvalidatePathCache();
    SetGlobalRandomState(kInitialGlobalRandomState);
}

Club& AddTestClub(GameWorld& world, std::uint16_t index) {
    // A failed expectation does not stop the function, so the lines below run even when the slot
    // was refused. Use an index that is free and inside the table.
    EXPECT_EQ(world.Clubs().AddAt(index), index);
    Club& club = *world.Clubs().GetItem(index);
    EXPECT_EQ(club.CreateRoster(), 0);
    club.m_ref = ObjectRef(index, ObjectType::kClub);
    club.GetTeamSheet()->club = club.m_ref;
    club.m_first_kit_word = Club::SetUp::Set(club.m_first_kit_word, 1);
    return club;
}

Player& AddTestPlayer(GameWorld& world, std::uint16_t index, std::uint8_t position, std::int32_t rating) {
    EXPECT_EQ(world.Players().AddAt(index), index);
    Player& p = *world.Players().GetItem(index);
    // The qualified call runs Person's own SetRef without virtual dispatch. The reference must be
    // whole, with index and type both non-zero, for the player to count as active later.
    p.Person::SetRef(ObjectRef(index, ObjectType::kPlayer));
    p.SetPositionCode(position);
    p.SetStoredAttribute(Player::kAttributePotential, rating);
    p.SetAgeFactor(255);
    p.SetActive(1);
    return p;
}

}  // namespace varnok::test
