/*
 * Expands a message template into a caller's fixed buffer in one pass from left to right. Plain
 * characters are copied; at a '%', TokenAt turns the next characters into an id, TokenLength says
 * how far to step, and the Expander writes the text that the id selects. Names and money come from
 * the installed MessageWorld, language texts and dates from the calendar texts read when the
 * Expander is built. The enum, the length table, TokenAt and the switches must agree on each id.
 * Inserted text is not scanned again, so a '%' inside a name is printed as it is.
 */
#include "inbox/message_tokens.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/string_table.h"
#include "inbox/message_parameters.h"
#include "inbox/message_world.h"
#include "people/playing_position.h"
#include "world/game_clock.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Token ids.
enum Token : std::int32_t {
    kNone = 0,
    kPlayerFirstA = 1,
    kPlayerSurnameA = 2,
    kPlayerFirstB = 3,
    kPlayerSurnameB = 4,
    kPlayerFirstC = 5,
    kPlayerSurnameC = 6,
    kClubA = 7,
    // Writes the same club as kClubA. It has an id of its own because its token is one character
    // longer, and the length is looked up by id.
    kClubA1 = 8,
    kClubB = 9,
    kClubC = 10,
    kStadium = 11,
    kManagerFirst = 12,
    kManagerSurname = 13,
    kTextY = 14,
    kTextM = 15,
    kTextW = 16,
    kTextDa = 17,
    kCompetitionA = 18,
    kCompetitionA1 = 19,
    kCompetitionB = 20,
    kCompetitionC = 21,
    kInjury = 22,
    kPositionA = 23,
    kPositionB = 24,
    kPositionC = 25,
    kOrdinal = 26,
    kWeekday = 27,
    kMonthName = 28,
    kNumber1 = 29,
    // The ids from here to kNumber5 must stay consecutive: TokenAt adds the digit of %b1 to %b5 to
    // this one, and InsertValue subtracts kNumber2 to find the parameter slot.
    kNumber1b = 30,
    kNumber2 = 31,
    kNumber3 = 32,
    kNumber4 = 33,
    kNumber5 = 34,
    kDate = 35,
    kMoney = 36,
    kWeeklyMoney = 37,
    kMoneyPeriod = 38,
    kCountry = 39,
    kPersonFirst = 40,
    kPersonSurname = 41,
    kClubD = 42,
    // One past the last id. It sizes kTokenLengths, where a new id without an entry would get
    // length 0, and the token's letters would then be printed after its text.
    kTokenCount = 43,
};

// A money text begins with the place of its sign, a blank for an amount
// that is not negative, so that amounts line up in a screen's column; in a
// message the word before the token brings its own blank, and the sign's
// blank would stand as a second one ("has paid  £6.42 million"). A
// negative amount keeps its sign.
std::string InRunningText(std::string money) {
    if (!money.empty() && money.front() == ' ') money.erase(0, 1);
    return money;
}

// Characters after the '%' per token id.
constexpr std::int32_t kTokenLengths[kTokenCount] = {
    0,                 // none
    2, 2, 3, 3, 3, 3,  // pf ps pf2 ps2 pf3 ps3
    1, 2, 2, 2,        // c c1 c2 c3
    1, 2, 2,           // s mf ms
    1, 1, 1, 2,        // y m w da
    2, 3, 3, 2,        // ln ln1 ln2 cn
    1, 2, 3, 3,        // i pp pp2 pp3
    1, 1, 1,           // a t z
    1, 2, 2, 2, 2, 2,  // b b1 b2 b3 b4 b5
    2, 1, 2, 2, 2,     // d<n> x gx gt co
    2, 2, 2,           // sf ss c4
};

// Language texts the tokens insert.
constexpr std::int32_t kTextYId = 326;
constexpr std::int32_t kTextMId = 255;
constexpr std::int32_t kTextWId = 254;
constexpr std::int32_t kTextDaId = 253;
// Indexed by MoneyDisplayPeriod; InsertValue checks the range before it reads an entry.
constexpr std::int32_t kPeriodTextIds[] = {307, 308, 309};

// TokenAt uses this to tell a one-letter token from the start of a word. Bytes outside ASCII do
// not count as letters, so an accented letter after %c does not stop the club token.
constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Changes A to Z only and does not depend on the locale; every other byte passes through as it is.
constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// Appends to a fixed buffer, always leaving room for the terminator.
class BoundedText {
public:
    BoundedText(char* out, std::size_t size) : out_(out), size_(size) {}

