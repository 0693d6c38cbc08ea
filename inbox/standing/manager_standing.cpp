/*
 * Turns what people around the user's club think of him into daily reactions. Loading reads, for
 * each character, a list of questions; a question weighs measures into one opinion and holds
 * reactions packed into 32-bit words. On each new day DailyUpdate ages the records of fired
 * reactions, lists the club's people afresh and asks each his questions; ProcessQuestion then
 * computes the opinion, picks a reaction, checks its block and calls its function. The day counter
 * and the fired records are the state that carries over between days, and they are what the save
 * chunk holds. Measures are installed by loading, so without a load no opinion is formed.
 */
#include "inbox/standing/manager_standing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_node_buffer.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/staff.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"
#include "world/world_data_file.h"

namespace varnok {

namespace {

// Capacities of the subject lists.
constexpr std::int32_t kPlayerCapacity = 50;
constexpr std::int32_t kScoutCapacity = 10;
constexpr std::int32_t kCoachCapacity = 10;
constexpr std::int32_t kPhysioCapacity = 5;
constexpr std::int32_t kCommercialCapacity = 5;

// Room for one kind of staff while the roster is listed.
constexpr std::int32_t kListRoom = 64;

// Questions asked per subject each day.
constexpr std::int32_t kPlayerQuestions = 10;
constexpr std::int32_t kScoutQuestions = 3;
// Indexed by the coach's role: 0 first team, 1 youth, 2 goalkeeping, 3 fitness, as CharacterOfRef
// maps them.
constexpr std::array<std::int32_t, 4> kCoachQuestionsByRole{9, 4, 4, 4};
constexpr std::int32_t kCommercialQuestions = 5;
constexpr std::int32_t kPhysioQuestions = 4;
constexpr std::int32_t kChairmanQuestions = 6;

// The chairman's decisive reactions fire once per question.
constexpr std::uint32_t kDecisiveFirst = 26;
constexpr std::uint32_t kDecisiveLast = 33;

constexpr std::uint32_t kMaxCharactersInFile = 15;
// The highest measure and function numbers the loader accepts, both inclusive.
constexpr std::int32_t kMaxMeasure = 36;
constexpr std::uint32_t kMaxFunction = 101;
// A larger list is a damaged file.
constexpr std::int32_t kMaxListed = 1000;
// The width of the initial block and value in a reaction word, and of the days and block in a
// saved record; it is also the ceiling of the day count.
constexpr std::uint32_t kSevenBits = 0x7Fu;

// Indexed by character number, the same number that selects a [pos_N] block in the file, so the
// order must not change.
constexpr const char* kCharacterNames[ManagerStanding::kCharacters] = {
    "User Player",   "User Club",          "User",       "Chairman", "First Team Coach",  "Goalkeeping Coach",
    "Fitness Coach", "Commercial Manager", "Physio",     "Scout",    "Background Player", "Supporters",
    "Secretary",     "Background Club",    "Youth Coach"};

// Every key of the file is read as text and converted; numbers stored as
// integers or reals are taken as they are.
bool ReadNumber(R2Block& block, const char* key, double& out) {
    // On failure out is left as it was, so the caller's starting value acts as the default for a
    // missing or unreadable key.
    R2Node node;
    if (!block.FindValue(key, node)) return false;
    switch (node.ValueType()) {
        case r2::kTypeInt:
            out = node.GetInt(nullptr, 0);
            return true;
        case r2::kTypeFloat:
            out = node.GetFloat(nullptr, 0.0f);
            return true;
        case r2::kTypeString: {
            BaseString text;
            node.GetStringInto(text, "");
            const char* s = text.GetText();
            if (!s || !*s) return false;
            char* end = nullptr;
            // Text after a leading number is ignored: "12 days" reads as 12, while "days" fails
            // because nothing was converted.
            out = std::strtod(s, &end);
            return end != s;
        }
        default:
            return false;
    }
}

// Missing, unreadable and negative counts become 0, so the loops they drive do not run; a fraction
// is dropped.
std::int32_t ReadCount(R2Block& block, const char* key) {
    double v = 0;
    if (!ReadNumber(block, key, v) || v < 0) return 0;
    return static_cast<std::int32_t>(std::min<double>(v, kMaxListed));
}

bool FindNumbered(R2Block& parent, const char* format, std::int32_t i, R2Block& out) {
    char name[32];
    std::snprintf(name, sizeof(name), format, i);
    parent.FindBlock(2, out, name);
    return R2BlockFound(out);
}

// Copies the first `capacity` references of the list.
void KeepFirst(const RefList& from, RefList& to, std::int32_t capacity) {
    to.SetCount(0);
    for (std::int32_t i = 0; i < from.Count() && to.Count() < capacity; ++i) to.Add(*from.At(i));
}

}  // namespace

// The fields fill the word from the bottom: block in bits 0-7, initial block 8-14, function 15-22,
// sign 23-24, value 25-31. A figure too large for its field loses its upper bits instead of
// spilling into the next one: a value of 130 is stored as 2.
std::uint32_t ManagerStanding::PackReaction(std::uint32_t block, std::uint32_t initialBlock,
                                            std::uint32_t function, std::uint32_t sign, std::uint32_t value) {
    return (block & 0xFFu) | ((initialBlock & kSevenBits) << 8) | ((function & 0xFFu) << 15) |
           ((sign & 0x3u) << 23) | ((value & kSevenBits) << 25);
}

// The reactions are installed once here, the measures only on loading. RefreshSubjects later
// relies on the staff lists' capacities set here to cut each list.
ManagerStanding::ManagerStanding() {
    InstallReactions();
    players_.Resize(kPlayerCapacity);
    scouts_.Resize(kScoutCapacity);
    coaches_.Resize(kCoachCapacity);
    physios_.Resize(kPhysioCapacity);
    commercialManagers_.Resize(kCommercialCapacity);
}

// The reaction table stays installed, but the measures and questions are gone, so nothing can fire
// until the next load. The subject lists are left alone, as the next daily update fills them anew.
void ManagerStanding::Reset() {
    for (auto& row : measures_) row.fill(nullptr);
    for (auto& list : questions_) list.clear();
    fired_.clear();
    dayCounter_ = 0;
    loadNote_.clear();
}

const char* ManagerStanding::CharacterName(std::int32_t character) {
    return character >= 0 && character < kCharacters ? kCharacterNames[character] : "None";
}

// Answers 1 even when the file is missing; the reason is then in the load note. The game goes on
// without questions, and the measures are installed all the same.
std::int32_t ManagerStanding::Load(WadArchive* archive) {
    std::vector<std::uint8_t> file;
    // The document is read into a tree of the default capacities: nothing
    // longer can load.
    constexpr std::size_t kMaxBytes = R2Tree::kHeaderBytes + 3 * std::size_t{R2Tree::kDefaultPartBytes};
    if (!ReadWorldFile(kFileName, archive, kMaxBytes, file)) {
        for (auto& list : questions_) list.clear();
        loadNote_ = std::string("no ") + kFileName;
        InstallMeasures();
        return 1;
    }
    return LoadFromBytes(file);
}

// Old questions go first, so a failed load leaves empty lists, not a mix of two files. Fired
// records and the day counter are not touched: they belong to the running game, not to the file.
std::int32_t ManagerStanding::LoadFromBytes(std::span<const std::uint8_t> file) {
    for (auto& list : questions_) list.clear();
    loadNote_.clear();
    R2Tree tree;
    tree.Init(0, 0, 0);
    if (file.empty() || !tree.LoadFromMemory(file.data(), file.size(), "standing.r2")) {
        loadNote_ = "standing.r2 is not a readable r2 document";
        InstallMeasures();
        return 1;
    }
    R2Block root;
    root.SetToRoot(tree);
    R2Block characters;
    // The block may be the root of the document or lie inside it; both forms are accepted.
    if (R2BlockFound(root) && root.NameEquals("[characters]")) {
        characters = root;
    } else if (R2BlockFound(root)) {
        root.FindBlock(2, characters, "[characters]");
    }
    if (!R2BlockFound(characters)) {
        loadNote_ = "standing.r2 has no [characters] block";
        InstallMeasures();
        return 1;
    }
    // More than 15 characters are cut to 15.
    const std::int32_t amount = std::min<std::int32_t>(ReadCount(characters, "amount"), kMaxCharactersInFile);
    // The block's number is the character's number. A missing block leaves that character without
    // questions and does not shift the ones after it.
    for (std::int32_t c = 0; c < amount; ++c) {
        R2Block pos;
        if (!FindNumbered(characters, "[pos_%d]", c, pos)) continue;
        const std::int32_t numQuestions = ReadCount(pos, "numquestions");
        for (std::int32_t q = 0; q < numQuestions; ++q) {
            Question question;
            R2Block block;
            if (FindNumbered(pos, "[question%d]", q, block)) {
                const std::int32_t numOpinions = ReadCount(block, "numopinions");
                const std::int32_t numReactions = ReadCount(block, "numreactions");
                for (std::int32_t o = 0; o < numOpinions; ++o) {
                    R2Block opinion;
                    if (!FindNumbered(block, "[opinion%d]", o, opinion)) continue;
                    // An opinion without an index keeps -1 and is skipped below. One without a
                    // weight keeps 0: it adds nothing to the sum but still counts in the divisor,
                    // and so pulls the opinion down.
                    double index = -1, weight = 0;
                    ReadNumber(opinion, "opindex", index);
                    ReadNumber(opinion, "weight", weight);
                    // An opinion naming a measure that does not exist is skipped.
                    if (index < 0 || index > kMaxMeasure) continue;
                    question.opinions.push_back(
                        {static_cast<std::int32_t>(index), static_cast<float>(weight)});
                }
                for (std::int32_t r = 0; r < numReactions; ++r) {
                    R2Block reaction;
                    if (!FindNumbered(block, "[reaction%d]", r, reaction)) continue;
                    // Only the function starts at -1, so a reaction that names none is dropped.
                    // The other figures default to 0, and a missing sign therefore means "below
                    // the value".
                    double figures[5] = {0, 0, -1, 0, 0};
                    const char* keys[5] = {"block", "initialblock", "reactionfunc", "sign", "value"};
                    for (int k = 0; k < 5; ++k) ReadNumber(reaction, keys[k], figures[k]);
                    // A reaction naming a function that does not exist is skipped.
                    if (figures[2] < 0 || figures[2] > kMaxFunction) continue;
                    // Converting a negative or too large double to an unsigned integer is
                    // undefined, so the figure is brought into the 32-bit range first;
                    // PackReaction then cuts it to the field's width.
                    const auto u = [](double v) {
                        return v < 0 ? 0u : static_cast<std::uint32_t>(std::min(v, 4.0e9));
                    };
                    question.reactions.push_back(PackReaction(u(figures[0]), u(figures[1]), u(figures[2]),
                                                              u(figures[3]), u(figures[4])));
                }
            }
            // Questions keep their numbers even when their block is missing.
            questions_[static_cast<std::size_t>(c)].push_back(std::move(question));
        }
    }
    InstallMeasures();
    return 1;
}

const std::vector<ManagerStanding::Question>& ManagerStanding::Questions(std::int32_t character) const {
    // The shared empty list lives as long as the program, so the reference returned for an unknown
    // character stays valid.
    static const std::vector<Question> kNone;
    return character >= 0 && character < kCharacters ? questions_[static_cast<std::size_t>(character)]
                                                     : kNone;
}

// Unlike Questions, a number out of range lands on the nearest character: -1 edits the list of
// character 0.
std::vector<ManagerStanding::Question>& ManagerStanding::MutableQuestions(std::int32_t character) {
    return questions_[static_cast<std::size_t>(std::clamp(character, 0, kCharacters - 1))];
}

ManagerStanding::MeasureFn ManagerStanding::Measure(std::int32_t character, std::int32_t measure) const {
    if (character < 0 || character >= kCharacters || measure < 0 || measure >= kMeasures) return nullptr;
    return measures_[static_cast<std::size_t>(character)][static_cast<std::size_t>(measure)];
}

void ManagerStanding::SetMeasure(std::int32_t character, std::int32_t measure, MeasureFn fn) {
    if (character < 0 || character >= kCharacters || measure < 0 || measure >= kMeasures) return;
    measures_[static_cast<std::size_t>(character)][static_cast<std::size_t>(measure)] = fn;
}

ManagerStanding::ReactionFn ManagerStanding::Reaction(std::int32_t index) const {
    return index >= 0 && index < kReactions ? reactions_[static_cast<std::size_t>(index)] : nullptr;
}

void ManagerStanding::SetReaction(std::int32_t index, ReactionFn fn) {
    if (index >= 0 && index < kReactions) reactions_[static_cast<std::size_t>(index)] = fn;
}

// Decides whose questions a subject is asked. kNoCharacter means none at all, which is the answer
// for a computer-run club, a coach who cannot be resolved or a role outside 0..3.
std::int32_t ManagerStanding::CharacterOfRef(ObjectRef subject) {
    switch (subject.type) {
        case ObjectType::kPlayer: {
            const Player* player = refs::ToPlayer(subject);
            GameWorld* world = CurrentWorld();
            // A player counts as the user's when some user runs his club; one who cannot be
            // resolved falls to the background players.
            if (player && world && world->Users().FindUserByClub(player->GetClubRef())) return kUserPlayer;
            return kBackgroundPlayer;
        }
        case ObjectType::kClub: {
            const Club* club = refs::ToClub(subject);
            return club && club->IsHumanManaged() ? kUserClub : kNoCharacter;
        }
        case ObjectType::kUserManager:
            return kUser;
        case ObjectType::kChairman:
            return kChairman;
        case ObjectType::kCoach: {
            const Coach* coach = refs::ToCoach(subject);
            if (!coach) return kNoCharacter;
            switch (coach->role) {
                case 0:
                    return kFirstTeamCoach;
                case 1:
                    return kYouthCoach;
                case 2:
                    return kGoalkeepingCoach;
                case 3:
                    return kFitnessCoach;
                default:
                    return kNoCharacter;
            }
        }
        case ObjectType::kCommercialManager:
            return kCommercialManager;
        case ObjectType::kPhysio:
            return kPhysio;
        case ObjectType::kScout:
            return kScout;
        case ObjectType::kSupporters:
            return kSupporters;
        default:
            return kNoCharacter;
    }
}

// Answers -1 for "no opinion": the question has no opinions, or none of its measures is installed
// and has a value. Measures of 60 with weight 1 and 40 with weight 0.5 give (60 + 20) / 2 = 40.
float ManagerStanding::QuestionOpinion(ObjectRef subject, std::int32_t character,
                                       const Question& question) const {
    if (question.opinions.empty()) return -1.0f;
    float sum = 0.0f;
    std::int32_t count = 0;
    for (const Opinion& opinion : question.opinions) {
        MeasureFn fn = Measure(character, opinion.measure);
        if (!fn) continue;
        const std::int32_t value = fn(subject);
        // A measure answering -1 does not apply to this subject; it is left out of both the sum
        // and the count.
        if (value == -1) continue;
        sum += static_cast<float>(value) * opinion.weight;
        ++count;
    }
    // The sum is divided by the number of values, not by the weights.
    return count == 0 ? -1.0f : sum / static_cast<float>(count);
}

// An unknown character or question answers 0, which differs from the -1 of a question that yields
// no opinion.
float ManagerStanding::GetQuestionOpinion(ObjectRef subject, std::int32_t n) const {
    const std::int32_t character = CharacterOfRef(subject);
    if (character == kNoCharacter) return 0.0f;
    const auto& list = Questions(character);
    if (n < 0 || n >= static_cast<std::int32_t>(list.size())) return 0.0f;
    return QuestionOpinion(subject, character, list[static_cast<std::size_t>(n)]);
}

// Picks the list position of the reaction for opinion c, or -1. Sign 2 wants c equal to the value
// and wins at once, sign 0 wants c below it and sign 1 above it. On each side the value nearest to
// c is kept. If both sides have a match, the one set last in list order wins: for c = 35 and the
// list "below 50, below 40, above 20" the answer is "above 20", and with "above 20" moved to the
// front it is "below 40".
std::int32_t ManagerStanding::ChooseReaction(const Question& question, std::int32_t c) const {
    std::int32_t chosen = -1;
    std::int32_t bestBelow = -1;
    std::int32_t bestAbove = -1;
    for (std::size_t i = 0; i < question.reactions.size(); ++i) {
        const std::uint32_t word = question.reactions[i];
        // The initial block holds a reaction back at the start: with 7 it can first be chosen when
        // the day counter stands at 8.
        if (static_cast<std::int32_t>(InitialBlock(word)) >= dayCounter_) continue;
        const std::int32_t value = static_cast<std::int32_t>(Value(word));
        switch (Sign(word)) {
            case 2:
                if (value == c) return static_cast<std::int32_t>(i);
                break;
            case 0:
                // The comparison is strict, so of two reactions with the same sign and value the
                // earlier one is kept.
                if (c < value && (bestBelow < 0 ||
                                  value < static_cast<std::int32_t>(Value(
                                              question.reactions[static_cast<std::size_t>(bestBelow)])))) {
                    bestBelow = static_cast<std::int32_t>(i);
                    chosen = bestBelow;
                }
                break;
            case 1:
                if (value < c && (bestAbove < 0 ||
                                  value > static_cast<std::int32_t>(Value(
                                              question.reactions[static_cast<std::size_t>(bestAbove)])))) {
                    bestAbove = static_cast<std::int32_t>(i);
                    chosen = bestAbove;
                }
                break;
            default:
                break;
        }
    }
    return chosen;
}

// Here reaction is the position in the question's list, not the function number. Fired records,
// saved ones too, therefore depend on the order of questions and reactions in the file.
ManagerStanding::Fired* ManagerStanding::FindFired(ObjectRef subject, std::int32_t question,
                                                   std::int32_t reaction) {
    for (Fired& f : fired_) {
        if (f.subject == subject && f.question == question && f.reaction == reaction) return &f;
    }
    return nullptr;
}

bool ManagerStanding::AnyFired(ObjectRef subject, std::int32_t question) const {
    return std::any_of(fired_.begin(), fired_.end(),
                       [&](const Fired& f) { return f.subject == subject && f.question == question; });
}

void ManagerStanding::ProcessQuestion(ObjectRef subject, std::int32_t n) {
    const std::int32_t character = CharacterOfRef(subject);
    if (character == kNoCharacter) return;
    const auto& list = Questions(character);
    if (n < 0 || n >= static_cast<std::int32_t>(list.size())) return;
    const Question& question = list[static_cast<std::size_t>(n)];
    // The fraction is cut off, so an opinion of 49.9 still counts as below 50. The -1 for no
    // opinion stays negative and ends the question here.
    const std::int32_t c = static_cast<std::int32_t>(QuestionOpinion(subject, character, question));
    if (c < 0) return;
    const std::int32_t i = ChooseReaction(question, c);
    if (i < 0) return;
    const std::uint32_t word = question.reactions[static_cast<std::size_t>(i)];
    Fired* record = FindFired(subject, n, i);
    // A chosen reaction that is still blocked ends the question; the next best one is not tried.
    // With a block of 30 days it can fire again once its record has aged to 30.
    if (record && record->days < BlockDays(word)) return;
    // While a record of this question exists for the chairman, a question with a decisive reaction
    // in its list stays closed, even if a different reaction was chosen this time.
    if (subject.type == ObjectType::kChairman && AnyFired(subject, n)) {
        const bool decisive = std::any_of(
            question.reactions.begin(), question.reactions.end(),
            [](std::uint32_t w) { return Function(w) >= kDecisiveFirst && Function(w) <= kDecisiveLast; });
        if (decisive) return;
    }
    // An existing record is started again instead of adding a second, so there is at most one for
    // each subject, question and reaction made here, and FindFired can stop at the first.
    if (record) {
        record->days = 0;
    } else {
        Fired made;
        made.subject = subject;
        made.question = static_cast<std::uint8_t>(n);
        made.reaction = static_cast<std::uint8_t>(i);
        made.block = static_cast<std::uint8_t>(BlockDays(word) & kSevenBits);
        fired_.push_back(made);
    }
    // The record is stored before the call and even if no function is installed under the number,
    // so the block runs either way.
    if (ReactionFn fn = Reaction(static_cast<std::int32_t>(Function(word)))) fn(subject, c);
}

// Everything is emptied before the club is looked up. A user without a club or roster thus leaves
// no subjects, and yesterday's people are not asked again.
void ManagerStanding::RefreshSubjects() {
    players_.SetCount(0);
    scouts_.SetCount(0);
    coaches_.SetCount(0);
    physios_.SetCount(0);
    commercialManagers_.SetCount(0);
    club_ = ObjectRef();
    chairman_ = ObjectRef();
    GameWorld* world = CurrentWorld();
    Club* club = world ? world->Users().GetCurrentClub() : nullptr;
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return;
    club_ = club->m_ref;
    // The chairman has no list of his own: his reference is the club's index with the chairman
    // type.
    chairman_ = ObjectRef(club->m_ref.index, ObjectType::kChairman);
    RefList all;
    roster->ListSquadPlayers(&all);
    KeepFirst(all, players_, kPlayerCapacity);
    const std::pair<std::uint8_t, RefList*> staff[] = {{ObjectType::kScout, &scouts_},
                                                       {ObjectType::kCoach, &coaches_},
                                                       {ObjectType::kCommercialManager, &commercialManagers_},
                                                       {ObjectType::kPhysio, &physios_}};
    // Each kind is first listed in full room and then cut to its own capacity, so the first
    // members in roster order are the ones asked.
    for (const auto& [type, list] : staff) {
        RefList members;
        members.Resize(kListRoom);
        roster->ListMembers(type, members);
        KeepFirst(members, *list, list->Capacity());
    }
}

// Asks a fixed number of questions whatever the file holds: ProcessQuestion ignores numbers past
// the end of the character's list, and loaded questions beyond the fixed number are not asked
// here.
void ManagerStanding::ProcessList(const RefList& list, std::int32_t questions) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        for (std::int32_t q = 0; q < questions; ++q) ProcessQuestion(*list.At(i), q);
    }
}

