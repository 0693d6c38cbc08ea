/*
 * Checks the table that describes object type codes and the functions that turn a reference, an
 * index with a type, into an object, a related place or a name. The first tests read the
 * descriptor table and need no world. The others load a small world in SetUp, and the refs
 * functions find it through the current world and not through an argument, so their results depend
 * on world_ being alive. Several tests change loaded objects in place, which is harmless to the
 * rest because each test builds its own world.
 */
#include "base/object_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/object_ref.h"
#include "tests/world/small_world.h"
#include "world/city.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {
namespace {

TEST(ObjectTypes, DescriptorTableIsWellFormed) {
    const std::set<int> persons = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 23, 26};
    // Codes 45 to 60 are unnamed as well; the loop below adds them as a range.
    const std::set<int> unnamed = {0, 28, 38, 39, 40, 62, 63, 64};
    const ObjectTypeInfo* table = ObjectTypeTable();
    std::set<std::uint32_t> ownNames;
    int named = 0;
    for (int code = 0; code < kObjectTypeCount; ++code) {
        const ObjectTypeInfo& info = table[code];
        SCOPED_TRACE(code);
        EXPECT_EQ(info.code, code);
        // The lookup must return the table's own entry, not a copy, so the addresses are compared.
        EXPECT_EQ(&GetObjectTypeInfo(static_cast<std::uint8_t>(code)), &info);
        EXPECT_EQ(info.flags & ~ObjectTypeInfo::kPerson, 0u);
        EXPECT_EQ(IsPersonType(static_cast<std::uint8_t>(code)), persons.count(code) == 1);
        EXPECT_NE(info.nameId, 0u);
        bool shouldBeUnnamed = unnamed.count(code) == 1 || (code >= 45 && code <= 60);
        if (shouldBeUnnamed) {
            EXPECT_EQ(info.nameId, kUnnamedTypeTextId);
        } else {
            EXPECT_NE(info.nameId, kUnnamedTypeTextId);
            // The insertion reports false for a number already in the set, which catches two types
            // that share a name text.
            EXPECT_TRUE(ownNames.insert(info.nameId).second) << "text " << info.nameId << " names two types";
            ++named;
        }
    }
    // Of the 65 codes, 8 are in the unnamed set and 16 lie in 45 to 60, which leaves 65 - 24 = 41.
    EXPECT_EQ(named, 41);
    // Spot checks of the named texts.
    EXPECT_EQ(GetObjectTypeInfo(ObjectType::kPlayer).nameId, 319u);
    EXPECT_EQ(GetObjectTypeInfo(ObjectType::kClub).nameId, 904u);
    EXPECT_EQ(GetObjectTypeInfo(ObjectType::kTactic).nameId, 144u);
    EXPECT_EQ(GetObjectTypeInfo(ObjectType::kGeneralNews).nameId, 795u);
    // Codes beyond the table (damaged data) read as an unnamed non-person type.
    for (int code : {65, 128, 255}) {
        EXPECT_EQ(GetObjectTypeInfo(static_cast<std::uint8_t>(code)).nameId, kUnnamedTypeTextId);
        EXPECT_FALSE(IsPersonType(static_cast<std::uint8_t>(code)));
    }
    // Type 0 has a fixed name and needs no string table; the country type needs one and gives null
    // without it.
    EXPECT_STREQ(ObjectTypeName(0, nullptr), " ");
    EXPECT_EQ(ObjectTypeName(18, nullptr), nullptr);
}

// The offer list holds six codes, two of them apart from the run 29..33; the
// codes beside each end (the finance record, the public, the inbox message,
// the news) are no offers.
TEST(ObjectTypes, OfferCodesAreExactlyTheOfferListOnes) {
    const std::set<int> offers = {29, 30, 31, 32, 33, 60};
    // Runs through every value a type byte can hold, so codes beyond the descriptor table are
    // covered too.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(IsOfferType(static_cast<std::uint8_t>(code)), offers.count(code) == 1) << code;
    }
}

// A small world loaded through a new game, with the type names in its
// language table.
class ObjectResolveTest : public test::WorldFolderTest {
protected:
    void SetUp() override {
        test::WorldFolderTest::SetUp();
        test::SmallWorld data;
        // The list must reach past 904, the highest number assigned below, because the texts are
        // stored by direct indexing.
        data.englishTexts.resize(927);
        const std::pair<int, const char*> typeNames[] = {
            {236, "Stadium"}, {306, "Unknown"}, {324, "Agent"},
            {412, "City"},    {413, "Country"}, {904, "Club"},
        };
        for (const auto& [id, text] : typeNames) data.englishTexts[id] = text;
        // The country the public belongs to.
        data.countries.push_back({test::SmallWorld::kSouthmark, test::SmallWorld::kSouthmarkish, 0, 0, 0, 0,
                                  static_cast<std::uint8_t>(kPublicCountry), 0, 0});
        data.WriteTo(dir_);
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 1, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
    }
    void TearDown() override {
        // The world goes first, while the folder it was loaded from is still set up.
        world_.reset();
        test::WorldFolderTest::TearDown();
    }

    static std::string Name(ObjectRef ref) {
        // The buffer starts with text so that a call which writes nothing can be told apart from
        // one which writes an empty name.
        char buffer[64] = "garbage";
        refs::GetName(ref, buffer, sizeof(buffer));
        return buffer;
    }

    std::unique_ptr<GameWorld> world_;
};