    // One byte stays reserved for the terminator: with size 4 the text is full at length 3, since
    // 3 + 1 >= 4. A size of 0 counts as full, so nothing is written at all.
    bool Full() const { return size_ == 0 || length_ + 1 >= size_; }
    void Put(char c) {
        if (!Full()) out_[length_++] = c;
    }
    // Copies what fits and drops the rest. A null pointer must not be turned into a string_view,
    // so callers replace a missing text with "" first.
    void Put(std::string_view text) {
        for (char c : text) {
            if (Full()) return;
            out_[length_++] = c;
        }
    }
    // Put adds no terminator, so this must be the last call. The write stays inside the buffer
    // because Put stops at length size - 1.
    void Terminate() {
        if (size_ > 0) out_[length_] = '\0';
    }

private:
    // Not owned; the caller's buffer must outlive this object.
    char* out_;
    std::size_t size_;
    std::size_t length_ = 0;
};

// Does not return null: no table, an id of 0 or below, or a null answer from the table gives "".
// OrdinalSuffixTextId relies on this when it answers 0 for no text.
const char* CalendarText(const CalendarTexts& texts, std::int32_t id) {
    const char* text = (texts.strings && id > 0) ? texts.strings->GetString(id) : nullptr;
    return text ? text : "";
}

// Maps a first-name, surname or position token to its player slot. The default serves the A
// tokens, so any other id would also get R0; pass player tokens only.
ObjectRef PlayerSlotOf(std::int32_t token, const MessageParameters& params) {
    switch (token) {
        case kPlayerFirstB:
        case kPlayerSurnameB:
        case kPositionB:
            return params.Ref(ParamRef::R1);
        case kPlayerFirstC:
        case kPlayerSurnameC:
        case kPositionC:
            return params.Ref(ParamRef::R2);
        default:
            return params.Ref(ParamRef::R0);
    }
}

bool IsPlayerSurnameToken(std::int32_t id) {
    return id == kPlayerSurnameA || id == kPlayerSurnameB || id == kPlayerSurnameC;
}

// A reference that names no club gives an empty string, so the token vanishes and the text around
// it stays.
std::string ClubName(ObjectRef club) {
    MessageClubFacts facts;
    return GetMessageWorld().FindClub(club, facts) ? facts.name : std::string();
}

// The stadium slot when it holds a stadium, else club A's stadium.
std::string StadiumText(const MessageParameters& params) {
    const MessageWorld& world = GetMessageWorld();
    const ObjectRef stadium = params.Ref(ParamRef::R7);
    // The choice depends on the kind of reference, not on the name: a stadium reference here is
    // final even when its name comes back empty.
    if (stadium.IsStadium()) return world.StadiumName(stadium);
    MessageClubFacts facts;
    if (params.Ref(ParamRef::R3).IsClub() && world.FindClub(params.Ref(ParamRef::R3), facts)) {
        return world.StadiumName(facts.stadium);
    }
    return std::string();
}

// The manager's name; the human user's stored name is shown with only its
// first letter in capitals (the first name not at all when it begins with
// a blank).
std::string ManagerText(const MessageParameters& params, bool first) {
    const MessageWorld& world = GetMessageWorld();
    const ObjectRef manager = params.Ref(ParamRef::R8);
    PersonNames names;
    if (!world.FindPerson(manager, names)) return std::string();
    std::string name = first ? names.first : names.surname;
    const ObjectRef user = world.CurrentUserRef();
    // The recasing below is for the current user only. Without a user, or for another manager, the
    // name goes out as stored.
    if (user.IsNull() || !manager.Equals(user)) return name;
    if (first && !name.empty() && name.front() == ' ') return std::string();
    // Everything after the first character is lowered, also after a blank: "SMITH" becomes "Smith"
    // and "VAN DAMME" becomes "Van damme".
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = i == 0 ? AsciiUpper(name[i]) : AsciiLower(name[i]);
    return name;
}

// The person slot's name: a club's chairman for a club, else the person.
std::string PersonText(const MessageParameters& params, bool first) {
    const MessageWorld& world = GetMessageWorld();
    const ObjectRef person = params.Ref(ParamRef::R13);
    PersonNames names;
    // Both branches fill `names`: FindClub supplies the chairman, while FindPerson writes into it
    // as part of the test in the else branch.
    if (person.type == ObjectType::kClub) {
        MessageClubFacts facts;
        if (!world.FindClub(person, facts)) return std::string();
        names = facts.chairman;
    } else if (!world.FindPerson(person, names)) {
        return std::string();
    }
    // The known-as name is not used here, so a player in this slot appears under his first name or
    // surname, unlike with %pf and %ps.
    return first ? names.first : names.surname;
}

