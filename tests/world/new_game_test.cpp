/*
 * Starts new games on a small set of world files in a temporary folder and checks what comes out.
 * A fixture test writes small_ into dir_, damages or leaves out files if it needs to, and only
 * then calls StartGame, because the files are read during that call. Results are seen through the
 * return code, the progress() and log() lines, the world's tables, and globals such as
 * LanguageStrings and the random state. The record tests at the end need no world: they run the
 * file records and the in-memory loaders directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "base/string_table.h"
#include "tests/world/small_world.h"
#include "world/city.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/stadium.h"

using namespace varnok;
using varnok::test::SmallWorld;
using varnok::test::TempDir;

namespace {

// StartGame and the clock checks share this date, so the expected minutes follow it if it changes.
const PackedDate kStart = PackedDate::Make(2006, 6, 25);

class NewGameTest : public varnok::test::WorldFolderTest {
protected:
    // Hands back NewGame's own code, which is 0 when the game has started and kNewGameFailed when
    // a required stage failed. Null settings leave the world on its defaults.
    std::int32_t StartGame(GameWorld& world, std::uint32_t seed = 7,
                           const WorldSettings* settings = nullptr) {
        return world.NewGame(kStart, seed, nullptr, nullptr, settings, nullptr, 0);
    }
    SmallWorld small_;
};

TEST_F(NewGameTest, RunsItsStagesInOrderAndStartsTheGame) {
    small_.WriteTo(dir_);
    GameWorld world;
    ASSERT_EQ(StartGame(world), 0);

    // The whole list is compared, so a new, renamed or moved stage must be entered here. A stage
    // without an "OK" has not necessarily failed: the cities load and print none, just like the
    // tactics stage, which does fail. The countries line is also the one stage name that ends
    // without a line break.
    const std::vector<std::string> expected{"Init m_strings\n",
                                            "Init m_pstrings\n",
                                            "Init m_informer\n",
                                            "Initialising Countries",
                                            "PnP Initialise Cities\n",
                                            "PnP Initialise Tactics\n",
                                            "PnP Initialise Stadiums\n",
                                            "OK\n",
                                            "PnP Initialise Managers\n",
                                            "OK\n",
                                            "Part 1 - Initialise PNP Competitions\n",
                                            "OK\n",
                                            "PnP Initialise Competition System\n",
                                            "OK\n",
                                            "PnP Initialise Clubs\n",
                                            "OK\n",
                                            "PnP Initialise Players\n",
                                            "OK\n",
                                            "Init Emotions\n",
                                            "Initialising Users\n",
                                            "OK\n",
                                            "Init contracts\n",
                                            "Init facilities\n",
                                            "Init loan offers\n",
                                            "Init m_tvcontract\n",
                                            "Initialising Standings\n",
                                            "OK\n"};
    EXPECT_EQ(progress(), expected);
    // The small world has no message files, no tactics file and no
    // standing file; those are the only things logged.
    ASSERT_EQ(log().size(), 3u);
    // The message file is reported first because the informer stage comes before tactics and
    // standings.
    EXPECT_NE(log().front().find("MESSAGES.BIN"), std::string::npos) << log().front();
    EXPECT_TRUE(Logged({"PnP Initialise Tactics", "Problem", "result 13"}));
    EXPECT_TRUE(Logged({"Initialising Standings", "standing.r2"}));
    // The tactics and standings problems logged above do not keep the game from starting.
    EXPECT_EQ(world.GameStarted(), 1);
    EXPECT_EQ(CurrentWorld(), &world);

    EXPECT_EQ(world.Countries().UsedCount(), 2);
    EXPECT_EQ(world.Cities().UsedCount(), 2);
    EXPECT_EQ(world.Stadiums().UsedCount(), 1);
    EXPECT_EQ(world.Managers().UsedCount(), 2);
    EXPECT_STREQ(world.Managers().Name(), "PnP Managers");
    EXPECT_STREQ(world.Countries().Name(), "Countries");
    EXPECT_STREQ(world.Cities().Name(), "Cities");
    ASSERT_NE(WorldStrings(), nullptr);
    EXPECT_STREQ(world.Cities().GetItem(1)->GetName(), "Ashby");
    ASSERT_NE(LanguageStrings(), nullptr);
    EXPECT_STREQ(LanguageStrings()->GetString(8), "January");

    PackedDate start = kStart;
    // The clock starts at the start date counted in minutes, while the previous time is still zero
    // because nothing has advanced it.
    EXPECT_EQ(world.Clock().GetMinutes(), start.ToMinutes());
    EXPECT_EQ(world.Clock().GetPreviousMinutes(), 0u);
    EXPECT_EQ(world.Clock().Date().Value(), kStart.Value());
}

// The bytes of a file with its last three bytes cut off (none left of a
// shorter one).
std::string Cut(std::vector<std::uint8_t> file) {
    file.resize(file.size() > 3 ? file.size() - 3 : 0);
    return std::string(file.begin(), file.end());
}

// A failure in either of these two stages ends the new game. NewGame returns the same
// kNewGameFailed in every case, while the log keeps the loader's own code, for example 13 for a
// missing country file, 21 for a missing city file and 4 for damaged contents.
TEST_F(NewGameTest, FailsWithFourWhenTheCountryOrCityDatabaseCannotBeLoaded) {
    struct Case {
        const char* name;
        const char* stage;
        std::int32_t result;
        // Runs after the intact files are written, and gets the source records so that it can
        // build a damaged file from them. A plain function pointer is enough because the lambdas
        // capture nothing.
        void (*damage)(const TempDir& dir, const SmallWorld& world);
    };
    const Case cases[] = {
        {"missing countries", "Initialising Countries", 13,
         [](const TempDir& d, const SmallWorld&) {
             std::filesystem::remove(d.path() / "ASSETS/WORLD/COUNTRIES.BIN");
         }},
        {"truncated countries", "Initialising Countries", 4,
         [](const TempDir& d, const SmallWorld& w) {
             d.write("ASSETS/WORLD/COUNTRIES.BIN", Cut(BuildWorldFile(w.countries)));
         }},
        {"shorter than the header", "Initialising Countries", 4,
         [](const TempDir& d, const SmallWorld&) { d.write("ASSETS/WORLD/COUNTRIES.BIN", "short"); }},
        {"country index twice", "Initialising Countries", 4,
         [](const TempDir& d, const SmallWorld& w) {
             // Works on a copy, since changing small_ itself would carry the duplicate index into
             // the cases that follow.
             auto twice = w.countries;
             twice[1].index = twice[0].index;
             auto bytes = BuildWorldFile(twice);
             d.write("ASSETS/WORLD/COUNTRIES.BIN", std::string(bytes.begin(), bytes.end()));
         }},
        {"missing cities", "PnP Initialise Cities", 21,
         [](const TempDir& d, const SmallWorld&) {
             std::filesystem::remove(d.path() / "ASSETS/WORLD/CITIES.BIN");
         }},
        {"truncated cities", "PnP Initialise Cities", 4,
         [](const TempDir& d, const SmallWorld& w) {
             d.write("ASSETS/WORLD/CITIES.BIN", Cut(BuildWorldFile(w.cities)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the files afresh on each pass, which undoes the damage of the case before;
        // otherwise a removed country file would stop the city cases too early.
        small_.WriteTo(dir_);
        c.damage(dir_, small_);
        // Files have been removed and rewritten since the last pass, so paths remembered from it
        // may no longer be right.
        platform::InvalidatePathCache();
        // The lines pile up over the passes, and the checks below look at the end of the list and
        // search the log, so both must hold this case alone.
        progress().clear();
        log().clear();

        GameWorld world;
        EXPECT_EQ(StartGame(world), GameWorld::kNewGameFailed);
        EXPECT_EQ(world.GameStarted(), 0);
        // Guards the size() - 2 below, which would wrap around on a shorter list.
        ASSERT_GE(progress().size(), 2u);
        EXPECT_EQ(progress().back(), "Problem\n");
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix. It lets the stage names above leave out the line break that the cities line ends
        // with.
        EXPECT_EQ(progress()[progress().size() - 2].rfind(c.stage, 0), 0u)
            << progress()[progress().size() - 2];
        // The failure reaches the log, with the loader's code.
        EXPECT_TRUE(Logged({c.stage, "Problem", "result " + std::to_string(c.result)}));
        // No later stage ran.
        EXPECT_EQ(world.Stadiums().UsedCount(), 0);
    }
}

TEST_F(NewGameTest, LaterStageAndStringTableFailuresAreLoggedButNotFatal) {
    // The listed files are left out of the folder, so one numbered stage and one string table fail
    // in the same game.
    small_.WriteTo(dir_, {"ASSETS/WORLD/STADIUMS.BIN", "english/P_STRING.SOF"});
    GameWorld world;
    ASSERT_EQ(StartGame(world), 0);
    EXPECT_EQ(world.GameStarted(), 1);
    // The stadium stage announces itself and reports no "OK"; the next stage follows.
    const auto& lines = progress();
    auto stadiums = std::find(lines.begin(), lines.end(), "PnP Initialise Stadiums\n");
    ASSERT_NE(stadiums, lines.end());
    // The stage line must not be the last one, because the next check reads the line after it.
    ASSERT_NE(stadiums + 1, lines.end());
    EXPECT_EQ(*(stadiums + 1), "PnP Initialise Managers\n");
    EXPECT_TRUE(Logged({"PnP Initialise Stadiums", "Problem", "result 13"}));
    EXPECT_TRUE(Logged({"Init m_pstrings", "P_STRING.SOF"}));
    // The table object exists even though its file was not loaded, so callers get a null string
    // and not a null table.
    ASSERT_NE(LanguageStrings(), nullptr);
    EXPECT_EQ(LanguageStrings()->GetString(8), nullptr);
}

// The world keeps the seed it was given, except that 0 becomes 54321, while the generator takes
// only the low 31 bits. So 0x80000005 stays whole as the world seed but gives state 5.
TEST_F(NewGameTest, SeedsTheGlobalGenerator) {
    small_.WriteTo(dir_);
    struct Case {
        std::uint32_t seed, worldSeed, state;
    } cases[] = {
        {0, 54321, 54321},
        {12345, 12345, 12345},
        {0x80000005u, 0x80000005u, 5},
        // The low 31 bits are 0, which would stall the generator.
        {0x80000000u, 0x80000000u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Leaves a state that no case expects, so a new game that failed to seed the generator
        // could not pass on the value of the case before.
        SetGlobalRandomState(99);
        GameWorld world;
        ASSERT_EQ(StartGame(world, c.seed), 0);
        EXPECT_EQ(world.WorldSeed(), c.worldSeed);
        EXPECT_EQ(GlobalRandomState(), c.state);
    }
    // The same seed gives the same sequence.
    GameWorld world;
    // The same world is started again without being rebuilt, so the second start must reseed the
    // generator after the draw made in between.
    StartGame(world, 424242);
    std::uint32_t first = NextGlobalRandom();
    StartGame(world, 424242);
    EXPECT_EQ(NextGlobalRandom(), first);
}

// One world is started four times here, so each start also has to replace the language table that
// the one before it loaded.
TEST_F(NewGameTest, SettingsChooseTheLanguageTables) {
    small_.WriteTo(dir_);
    GameWorld world;
    ASSERT_EQ(StartGame(world), 0);
    EXPECT_EQ(world.Language(), 1);
    EXPECT_STREQ(world.Settings().languageDirs[3], ".\\german");
    // An empty entry means that the language has no folder; language 7 is used for that case at
    // the end of this test.
    EXPECT_STREQ(world.Settings().languageDirs[6], "");
    EXPECT_STREQ(world.Settings().languageDirs[7], "");

    // The world's own settings may be passed back in; they are copied whole.
    world.Settings().language = 2;
    WorldSettings french = world.Settings();
    ASSERT_EQ(StartGame(world, 7, &french), 0);
    EXPECT_EQ(world.Language(), 2);
    EXPECT_STREQ(LanguageStrings()->GetString(8), "janvier");
    EXPECT_STREQ(world.Countries().GetItem(3)->GetName(), "Norlande");

    world.Settings().language = 4;
    // The argument is the world's own settings object, so NewGame must not clear its settings
    // before it has taken the values from them, or language 4 would be lost.
    ASSERT_EQ(StartGame(world, 7, &world.Settings()), 0);
    EXPECT_EQ(world.Language(), 4);
    EXPECT_STREQ(world.Countries().GetItem(3)->GetName(), "Norlandia");

    // A language without a folder loads no language table and says so.
    WorldSettings dutch;
    dutch.language = 7;
    // Drops what the earlier starts logged, so the message found below must come from this one.
    log().clear();
    ASSERT_EQ(StartGame(world, 7, &dutch), 0);
    EXPECT_TRUE(Logged({"Init m_pstrings", "no folder for language 7"}));
    EXPECT_EQ(LanguageStrings()->GetCount(), 0);
    // The country still has a name although the language table is empty, so its name does not come
    // from that table. Language 7 ends up with the same name as language 1.
    EXPECT_STREQ(world.Countries().GetItem(3)->GetName(), "Norland");
}

TEST_F(NewGameTest, CountryAndCityRecordsFillTheirObjects) {
    small_.countries.push_back({1, 1, 1, 1, 1, 1, 0, 0, 0});  // index 0: skipped
    // The fields are capacity, name, club 12, index 9 and city 0. The capacity is the largest that
    // fits in 17 bits, so a narrower field would show up in the check below.
    small_.stadiums.push_back({0x1FFFF, SmallWorld::kAshbyPark, 12, 9, 0});
    small_.WriteTo(dir_);
    GameWorld world;
    ASSERT_EQ(StartGame(world), 0);

    // Three country records were written, and the one with index 0 takes no slot.
    EXPECT_EQ(world.Countries().UsedCount(), 2);
    const Country* norland = world.Countries().GetItem(3);
    ASSERT_NE(norland, nullptr);
    EXPECT_EQ(norland->ref, ObjectRef(3, 18));
    EXPECT_EQ(norland->NameIdForLanguage(1), SmallWorld::kNorland);
    EXPECT_EQ(norland->NameIdForLanguage(3), SmallWorld::kNorlandDe);
    // Languages 5 and 6 give the same name number as language 1, unlike language 3, which has its
    // own.
    EXPECT_EQ(norland->NameIdForLanguage(5), SmallWorld::kNorland);
    EXPECT_EQ(norland->NameIdForLanguage(6), SmallWorld::kNorland);
    EXPECT_EQ(norland->valueA, 9);
    EXPECT_EQ(norland->valueB, 40);
    EXPECT_EQ(norland->valueC, 1200);
    EXPECT_EQ(norland->flags, Country::kFlagLoaded | Country::kFlagModeOnePass);
    EXPECT_STREQ(norland->GetName(), "Norland");
    EXPECT_STREQ(norland->GetNationality(), "Norlandish");

    const City* ashby = world.Cities().GetItem(1);
    ASSERT_NE(ashby, nullptr);
    EXPECT_EQ(ashby->ref, ObjectRef(1, 17));
    EXPECT_EQ(ashby->countryIndex, 3);
    EXPECT_EQ(ashby->packedValue, 0x123456u);
    EXPECT_EQ(ashby->loaded, 1);
    EXPECT_EQ(ashby->named, 1);

    const Stadium* park = world.Stadiums().GetItem(5);
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(park->ref, ObjectRef(5, 16));
    // The record holds only the city's index; the loader pairs it with type 17 to make the
    // reference. A zero index, as in the second stadium, leaves the type at 0 instead.
    EXPECT_EQ(park->city, ObjectRef(1, 17));
    EXPECT_EQ(park->club.type, 0);  // no club
    EXPECT_EQ(park->capacity, 30000);
    EXPECT_EQ(park->valid, 1);
    EXPECT_EQ(park->loaded, 1);
    EXPECT_STREQ(park->GetName(), "Ashby Park");
    const Stadium* ground = world.Stadiums().GetItem(9);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->club, ObjectRef(12, 15));
    EXPECT_EQ(ground->city.type, 0);  // no city
    EXPECT_EQ(ground->capacity, 0x1FFFF);
}

// Each record is filled with values too wide for some of its fields, written, and read back.
// Fields that fit must return unchanged, and the others must lose only their high bits.
TEST(WorldFileRecords, ReadBackWhatTheyWriteAndCutFieldsToTheirWidths) {
    CountryFileRecord country{100, 101, 0xBEEF, 102, 103, 104, 144, 0xFF, 0xFF};
    ByteWriter out;
    country.Write(out);
    ASSERT_EQ(out.size(), CountryFileRecord::kSize);
    EXPECT_EQ(out.data()[14], 144);
    // The byte 0xFF is cut to seven bits here and to five bits in the next byte, giving 0x7F and
    // 0x1F.
    EXPECT_EQ(out.data()[15], 0x7F);
    EXPECT_EQ(out.data()[16], 0x1F);
    ByteReader in(out.data());
    CountryFileRecord back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.valueC, 0xBEEF);
    EXPECT_EQ(back.nameId4, 104);
    EXPECT_EQ(back.valueB, 0x7F);
    EXPECT_EQ(back.valueA, 0x1F);

    CityFileRecord city{0xFFFFFFFFu, 200, 300, 0xFFFF};
    ByteWriter cityOut;
    city.Write(cityOut);
    ASSERT_EQ(cityOut.size(), CityFileRecord::kSize);
    ByteReader cityIn(cityOut.data());
    CityFileRecord cityBack;
    ASSERT_TRUE(cityBack.Read(cityIn));
    // The packed value keeps 24 bits, and the index below keeps ten, so 0xFFFF comes back as
    // 0x3FF.
    EXPECT_EQ(cityBack.packedValue, 0xFFFFFFu);
    EXPECT_EQ(cityBack.countryIndex, 200);
    EXPECT_EQ(cityBack.nameId, 300);
    EXPECT_EQ(cityBack.index, 0x3FF);

    // The index is too wide while the city index 0x2AB just fits in ten bits. Reading 0x2AB back
    // shows that the cut index does not disturb it.
    StadiumFileRecord stadium{0xFFFFFFFFu, 5, 6, 0xFFFF, 0x2AB};
    ByteWriter stadiumOut;
    stadium.Write(stadiumOut);
    ByteReader stadiumIn(stadiumOut.data());
    StadiumFileRecord stadiumBack;
    ASSERT_TRUE(stadiumBack.Read(stadiumIn));
    EXPECT_EQ(stadiumBack.capacity, 0x1FFFFu);
    EXPECT_EQ(stadiumBack.index, 0x3FF);
    EXPECT_EQ(stadiumBack.cityIndex, 0x2AB);

    // A short record fails its reader.
    ByteReader shortIn(out.data().data(), CountryFileRecord::kSize - 1);
    EXPECT_FALSE(back.Read(shortIn));
    EXPECT_FALSE(shortIn.ok());
}

// Each number is the first one past the end of its table, so a check that is off by one would let
// it through. The refusal is the same code 4 that damaged files give.
TEST(WorldFileRecords, LoadersRefuseIndicesOutsideTheirTables) {
    struct Case {
        const char* name;
        std::int32_t (*load)();
    } cases[] = {
        {"country 145",
         [] {
             CountryTable t;
             auto f = BuildWorldFile(std::vector<CountryFileRecord>{{1, 2, 0, 1, 1, 1, 145, 0, 0}});
             return LoadCountriesFromMemory(t, f.data(), f.size());
         }},
        {"city 674",
         [] {
             CityTable t;
             auto f = BuildWorldFile(std::vector<CityFileRecord>{{0, 1, 1, 674}});
             return LoadCitiesFromMemory(t, f.data(), f.size());
         }},
        {"stadium 988",
         [] {
             StadiumTable t;
             auto f = BuildWorldFile(std::vector<StadiumFileRecord>{{1, 1, 0, 988, 0}});
             return LoadStadiumsFromMemory(t, f.data(), f.size());
         }},
        {"null file",
         [] {
             CountryTable t;
             // The size is not zero, so the loader has to look at the pointer itself and cannot
             // rely on an empty length.
             return LoadCountriesFromMemory(t, nullptr, 40);
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.load(), 4) << c.name;

    // The last slots are usable.
    CountryTable countries;
    // Index 144 is the last country slot, one below the 145 refused above, and together they fix
    // the limit from both sides.
    auto f = BuildWorldFile(std::vector<CountryFileRecord>{{1, 2, 0, 1, 1, 1, 144, 0, 0}});
    EXPECT_EQ(LoadCountriesFromMemory(countries, f.data(), f.size()), 0);
    EXPECT_NE(countries.GetItem(144), nullptr);
}

}  // namespace