TEST_F(ObjectResolveTest, ExactLookupsCheckTypeIndexAndSlot) {
    GameWorld& w = *world_;
    EXPECT_EQ(refs::ToCountry({3, 18}), w.Countries().GetItem(3));
    EXPECT_NE(refs::ToCountry({3, 18}), nullptr);
    EXPECT_EQ(refs::ToCity({1, 17}), w.Cities().GetItem(1));
    EXPECT_NE(refs::ToCity({1, 17}), nullptr);
    EXPECT_NE(refs::ToStadium({5, 16}), nullptr);
    // These cover a wrong type, index 0, free slots such as country 4, and the first index past
    // each table: 145, 674 and 988. Every one must fail in all three lookups, including those of
    // another type.
    const ObjectRef misses[] = {
        {3, 17}, {3, 15}, {0, 18}, {4, 18}, {144, 18}, {145, 18}, {65535, 18}, {674, 17}, {988, 16}, {1, 16},
    };
    for (ObjectRef ref : misses) {
        EXPECT_EQ(refs::ToCountry(ref), nullptr) << ref.index << "/" << int(ref.type);
        EXPECT_EQ(refs::ToCity(ref), nullptr) << ref.index << "/" << int(ref.type);
        EXPECT_EQ(refs::ToStadium(ref), nullptr) << ref.index << "/" << int(ref.type);
    }
}

TEST_F(ObjectResolveTest, RelatedCountryCityAndStadium) {
    GameWorld& w = *world_;
    EXPECT_EQ(refs::GetCountry({3, 18}), w.Countries().GetItem(3));
    EXPECT_EQ(refs::GetCountry({1, 17}), w.Countries().GetItem(3));  // Ashby lies in country 3
    EXPECT_EQ(refs::GetCountry({2, 17}), w.Countries().GetItem(7));
    EXPECT_EQ(refs::GetCountry({9, 17}), nullptr);  // no such city
    // For type 34 the index only has to be nonzero; it selects no slot, so even 65535 gives the
    // public's country.
    for (std::uint16_t index : {1, 500, 65535}) {
        EXPECT_EQ(refs::GetCountry({index, 34}), w.Countries().GetItem(kPublicCountry));
    }
    // Without this the comparisons above would also hold if both sides were null.
    EXPECT_NE(w.Countries().GetItem(kPublicCountry), nullptr);
    EXPECT_EQ(refs::GetCountry({0, 34}), nullptr);
    // An agent carries the person mark but nothing resolves it.
    EXPECT_TRUE(IsPersonType(ObjectType::kAgent));
    EXPECT_EQ(refs::GetCountry({4, 9}), nullptr);

    EXPECT_EQ(refs::GetCity({1, 17}), w.Cities().GetItem(1));
    EXPECT_EQ(refs::GetCity({0, 17}), nullptr);
    EXPECT_EQ(refs::GetStadium({5, 16}), w.Stadiums().GetItem(5));
    EXPECT_EQ(refs::GetStadium({5, 17}), nullptr);

    // A city naming a country that does not exist.
    w.Cities().GetItem(2)->countryIndex = 100;
    EXPECT_EQ(refs::GetCountry({2, 17}), nullptr);
}

TEST_F(ObjectResolveTest, NamesFallBackToTheTypeName) {
    GameWorld& w = *world_;
    EXPECT_EQ(Name({3, 18}), "Norland");
    EXPECT_EQ(Name({1, 17}), "Ashby");
    EXPECT_EQ(Name({5, 16}), "Ashby Park");
    EXPECT_EQ(Name({0, 0}), " ");
    EXPECT_EQ(Name({7, 0}), " ");
    EXPECT_EQ(Name({4, 9}), "Agent");     // a person type without a resolver
    EXPECT_EQ(Name({2, 45}), "Unknown");  // text 306
    EXPECT_EQ(Name({2, 200}), "Unknown");
    EXPECT_EQ(Name({99, 18}), "Country");  // free slot
    EXPECT_EQ(Name({0, 17}), "City");

    // The stadium is still in its slot, but once its mark is cleared its own name is no longer
    // used. The city and the country below behave the same way with their marks.
    w.Stadiums().GetItem(5)->valid = 0;
    EXPECT_EQ(Name({5, 16}), "Stadium");
    w.Cities().GetItem(1)->named = 0;
    EXPECT_EQ(Name({1, 17}), "City");
    w.Countries().GetItem(3)->flags &= ~Country::kFlagLoaded;
    EXPECT_EQ(Name({3, 18}), "Country");

    EXPECT_STREQ(refs::GetTypeName({1, 0}), " ");
    EXPECT_STREQ(refs::GetTypeName({1, 15}), "Club");

    // Five bytes leave room for four letters and the terminator, so "Southmark" is cut to "Sout".
    char small[5];
    refs::GetName({7, 18}, small, sizeof(small));
    EXPECT_STREQ(small, "Sout");
    refs::GetName({7, 18}, nullptr, 10);  // nothing happens
    refs::GetName({7, 18}, small, 0);
    EXPECT_STREQ(small, "Sout");
}

TEST_F(ObjectResolveTest, NothingResolvesWithoutAWorld) {
    // The files and the loaded data are gone with the world, so type names have no string table to
    // come from. Only type 0 still has its fixed name, and GetName writes an empty string over the
    // buffer.
    world_.reset();
    EXPECT_EQ(CurrentWorld(), nullptr);
    EXPECT_EQ(refs::ToCountry({3, 18}), nullptr);
    EXPECT_EQ(refs::GetCountry({1, 17}), nullptr);
    EXPECT_EQ(refs::GetCountry({1, 34}), nullptr);
    EXPECT_EQ(refs::ToStadium({5, 16}), nullptr);
    EXPECT_EQ(refs::GetTypeName({3, 18}), nullptr);
    EXPECT_STREQ(refs::GetTypeName({3, 0}), " ");
    EXPECT_EQ(Name({3, 18}), "");
}

}  // namespace
}  // namespace varnok