// Serves a single Run: the write position is not reset, so a second Run would append to the first
// result.
class Expander {
public:
    Expander(char* out, std::size_t size, const MessageParameters& params)
        : text_(out, size), params_(params), texts_(CurrentCalendarTexts()) {}

    void Run(const char* templ) {
        const char* at = templ;
        // Ends as soon as the buffer is full, so no more lookups are made for tokens whose text
        // could not be written.
        while (*at && !text_.Full()) {
            if (*at != '%') {
                text_.Put(*at++);
                continue;
            }
            const std::int32_t id = TokenAt(at);
            if (id == kNone) {
                // Only the '%' is stepped over, so what follows is read afresh: "5% off" gives "5
                // off", and in "%%c" the second '%' still starts the club token.
                ++at;  // the '%' alone is dropped
                continue;
            }
            // The step comes before Insert, which needs the position just after the token: kDate
            // reads the character before it, and %pf looks at the text behind it. Insert's answer
            // is where the scan goes on.
            at += 1 + TokenLength(id);
            at = Insert(id, at);
        }
        text_.Terminate();
    }

private:
    // Writes the token's text; answers where the template goes on.
    const char* Insert(std::int32_t id, const char* next) {
        const MessageWorld& world = GetMessageWorld();
        // Only the first-name tokens can move the template beyond `next`; the other cases return
        // it unchanged. An object that is not found writes nothing.
        switch (id) {
            case kPlayerFirstA:
            case kPlayerFirstB:
            case kPlayerFirstC:
                return PlayerFirstName(id, next);
            case kPlayerSurnameA:
            case kPlayerSurnameB:
            case kPlayerSurnameC: {
                PlayerFacts facts;
                if (world.FindPlayer(PlayerSlotOf(id, params_), facts)) {
                    text_.Put(facts.names.knownAs.empty() ? facts.names.surname : facts.names.knownAs);
                }
                return next;
            }
            case kPositionA:
            case kPositionB:
            case kPositionC: {
                PlayerFacts facts;
                if (world.FindPlayer(PlayerSlotOf(id, params_), facts)) {
                    // The position code is reduced to its group first, so the text names the group
                    // and not the exact position.
                    text_.Put(CalendarText(texts_, GroupNameId(PositionGroup(facts.positionCode))));
                }
                return next;
            }
            case kInjury: {
                PlayerFacts facts;
                // injuryName is empty for a fit player, so the token then writes nothing.
                if (world.FindPlayer(params_.Ref(ParamRef::R0), facts)) text_.Put(facts.injuryName);
                return next;
            }
            case kClubA:
            case kClubA1:
                text_.Put(ClubName(params_.Ref(ParamRef::R3)));
                return next;
            case kClubB:
                text_.Put(ClubName(params_.Ref(ParamRef::R4)));
                return next;
            case kClubC:
                text_.Put(ClubName(params_.Ref(ParamRef::R5)));
                return next;
            case kClubD:
                text_.Put(ClubName(params_.Ref(ParamRef::R6)));
                return next;
            case kStadium:
                text_.Put(StadiumText(params_));
                return next;
            case kManagerFirst:
            case kManagerSurname:
                text_.Put(ManagerText(params_, id == kManagerFirst));
                return next;
            case kPersonFirst:
            case kPersonSurname:
                text_.Put(PersonText(params_, id == kPersonFirst));
                return next;
            case kCompetitionA:
            case kCompetitionA1:
                text_.Put(world.CompetitionName(params_.Ref(ParamRef::R9)));
                return next;
            case kCompetitionB:
                text_.Put(world.CompetitionName(params_.Ref(ParamRef::R10)));
                return next;
            case kCompetitionC:
                text_.Put(world.CompetitionName(params_.Ref(ParamRef::R11)));
                return next;
            case kCountry:
                text_.Put(world.CountryName(params_.Ref(ParamRef::R12)));
                return next;
            default:
                InsertValue(id, next);
                return next;
        }
    }

    // %pf: the first letter of the first name, or the known-as name; with a
    // known-as name one following character and a surname token are skipped.
    const char* PlayerFirstName(std::int32_t id, const char* next) {
        PlayerFacts facts;
        if (!GetMessageWorld().FindPlayer(PlayerSlotOf(id, params_), facts)) return next;
        if (facts.names.knownAs.empty()) {
            // Only the initial is written, and any full stop comes from the template: for John
            // Smith, "%pf. %ps" gives "J. Smith".
            if (!facts.names.first.empty()) text_.Put(facts.names.first.front());
            return next;
        }
        text_.Put(facts.names.knownAs);
        // next[0] is tested first so that next[1] is not read beyond the terminator. For "%pf %ps
        // scored", `next` is at " %ps scored"; the blank, the '%' and the 2 token characters are
        // skipped, 4 in all, and the template goes on at " scored".
        if (next[0] != '\0' && next[1] == '%') {
            const std::int32_t following = TokenAt(next + 1);
            if (IsPlayerSurnameToken(following)) return next + 2 + TokenLength(following);
        }
        return next;
    }