// The order matters: the counter and the records advance before any question is asked, so blocks
// are judged by today's figures, and a reaction fired today starts at 0 days and ages first
// tomorrow.
std::int32_t ManagerStanding::DailyUpdate(const GameClock& clock) {
    if (!clock.IsNewDay()) return 0;
    // A counter loaded from a damaged save may stand at the top already: it
    // stays there, past every initial block.
    if (dayCounter_ < std::numeric_limits<std::int32_t>::max()) ++dayCounter_;
    for (Fired& f : fired_)
        f.days = static_cast<std::uint8_t>(std::min<std::uint32_t>(f.days + 1u, kSevenBits));
    // A record is dropped only once its days exceed its block. With a block of 5 it survives the
    // day it reaches 5, when the reaction may fire again and reuse it, and goes at 6.
    fired_.erase(
        std::remove_if(fired_.begin(), fired_.end(), [](const Fired& f) { return f.days > f.block; }),
        fired_.end());
    RefreshSubjects();
    ProcessList(players_, kPlayerQuestions);
    ProcessList(scouts_, kScoutQuestions);
    for (std::int32_t i = 0; i < coaches_.Count(); ++i) {
        const ObjectRef ref = *coaches_.At(i);
        const Coach* coach = refs::ToCoach(ref);
        // The role indexes the question table below, so a value outside 0..3 must be turned away
        // first.
        if (!coach || coach->role < 0 || coach->role > 3) continue;
        for (std::int32_t q = 0; q < kCoachQuestionsByRole[static_cast<std::size_t>(coach->role)]; ++q) {
            ProcessQuestion(ref, q);
        }
    }
    ProcessList(commercialManagers_, kCommercialQuestions);
    ProcessList(physios_, kPhysioQuestions);
    // A chairman reference exists only when RefreshSubjects found the club, so the supporters'
    // reference can be built from the club's index here. They are asked question 0 alone.
    if (!chairman_.IsNull()) {
        for (std::int32_t q = 0; q < kChairmanQuestions; ++q) ProcessQuestion(chairman_, q);
        ProcessQuestion(ObjectRef(club_.index, ObjectType::kSupporters), 0);
    }
    return 0;
}

