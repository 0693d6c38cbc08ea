#pragma once
// The manager's standing: what the people around the human manager think of
// him. Fifteen characters each have questions read from
// "ASSETS\WORLD\standing.r2". A question's opinion (0-100, higher is worse)
// is the mean of its measures' values times their weights; its reactions
// fire when the opinion crosses their threshold, not before an initial
// number of days of the game, and are then blocked for some days. Every day
// the user club's people are asked their questions. The fired reactions
// and the day counter are saved in the chunk "STANDINGS".

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/dyn_array.h"
#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class GameClock;
class WadArchive;

class ManagerStanding {
public:
    static constexpr std::int32_t kCharacters = 15;
    static constexpr std::int32_t kMeasures = 37;
    static constexpr std::int32_t kReactions = 102;
    static constexpr std::int32_t kNoCharacter = 15;
    static constexpr const char* kFileName = "ASSETS\\WORLD\\standing.r2";
    static constexpr const char* kChunkName = "STANDINGS";
    static constexpr std::int32_t kChunkRecordSize = 8;
    static constexpr std::int32_t kChunkVersion = 1;

    // Character indices.
    enum Character : std::int32_t {
        kUserPlayer = 0,
        kUserClub = 1,
        kUser = 2,
        kChairman = 3,
        kFirstTeamCoach = 4,
        kGoalkeepingCoach = 5,
        kFitnessCoach = 6,
        kCommercialManager = 7,
        kPhysio = 8,
        kScout = 9,
        kBackgroundPlayer = 10,
        kSupporters = 11,
        kSecretary = 12,
        kBackgroundClub = 13,
        kYouthCoach = 14,
    };

    // A measure: the subject's dissatisfaction 0-100, or -1 when it does
    // not apply.
    using MeasureFn = std::int32_t (*)(ObjectRef subject);
    // A reaction: the subject and the opinion; 1 when it acted.
    using ReactionFn = std::int32_t (*)(ObjectRef subject, std::int32_t opinion);

    struct Opinion {
        std::int32_t measure = 0;
        float weight = 0.0f;
    };
    // A reaction word: bits 0-7 block days, 8-14 initial block days, 15-22
    // function (0-101), 23-24 sign (0 below, 1 above, 2 equal), 25-31 value.
    struct Question {
        std::vector<Opinion> opinions;
        std::vector<std::uint32_t> reactions;
    };
    struct Fired {
        ObjectRef subject;
        std::uint8_t question = 0;
        std::uint8_t reaction = 0;
        std::uint8_t days = 0;   // 7 bits
        std::uint8_t block = 0;  // 7 bits
    };

    static std::uint32_t BlockDays(std::uint32_t word) { return word & 0xFFu; }
    static std::uint32_t InitialBlock(std::uint32_t word) { return (word >> 8) & 0x7Fu; }
    static std::uint32_t Function(std::uint32_t word) { return (word >> 15) & 0xFFu; }
    static std::uint32_t Sign(std::uint32_t word) { return (word >> 23) & 0x3u; }
    static std::uint32_t Value(std::uint32_t word) { return (word >> 25) & 0x7Fu; }
    // Packs the five figures, each masked to its width.
    static std::uint32_t PackReaction(std::uint32_t block, std::uint32_t initialBlock, std::uint32_t function,
                                      std::uint32_t sign, std::uint32_t value);

    ManagerStanding();

    // Reads the questions (a missing or unreadable file leaves the
    // characters without questions), then installs the measures; 1.
    std::int32_t Load(WadArchive* archive);
    // The same from the file's bytes.
    std::int32_t LoadFromBytes(std::span<const std::uint8_t> file);
    // Measures, questions, fired records and the day counter cleared.
    void Reset();
    // On a new day: the day tick, the subjects refreshed, every subject's
    // questions processed; 0.
    std::int32_t DailyUpdate(const GameClock& clock);

    // The opinion of the subject's character on its question n: 0.0 without
    // a character or such a question; -1.0 when no measure gives a value.
    float GetQuestionOpinion(ObjectRef subject, std::int32_t n) const;
    // The character of a subject (kNoCharacter for none).
    static std::int32_t CharacterOfRef(ObjectRef subject);
    // The subject lists from the current user's club.
    void RefreshSubjects();
    // Runs one question for one subject (the daily pass's step).
    void ProcessQuestion(ObjectRef subject, std::int32_t n);

    // The STANDINGS chunk body: the day counter, then 8 bytes per fired
    // record. Loading clears the fired records first; false on short data.
    void SaveChunk(ByteWriter& out) const;
    bool LoadChunk(ByteReader& in, std::int32_t count);

    // Character and question access, for the tests and the report.
    const std::vector<Question>& Questions(std::int32_t character) const;
    std::vector<Question>& MutableQuestions(std::int32_t character);
    const std::vector<Fired>& FiredList() const { return fired_; }
    std::int32_t DayCounter() const { return dayCounter_; }
    void SetDayCounter(std::int32_t days) { dayCounter_ = days; }
    MeasureFn Measure(std::int32_t character, std::int32_t measure) const;
    void SetMeasure(std::int32_t character, std::int32_t measure, MeasureFn fn);
    ReactionFn Reaction(std::int32_t index) const;
    void SetReaction(std::int32_t index, ReactionFn fn);
    // The measures of every character (standing_measures.cpp).
    void InstallMeasures();
    // The reaction table (standing_reactions.cpp).
    void InstallReactions();
    // The reaction a question chooses for an opinion: its index in the
    // question, -1 for none.
    std::int32_t ChooseReaction(const Question& question, std::int32_t opinion) const;

    const RefList& Players() const { return players_; }
    ObjectRef ClubRef() const { return club_; }
    ObjectRef ChairmanRef() const { return chairman_; }
    // The job-offer switch: cleared every day while the user has no club.
    bool JobOfferSwitch() const { return jobOfferSwitch_; }
    void SetJobOfferSwitch(bool on) { jobOfferSwitch_ = on; }
    void ClearJobOfferSwitch() { jobOfferSwitch_ = false; }

    // Why the last load found no questions ("" when it did).
    const std::string& LoadNote() const { return loadNote_; }

    static const char* CharacterName(std::int32_t character);

private:
    float QuestionOpinion(ObjectRef subject, std::int32_t character, const Question& question) const;
    Fired* FindFired(ObjectRef subject, std::int32_t question, std::int32_t reaction);
    bool AnyFired(ObjectRef subject, std::int32_t question) const;
    void ProcessList(const RefList& list, std::int32_t questions);

    std::array<std::array<MeasureFn, kMeasures>, kCharacters> measures_{};
    std::array<std::vector<Question>, kCharacters> questions_;
    std::array<ReactionFn, kReactions> reactions_{};
    std::vector<Fired> fired_;
    RefList players_;
    RefList scouts_;
    RefList coaches_;
    RefList physios_;
    RefList commercialManagers_;
    ObjectRef club_;
    ObjectRef chairman_;
    std::int32_t dayCounter_ = 0;
    bool jobOfferSwitch_ = false;
    std::string loadNote_;
};

}  // namespace varnok