    // Texts, dates, numbers and money.
    void InsertValue(std::int32_t id, const char* next) {
        const std::int32_t language = texts_.language;
        // The game clock's functions take the minutes as an unsigned value; the weekday and date
        // tokens share this one.
        const auto minutes = static_cast<std::uint32_t>(params_.Int(ParamInt::I76));
        switch (id) {
            case kTextY:
                text_.Put(CalendarText(texts_, kTextYId));
                break;
            case kTextM:
                text_.Put(CalendarText(texts_, kTextMId));
                break;
            case kTextW:
                text_.Put(CalendarText(texts_, kTextWId));
                break;
            case kTextDa:
                text_.Put(CalendarText(texts_, kTextDaId));
                break;
            case kOrdinal:
                if (language == 1)
                    text_.Put(CalendarText(texts_, OrdinalSuffixTextId(params_.Int(ParamInt::I72))));
                break;
            case kWeekday: {
                const char* name = GameClock::WeekdayName(GameClock::WeekdayOfMinutes(minutes), texts_);
                text_.Put(name ? name : "");
                break;
            }
            case kMonthName: {
                const char* name = GameClock::MonthName(params_.Int(ParamInt::I60), texts_);
                text_.Put(name ? name : "");
                break;
            }
            // %d0 to %d9 share this id, so the style must be read back from the template. TokenAt
            // has already made sure that the character is a digit: "%d3" gives '3' - '0' = 3.
            case kDate:
                // The style digit is the character before `next`.
                text_.Put(GameClock::FormatDate(next[-1] - '0', minutes, nullptr, texts_));
                break;
            case kNumber1:
            case kNumber1b:
                text_.Put(FormatGroupedNumber(language, params_.Int(ParamInt::I80)));
                break;
            case kNumber2:
            case kNumber3:
            case kNumber4:
            case kNumber5: {
                // Needs the ParamInt values from I84 on to be consecutive, in step with the ids.
                // For %b4 the id is 33, and 33 - 31 picks the second value after I84.
                const auto slot =
                    static_cast<ParamInt>(static_cast<std::int32_t>(ParamInt::I84) + id - kNumber2);
                text_.Put(FormatGroupedNumber(language, params_.Int(slot)));
                break;
            }
            case kMoney:
                text_.Put(InRunningText(GetMessageWorld().FormatMoney(params_.Int(ParamInt::I100))));
                break;
            case kWeeklyMoney:
                text_.Put(InRunningText(GetMessageWorld().FormatWeeklyMoney(params_.Int(ParamInt::I104))));
                break;
            case kMoneyPeriod: {
                const std::int32_t period = GetMessageWorld().MoneyDisplayPeriod();
                // The check keeps the index within the table's three entries; any other period
                // writes nothing.
                if (period >= 0 && period <= 2) text_.Put(CalendarText(texts_, kPeriodTextIds[period]));
                break;
            }
            default:
                break;
        }
    }

    BoundedText text_;
    // Held by reference, so the caller's parameters must live until Run returns.
    const MessageParameters& params_;
    // Taken once, so that all tokens of a message use the same table and language.
    CalendarTexts texts_;
};

}  // namespace