// Writes the day counter, then for each record its subject and one word: question in bits 0-7,
// reaction 8-15, days 16-22, block 23-29. The number of records is not written, so whoever saves
// must keep it and hand it to LoadChunk.
void ManagerStanding::SaveChunk(ByteWriter& out) const {
    out.u32(static_cast<std::uint32_t>(dayCounter_));
    for (const Fired& f : fired_) {
        f.subject.WriteSlot(out);
        out.u32(static_cast<std::uint32_t>(f.question) | (static_cast<std::uint32_t>(f.reaction) << 8) |
                ((f.days & kSevenBits) << 16) | ((f.block & kSevenBits) << 23));
    }
}

// Reads the layout SaveChunk writes. A failure leaves no fired records; the day counter is kept as
// it was if the failure comes before the first record, but is already replaced if a record cannot
// be read.
bool ManagerStanding::LoadChunk(ByteReader& in, std::int32_t count) {
    fired_.clear();
    const std::uint32_t days = in.u32();
    if (!in.ok() || count < 0) return false;
    dayCounter_ = static_cast<std::int32_t>(days);
    for (std::int32_t i = 0; i < count; ++i) {
        Fired f;
        f.subject = ObjectRef::ReadSlot(in);
        const std::uint32_t word = in.u32();
        // Tested after each record, so a count larger than the data ends at the first failed read,
        // and the records read up to then are dropped too.
        if (!in.ok()) {
            fired_.clear();
            return false;
        }
        f.question = static_cast<std::uint8_t>(word & 0xFFu);
        f.reaction = static_cast<std::uint8_t>((word >> 8) & 0xFFu);
        f.days = static_cast<std::uint8_t>((word >> 16) & kSevenBits);
        f.block = static_cast<std::uint8_t>((word >> 23) & kSevenBits);
        fired_.push_back(f);
    }
    return true;
}

}  // namespace varnok
