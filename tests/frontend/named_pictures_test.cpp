// The pictures the data fields name by file name are found by the UI's
// picture search in the sample data set: the portraits of every kind of
// person at every mood, every club's stadium from both sides, the three
// facilities of every club and the pitch marker of every position.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "base/object_types.h"
#include "base/wad_archive.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "engine3d/core/image.h"
#include "frontend/field_registrars.h"
#include "people/club.h"
#include "people/playing_position.h"
#include "people/portrait_name.h"
#include "tests/frontend/page_world_session.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/resource_manager.h"
#include "world/club_table.h"
#include "world/object_resolve.h"

namespace varnok::test {
namespace {

class NamedPicturesTest : public PageWorldSession {
protected:
    void SetUp() override {
        PageWorldSession::SetUp();
        if (HasFatalFailure()) return;
        frontend::RegisterDataFields(registry_);
        // The picture search reads through the UI's archive object, where
        // the sample folder's loose files win.
        System().SetArchive(&archive_);
    }
    void TearDown() override {
        System().SetArchive(nullptr);
        PageWorldSession::TearDown();
    }

    // Asks field `index` of `context` about `input`; the picture name it
    // writes ("" when the callback fails or names none).
    std::string PictureOf(std::int32_t context, std::int32_t index, ObjectRef input) {
        ui::DataFieldCallback callback = registry_.GetCallback(context, index);
        EXPECT_NE(callback, nullptr) << context << "/" << index;
        ui::cUI_FieldRequest request;
        request.inputRef = input;
        if (!callback || callback(&request) != 1) return "";
        return request.iconName.data();
    }

    // Checks the UI finds and decodes each name once; answers how many.
    std::int32_t ExpectFound(const std::set<std::string>& names) {
        for (const std::string& name : names) {
            engine::EngineImage* image = ui::LoadTextureImageByName(name.c_str());
            EXPECT_NE(image, nullptr) << "no picture \"" << name << "\"";
            if (image) engine::ImageDestroy(image);
        }
        return static_cast<std::int32_t>(names.size());
    }

    ui::cUI_DataRegistry registry_;
    WadArchive archive_;
};

TEST_F(NamedPicturesTest, EveryPortraitTheWorldCanNameIsFound) {
    std::set<std::string> names;
    // The moods span every mood word: 0 and 41..60 "Normal", 10 "VeryHappy",
    // 21 "Pleased", 61 "Sad", 81 "Angry".
    const std::int32_t moods[] = {0, 10, 21, 50, 61, 81, 100};
    const std::uint8_t kinds[] = {ObjectType::kScout, ObjectType::kCoach, ObjectType::kPhysio,
                                  ObjectType::kCommercialManager, ObjectType::kPlayer};
    for (std::uint8_t type : kinds) {
        std::int32_t made = 0;
        for (std::uint16_t index = 1; index <= 120; ++index) {
            for (std::int32_t mood : moods) {
                char name[128] = {};
                if (PortraitName(name, sizeof name, ObjectRef(index, type), mood) == 0) continue;
                names.insert(name);
                ++made;
            }
        }
        EXPECT_GT(made, 0) << "no person of type " << int{type};
    }
    const std::int32_t clubs = world_->Clubs().SlotCount();
    for (std::int32_t club = 1; club < clubs; ++club) {
        const ObjectRef chairman(static_cast<std::uint16_t>(club), ObjectType::kChairman);
        for (std::int32_t mood : moods) {
            char name[128] = {};
            if (PortraitName(name, sizeof name, chairman, mood) != 0) names.insert(name);
        }
        // The person fields show a chairman's portrait at mood 50.
        if (refs::ToClub(ObjectRef(static_cast<std::uint16_t>(club), ObjectType::kClub)))
            names.insert(PictureOf(14, 16, chairman));
    }
    char journalist[128] = {};
    ASSERT_NE(PortraitName(journalist, sizeof journalist, ObjectRef(1, 34), 50), 0);
    names.insert(journalist);
    names.erase("");
    EXPECT_GT(ExpectFound(names), 100);
}

TEST_F(NamedPicturesTest, EveryClubsStadiumAndFacilitiesAreFound) {
    std::set<std::string> names;
    const std::int32_t clubs = world_->Clubs().SlotCount();
    for (std::int32_t index = 1; index < clubs; ++index) {
        const ObjectRef club(static_cast<std::uint16_t>(index), ObjectType::kClub);
        if (!refs::ToClub(club)) continue;
        // Both views of the stadium (context 22) and the club shop, training
        // and medical centre pictures (context 25).
        for (std::int32_t field : {611, 612}) names.insert(PictureOf(22, field, club));
        for (std::int32_t field : {363, 364, 365}) names.insert(PictureOf(25, field, club));
    }
    names.erase("");
    // At least the stadium sizes and facility levels of the sample clubs.
    EXPECT_GE(ExpectFound(names), 5);
    // Every name the rules can make, whether or not a sample club has it.
    std::set<std::string> all;
    for (std::int32_t level = 1; level <= 6; ++level) {
        all.insert("S" + std::to_string(level) + "A");
        all.insert("S" + std::to_string(level) + "B");
    }
    for (const char* facility : {"CS_L1b50", "CS_L2a30", "CS_L3b70", "TF_L2c01", "TF_L2b10", "TF_L3b58",
                                 "MC_L1a75", "MC_L2b48", "MC_L3c43"})
        all.insert(facility);
    EXPECT_EQ(ExpectFound(all), 21);
}

TEST_F(NamedPicturesTest, EveryCompetitionsTrophyIsFound) {
    std::set<std::string> names;
    for (std::int32_t id = 1; id < 256; ++id) {
        const CompetitionDefinition* definition = world_->Definitions().Find(id);
        if (!definition) continue;
        // The competition's name field (context 5) shows its trophy.
        names.insert(PictureOf(5, 73, definition->GetRef()));
    }
    names.erase("");
    // League levels 1 and 2, the domestic cups and trophies and both
    // European competitions are in the sample world.
    EXPECT_GE(ExpectFound(names), 6);
}

TEST_F(NamedPicturesTest, EveryPlayersPitchMarkerIsFound) {
    std::set<std::string> names;
    for (std::uint16_t index = 1; index <= 600; ++index)
        names.insert(PictureOf(1, 690, ObjectRef(index, ObjectType::kPlayer)));
    names.erase("");
    // The sample players stand in most of the positions.
    EXPECT_GE(ExpectFound(names), 12);
    // And every position's marker in the game's language.
    std::set<std::string> all;
    for (std::uint8_t code = 1; code <= kLastPositionCode; ++code) {
        char name[128] = {};
        PlayingPosition(code).TextureKey(name, sizeof name);
        all.insert(name);
    }
    EXPECT_EQ(ExpectFound(all), 18);
}

}  // namespace
}  // namespace varnok::test