// Looks at no more than three characters after the '%' and prefers the longer token: "%c2" is club
// B, not club A followed by "2". A token added here needs its length in kTokenLengths too.
std::int32_t TokenAt(const char* at) {
    if (!at || at[0] != '%' || at[1] == '\0') return kNone;
    const char c1 = at[1];
    const char c2 = at[2];
    // at[3] is read only when at[2] is not the terminator; otherwise a '%' close to the template's
    // end would lead to a read beyond it.
    const char c3 = c2 != '\0' ? at[3] : '\0';
    switch (c1) {
        case 'p':
            // Only 2 and 3 belong to the token. Any other character stays in the text, so "%pf4"
            // gives the first player's name and then "4".
            if (c2 == 'f') return c3 == '2' ? kPlayerFirstB : c3 == '3' ? kPlayerFirstC : kPlayerFirstA;
            if (c2 == 's') return c3 == '2' ? kPlayerSurnameB : c3 == '3' ? kPlayerSurnameC : kPlayerSurnameA;
            if (c2 == 'p') return c3 == '2' ? kPositionB : c3 == '3' ? kPositionC : kPositionA;
            return kNone;
        case 'c':
            if (c2 == '1') return kClubA1;
            if (c2 == '2') return kClubB;
            if (c2 == '3') return kClubC;
            if (c2 == '4') return kClubD;
            if (c2 == 'n') return kCompetitionC;
            if (c2 == 'o') return kCountry;
            // A letter here means an ordinary word: "%club" loses its '%' and stays "club", while
            // "%c," gives the club's name and the comma.
            return IsAsciiLetter(c2) ? kNone : kClubA;
        case 's':
            if (c2 == 'f') return kPersonFirst;
            if (c2 == 's') return kPersonSurname;
            // No letter test here, unlike %c, %m and %d: text right after %s is kept and joined to
            // the stadium's name, unless an f or s makes it a person token.
            return kStadium;
        case 'm':
            if (c2 == 'f') return kManagerFirst;
            if (c2 == 's') return kManagerSurname;
            return IsAsciiLetter(c2) ? kNone : kTextM;
        case 'y':
            return kTextY;
        case 'w':
            return kTextW;
        case 'd':
            if (c2 == 'a') return kTextDa;
            // The digit test decides between two meanings: "%d5" is the date in style 5, while
            // "%d" before a blank is the number I80.
            if (IsDigit(c2)) return kDate;
            return IsAsciiLetter(c2) ? kNone : kNumber1;
        case 'l':
            if (c2 != 'n') return kNone;
            return c3 == '1' ? kCompetitionA1 : c3 == '2' ? kCompetitionB : kCompetitionA;
        case 'i':
            return kInjury;
        case 'a':
            return kOrdinal;
        case 't':
            return kWeekday;
        case 'z':
            return kMonthName;
        case 'b':
            // For "%b3" this is 30 + ('3' - '1') = 32, which is kNumber3. A digit outside 1 to 5
            // is left in the text after the plain %b number.
            if (c2 >= '1' && c2 <= '5') return kNumber1b + (c2 - '1');
            return kNumber1;
        case 'x':
            return kMoney;
        case 'g':
            if (c2 == 'x') return kWeeklyMoney;
            if (c2 == 't') return kMoneyPeriod;
            return kNone;
        default:
            return kNone;
    }
}

// The '%' is not counted, so callers add 1 for it. The range check keeps the index inside the
// table.
std::int32_t TokenLength(std::int32_t id) {
    return (id > 0 && id < kTokenCount) ? kTokenLengths[id] : 0;
}

std::int32_t OrdinalSuffixTextId(std::int32_t n) {
    // A negative n has a remainder of 0 or below, which the cases for 1 to 3 below could not
    // match. So -20 gives 39 and -21 gives 0.
    if (n < 0) return n % 10 == 0 ? 39 : 0;
    const std::int32_t lastTwo = n % 100;
    // Must come before the test of the last digit: 112 leaves 12 and gets "th", though its last
    // digit alone would give "nd". 22 passes on and gets "nd".
    if (lastTwo >= 11 && lastTwo <= 19) return 39;
    switch (n % 10) {
        case 1:
            return 80;
        case 2:
            return 40;
        case 3:
            return 38;
        default:
            return 39;
    }
}

std::string FormatGroupedNumber(std::int32_t language, std::int32_t value) {
    const char separator = language == 1 ? ',' : '.';
    // Widened before the sign is changed, because the magnitude of -2147483648 does not fit in 32
    // bits.
    std::int64_t magnitude = value;
    if (magnitude < 0) magnitude = -magnitude;
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    // The first group takes the digits left over from whole threes: 1234567 has 7 digits, so lead
    // is 1 and the result is "1,234,567" in English. A remainder of 0 becomes 3, or 123456 would
    // begin with a separator.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        grouped.push_back(separator);
        grouped.append(digits, i, 3);
    }
    // The sign is added last so that it is not counted as a digit in the grouping.
    return value < 0 ? "-" + grouped : grouped;
}

void ExpandMessageTokens(char* out, std::size_t size, const char* templ, const MessageParameters& params) {
    // Returns without writing a terminator, as there is no room for one.
    if (!out || size == 0) return;
    // Must come before the comparison, which builds a string_view from the pointer.
    if (!templ) templ = "";
    // The whole template has to match; one that merely contains these words is expanded as usual.
    if (EqualsIgnoringAsciiCase(templ, "not defined")) {
        BoundedText text(out, size);
        // With size 1 the blank does not fit, and the result is an empty string.
        text.Put(' ');
        text.Terminate();
        return;
    }
    Expander(out, size, params).Run(templ);
}

}  // namespace varnok
