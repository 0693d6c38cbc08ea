/*
 * Fills the data fields of context 1, which show a player's details, value, statistics, markers
 * and reports. RegisterFieldsContext1 enters a table of field numbers and callbacks in the
 * registry; a callback then receives a request and writes text, value, colour, picture or result
 * reference back into it. A typical one resolves the player from the input reference and answers 0
 * when there is none. The price fields share gCurrentPrice: the chooser primes and steps it, one
 * button stores it on the player, the other clears it, and CurrentPlayerPrice hands it out. The
 * chooser therefore has to run before the storing button.
 */
#include "frontend/player_fields.h"

#include <algorithm>
#include <cstdio>

#include "base/string_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/contract_list.h"
#include "economy/money_formatter.h"
#include "economy/player_contract.h"
#include "economy/player_price.h"
#include "frontend/match_icons.h"
#include "inbox/message_responses.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "people/club.h"
#include "people/coach_assessment.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_ratings.h"
#include "people/player_stats.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/current_world.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_FieldRequest;

namespace {

constexpr std::int32_t kContext = 1;
constexpr std::int32_t kKvPage = 2;
constexpr float kPagePixels = 256.0f;
// The blank corner of the page that stands for no picture.
constexpr std::int32_t kNoPicture[4] = {248, 248, 255, 255};
constexpr std::int32_t kInjuryPicture[4] = {36, 0, 57, 24};
// Both currency markers lie in the same rows of the page, so these two edges are shared and the
// spans below give left and right. Either marker measures 13 by 16 pixels: 75 - 62 or 209 - 196
// across, 21 - 5 down.
constexpr std::int32_t kMarkerTop = 5;
constexpr std::int32_t kMarkerBottom = 21;
constexpr std::int32_t kEuroMarkerSpan[2] = {62, 75};
constexpr std::int32_t kPoundMarkerSpan[2] = {196, 209};
constexpr std::int32_t kLowestPrice = 500;
constexpr std::int32_t kHighestPrice = 40000000;
constexpr std::int32_t kClearPriceString = 922;
constexpr std::int32_t kSetPriceString = 898;

// The one price that the chooser and its two buttons work on. It belongs to no particular player,
// so it holds the figure of whichever player the chooser was last primed for, and -1 before the
// first priming.
std::int32_t gCurrentPrice = -1;

void SetColour(cUI_FieldRequest& r, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
               std::uint8_t alpha) {
    r.colour = {red, green, blue, alpha};
}

// GroupColour takes alpha first while SetColour takes it last, so the order of the arguments
// changes between the two calls. The variables start as opaque white, which stands for any part
// GroupColour leaves unwritten.
void SetGroupColour(cUI_FieldRequest& r, const Player& player) {
    std::uint8_t a = 255, red = 255, green = 255, blue = 255;
    player.GetPosition().GroupColour(&a, &red, &green, &blue);
    SetColour(r, red, green, blue, a);
}

// A rectangle of the 256 x 256 "KVPAGE2" page, given in pixels.
void SetPagePicture(cUI_FieldRequest& r, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom) {
    // Pixels become fractions of the page: the injury picture's 36, 0, 57, 24 gives about 0.141,
    // 0, 0.223 and 0.094. The divisor is a float, so the whole-number edges aren't cut down to 0.
    r.iconPage = kKvPage;
    r.iconUV = {left / kPagePixels, top / kPagePixels, right / kPagePixels, bottom / kPagePixels};
}

// The page stays selected and only the rectangle changes, so a field without a marker still draws,
// but from the blank corner.
void SetNoPicture(cUI_FieldRequest& r) {
    SetPagePicture(r, kNoPicture[0], kNoPicture[1], kNoPicture[2], kNoPicture[3]);
}

Player* InputPlayer(const cUI_FieldRequest& r) {
    return refs::ToPlayer(r.inputRef);
}

// Capped at the largest signed 32-bit number, since request values are signed and a larger price
// would turn negative in the cast.
std::int32_t ValueOf(const Player& player) {
    const std::uint32_t value = PlayerValue(player.GetRef(), ObjectRef(), false, true);
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, INT32_MAX));
}

void WriteShortName(cUI_FieldRequest& r, const Player& player) {
    char name[cUI_FieldRequest::kTextChars];
    player.GetShortName(name, sizeof(name));
    r.SetText(name);
}

// 1: the position's name in the group colour.
std::int32_t FieldPosition(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    r->Format("%s", player->GetPosition().GetName());
    r->value = 0;
    r->resultRef = player->GetRef();
    SetGroupColour(*r, *player);
    return 1;
}

// 22: the injury's kind, with its whole duration while it lasts.
std::int32_t FieldInjury(cUI_FieldRequest* r) {
    // Cleared ahead of the player test, so that a request without a player leaves here with value
    // 0, an empty reference and picture page 0. An injury that is no longer active keeps page 0 as
    // well.
    r->value = 0;
    r->resultRef = ObjectRef();
    r->iconPage = 0;
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    const Injury& injury = player->GetInjury();
    if (injury.IsActive()) {
        const std::string duration = GameClock::FormatDuration(injury.duration, CurrentCalendarTexts());
        r->Format("%s (%s)", injury.KindName(), duration.c_str());
        SetPagePicture(*r, kInjuryPicture[0], kInjuryPicture[1], kInjuryPicture[2], kInjuryPicture[3]);
    } else {
        r->Format("%s", injury.KindName());
    }
    // The kind is handed on whether or not the injury is active, so a non-zero value alone does
    // not say that he is injured now.
    r->value = injury.kind;
    return 1;
}

// 47: the shirt number he wears now (at his loan club while on loan).
std::int32_t FieldSquadNumber(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    const std::int32_t number = player->IsOnLoan() ? player->GetLoanSquadNumber() : player->GetSquadNumber();
    const ObjectRef club = player->GetClubRef();
    // A number of 0 or 100, or a player without a club, shows as a blank. The value below still
    // carries the number as stored, so text and value can differ.
    if (number >= 1 && number <= 99 && club.index != 0) {
        r->Format("%d", number);
    } else {
        r->SetText(" ");
    }
    r->value = number;
    r->resultRef = player->GetRef();
    SetGroupColour(*r, *player);
    return 1;
}

// 70, 71: the short name.
std::int32_t FieldShortName(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    WriteShortName(*r, *player);
    r->resultRef = player->GetRef();
    SetGroupColour(*r, *player);
    return 1;
}

// 110: the market value in the short money form.
std::int32_t FieldValueShort(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    const MoneyFormatter* money = GetMoneyFormatter();
    if (!player || !money) return 0;
    r->value = ValueOf(*player);
    money->FormatShort(r->value, r->text.data(), r->text.size());
    r->resultRef = player->GetRef();
    return 1;
}

// 434: the market value, abbreviated.
std::int32_t FieldValueAbbreviated(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    const MoneyFormatter* money = GetMoneyFormatter();
    if (!player || !money) return 0;
    r->value = ValueOf(*player);
    r->SetText(money->Format(r->value, 0));
    r->resultRef = player->GetRef();
    return 1;
}

// Whether the player misses his club's coming match: in the live match he
// is in, a sending off; otherwise the ban of that match's competition side.
bool IsSuspendedNow(const Player& player) {
    const ObjectRef clubRef = player.GetClubRef();
    if (!refs::ToClub(clubRef)) return false;
    LiveMatch* live = CurrentLiveMatch();
    // The live match counts only if the player's club takes part in it. Otherwise, as when the
    // user's match is between two other clubs, the club's next fixture is looked up, and with no
    // fixture at all there is nothing to miss and the answer is false.
    const Fixture* fixture = live ? live->GetFixture() : nullptr;
    if (!fixture || !fixture->HasClub(clubRef)) {
        GameWorld* world = CurrentWorld();
        const FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
        fixture = fixtures ? fixtures->FindNextFixture(clubRef, ObjectRef(), 0, 0) : nullptr;
    }
    if (!fixture) return false;
    if (fixture->IsLive()) {
        if (const MatchPlayer* inMatch = live->FindMatchPlayer(player.GetRef()))
            return inMatch->IsSentOff() != 0;
    }
    // This line also serves a live fixture in which the player has no match entry: he can't have
    // been sent off there, so his ban counters for its competition decide.
    return IsSuspendedFor(player.MatchCounters(), fixture->GetDefinitionRef());
}

// 326, 436: the kit picture of the input's club (its picture name, which
// names one picture of shirt and shorts), the input passed on; the no-club
// picture and no reference without a club.
template <bool kShorts>
std::int32_t FieldKitPicture(cUI_FieldRequest* r) {
    // The template flag matters only for the fallback name. With a club, fields 326 and 436 write
    // the same picture name. The answer is 1 even without a club, so the fallback picture is shown
    // instead of the field failing.
    r->resultRef = r->inputRef;
    const Club* club = refs::GetClub(r->inputRef);
    const char* name = club ? club->GetBadgeName() : (kShorts ? "shonoclb" : "shinoclb");
    if (!club) r->resultRef = ObjectRef();
    std::snprintf(r->iconName.data(), r->iconName.size(), "%s", name);
    return 1;
}

// 324: the suspension marker.
std::int32_t FieldSuspensionMarker(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    const bool suspended = IsSuspendedNow(*player);
    r->value = suspended ? 1 : 0;
    if (suspended) {
        SetPagePicture(*r, kRedCardIcon[0], kRedCardIcon[1], kRedCardIcon[2], kRedCardIcon[3]);
    } else {
        SetNoPicture(*r);
    }
    return 1;
}

// 325: the marker of a listed, marked or free player, coloured by his state.
std::int32_t FieldTransferMarker(cUI_FieldRequest* r) {
    // Set before the player test, so a request without a player ends with value 0, an empty
    // reference and picture page 0.
    r->value = 0;
    r->resultRef = ObjectRef();
    r->iconPage = 0;
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    const std::uint16_t status = player->GetTransferStatus();
    // A bit test, so he counts as marked even when other states are set too. The colour choice
    // further down compares the whole status instead, and the two must not be exchanged.
    const bool marked = (status & kStatusContractEnding) != 0;
    const bool marker =
        player->IsTransferListed() || marked || player->IsLoanListed() || player->IsFreeAgent();
    r->value = marker ? 1 : 0;
    if (marker) {
        const MoneyFormatter* money = GetMoneyFormatter();
        // Without a formatter the choice falls to the pound marker.
        const std::int32_t* span =
            money && money->Currency() == MoneyFormatter::kEuros ? kEuroMarkerSpan : kPoundMarkerSpan;
        SetPagePicture(*r, span[0], kMarkerTop, span[1], kMarkerBottom);
    } else {
        SetNoPicture(*r);
    }
    // True only when the ending contract is his sole state. If another bit is set as well, this
    // fails and the branches below decide, in the order transfer listed, free agent, loan listed.
    // A player on both lists thus gets the transfer list's colour. Changing the order changes what
    // is shown for players with several states.
    if (status == kStatusContractEnding) {
        // A player with a pending club gets the white marker at about half strength, 128 of 255.
        SetColour(*r, 255, 255, 255, player->GetPendingClub() != 0 ? 128 : 255);
    } else if (player->IsTransferListed()) {
        SetColour(*r, 255, 215, 0, 255);
    } else if (player->IsFreeAgent()) {
        SetColour(*r, 255, 100, 50, 255);
    } else if (player->IsLoanListed()) {
        SetColour(*r, 110, 210, 255, 255);
    } else {
        // Red, green and blue keep what the request came with; only the alpha is forced to opaque.
        r->colour[3] = 255;
    }
    return 1;
}

// 327, 328: the goal and clean-sheet bonus of his contract with his club.
template <bool kSecond>
std::int32_t FieldContractBonus(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    // Written first, so a player without a world, a contract or a money formatter shows "0" and
    // the field still answers 1.
    r->SetText("0");
    r->value = 0;
    GameWorld* world = CurrentWorld();
    // The list hands back a general contract, and the bonuses exist only on the player kind. The
    // cast gives null for a missing contract and for one of another kind, and both end in the zero
    // above.
    const auto* contract =
        world ? dynamic_cast<const PlayerContract*>(world->Contracts().FindPlayerContract(player->GetRef()))
              : nullptr;
    const MoneyFormatter* money = GetMoneyFormatter();
    if (contract && money) {
        r->value = kSecond ? contract->GetCleanSheetBonus() : contract->GetGoalBonus();
        r->SetText(money->Format(r->value, 1));
    }
    return 1;
}

// 645: the price chooser's item: primed from his set price or his value on
// the asking element's first call, then stepped by the box.
std::int32_t FieldPriceChooser(cUI_FieldRequest* r) {
    // An input that is no player answers 1 and leaves the request and the shared price untouched,
    // unlike the fields that answer 0 here.
    if (r->inputRef.index == 0 || r->inputRef.type != ObjectType::kPlayer) return 1;
    const Player* player = refs::ToPlayerUnchecked(r->inputRef);
    if (!player) return 1;
    // The owner's store tells whether this is a later call. A request without an owner counts as
    // unprimed, so the price is set afresh from the player each time and earlier steps are lost.
    const bool primed = r->owner && r->owner->GetNavStore().IsRefreshed();
    if (!primed) {
        gCurrentPrice = player->GetFixedAskingPrice() > 0 ? player->GetFixedAskingPrice() : ValueOf(*player);
    }
    // Priming has already happened by this point, so a call without a source still sets the shared
    // price, but does not step it or write a value or text.
    if (!r->source) return 1;
    // The size of a step is worked out from the current price and the direction, so going right
    // and then left need not use the same amount.
    if (r->step == ui::UIP_SELECTBOX::kStepRight) {
        gCurrentPrice += ui::MoneyAdjustStep(gCurrentPrice, 1);
    } else if (r->step == ui::UIP_SELECTBOX::kStepLeft) {
        gCurrentPrice -= ui::MoneyAdjustStep(gCurrentPrice, 1);
    }
    // Applied after priming and stepping alike, so the first price shown also lies within the
    // limits: a player valued at 300 starts at 500, and a step beyond 40,000,000 stops there.
    gCurrentPrice = std::clamp(gCurrentPrice, kLowestPrice, kHighestPrice);
    r->value = gCurrentPrice;
    if (const MoneyFormatter* money = GetMoneyFormatter()) {
        money->FormatShort(gCurrentPrice, r->text.data(), r->text.size());
    }
    return 1;
}

// 646: clears his set price; 647: stores the chosen price as his set price.
template <bool kStore>
std::int32_t FieldPriceButton(cUI_FieldRequest* r) {
    Player* player = InputPlayer(*r);
    if (!player) return 0;
    // A non-zero mode carries the action out; with mode 0 the field just reports the player's set
    // price and the button's label.
    if (r->mode != 0) {
        if (kStore) {
            // Takes the shared price as it stands, so the chooser must have been primed for this
            // same player beforehand.
            player->SetFixedAskingPrice(gCurrentPrice);
        } else {
            player->SetFixedAskingPrice(Player::kNoAskingPrice);
            // The shared price is dropped along with the player's own, so CurrentPlayerPrice stops
            // handing out the figure that was just cleared.
            gCurrentPrice = Player::kNoAskingPrice;
        }
    }
    // Read after the action, so the call that stores or clears a price already reports the result.
    r->value = player->GetFixedAskingPrice();
    r->Format("%s", LanguageText(kStore ? kSetPriceString : kClearPriceString));
    return 1;
}

// 690: the player's marker on the pitch diagram: the asking element moves
// to his position's place (its depth stays) and shows his position's picture.
std::int32_t FieldPitchMarker(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    r->SetText("-");
    r->value = 0;
    player->GetPosition().TextureKey(r->iconName.data(), r->iconName.size());
    // Without an owner there is nothing to move, and the field gives just the picture name and the
    // "-" text. The place is read whole, changed in x and y and written back, which is what keeps
    // the depth.
    if (r->owner) {
        std::int32_t x = 0, y = 0;
        player->GetPosition().PitchPoint(&x, &y);
        ui::Float3 place = r->owner->GetPosition();
        place.x = static_cast<float>(x);
        place.y = static_cast<float>(y);
        r->owner->SetPosition(place);
    }
    return 1;
}

// 692: the transfer status in words.
std::int32_t FieldTransferStatusText(cUI_FieldRequest* r) {
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    r->SetText(player->TransferStatusText());
    return 1;
}

// Picks one sentence from either kind of report: Outlook is the coaches' development text or the
// scouts' age text, Remark the squad role or the price, Ability the level or the comparison.
enum class Sentence { Outlook, Remark, Ability };

// 693 (outlook), 694 (remark or price estimate), 695 (ability): a sentence
// of what the user's staff wrote about the player: his coaches' assessment
// for a player of his own club, else his scouts' report; "-" without one.
template <Sentence kSentence>
std::int32_t FieldReportSentence(cUI_FieldRequest* r) {
    // Written ahead of all lookups, so each way out without a report leaves the dash. A missing
    // user or world answers 1 with it, a missing player answers 0.
    r->SetText("-");
    UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    if (!user || !world) return 1;
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    char* text = r->text.data();
    const std::size_t size = r->text.size();
    if (player->GetClubRef() == world->Users().GetCurrentClubRef()) {
        // His own players are judged by his coaches only, never by a scout.
        if (const CoachAssessment* assessment = user->FindCoachReport(player->GetRef())) {
            switch (kSentence) {
                case Sentence::Outlook:
                    assessment->DevelopmentText(text, size);
                    break;
                case Sentence::Remark:
                    assessment->SquadRoleText(text, size);
                    break;
                case Sentence::Ability:
                    assessment->LevelText(text, size);
                    break;
            }
        }
        // Returns even when the coaches have no report, so a scout's report left from before he
        // joined the club isn't shown in its place.
        return 1;
    }
    if (const ScoutReportSlot* slot = user->FindScoutReport(player->GetRef())) {
        switch (kSentence) {
            case Sentence::Outlook:
                slot->report.AgeText(text, size);
                break;
            case Sentence::Remark:
                slot->report.PriceText(text, size);
                break;
            case Sentence::Ability:
                slot->report.CompareText(text, size);
                break;
        }
    }
    return 1;
}

// 699, 700: the player the open message is about.
std::int32_t FieldMessagePlayer(cUI_FieldRequest* r) {
    // The player comes from the open message, not from the request's input reference, which this
    // field doesn't read.
    const Player* player = refs::ToPlayerUnchecked(MessagePlayerRef());
    if (!player) return 0;
    WriteShortName(*r, *player);
    r->resultRef = player->GetRef();
    SetGroupColour(*r, *player);
    return 1;
}

// 89: the stored fitness, unscaled.
std::int32_t FieldFitness(cUI_FieldRequest* r) {
    r->value = 0;
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    // Read straight from the player, whereas the attribute fields go through EffectiveAttribute;
    // the figure here is the stored one.
    r->value = GetAttribute5Raw(*player);
    r->Format("%d", r->value);
    r->resultRef = player->GetRef();
    return 1;
}

// 90..109: an attribute as it counts today.
template <std::int32_t kAttribute>
std::int32_t FieldAttribute(cUI_FieldRequest* r) {
    r->value = 0;
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    // The attribute is a template argument, because a registered callback takes nothing but the
    // request. Each attribute in the table therefore gets a function of its own.
    r->value = EffectiveAttribute(*player, kAttribute);
    r->Format("%d", r->value);
    r->resultRef = player->GetRef();
    return 1;
}

// Says which figure of the player's statistics a field shows. Yellow is read from count 6 and Red
// from count 5, so the numbers in the getters' names run against the order here.
enum class Counter { Appearances, Rating, Goals, Yellow, Red, SecondAverage, Count11, Byte6, Byte7, Bytes };

// The statistics fields: one counter over one bucket selector.
template <Counter kCounter, std::int32_t kSelector>
std::int32_t FieldStatistic(cUI_FieldRequest* r) {
    r->value = 0;
    const Player* player = InputPlayer(*r);
    if (!player) return 0;
    const PlayerStats& stats = player->Stats();
    const StatsSelector selector(kSelector);
    switch (kCounter) {
        case Counter::Rating: {
            // The value drops the fraction while the text rounds to one decimal: an average of
            // 6.87 gives value 6 and text "6.9". Code that needs the fraction can't take it from
            // the value.
            const float average = stats.AverageA(selector);
            r->value = static_cast<std::int32_t>(average);
            r->Format("%.01f", static_cast<double>(average));
            break;
        }
        case Counter::SecondAverage:
            // Kept as tenths in a whole number, with the rest cut off: 6.87 becomes 68, and the
            // shared line below the switch prints it as "68".
            r->value = static_cast<std::int32_t>(stats.AverageB(selector) * 10.0f);
            break;
        case Counter::Appearances:
            r->value = stats.GetAppearances(selector);
            break;
        case Counter::Goals:
            r->value = stats.GetGoals(selector);
            break;
        case Counter::Yellow:
            r->value = stats.GetCount6(selector);
            break;
        case Counter::Red:
            r->value = stats.GetCount5(selector);
            break;
        case Counter::Count11:
            r->value = stats.GetCount11(selector);
            break;
        case Counter::Byte6:
            r->value = stats.GetByte6(selector);
            break;
        case Counter::Byte7:
            r->value = stats.GetByte7(selector);
            break;
        case Counter::Bytes:
            r->value = stats.GetByteTotal(selector);
            break;
    }
    // Rating has written its own decimal text above, which this would overwrite with the cut-off
    // whole number.
    if (kCounter != Counter::Rating) r->Format("%d", r->value);
    r->resultRef = player->GetRef();
    return 1;
}

// 689: the byte counters' sum over all competitions, "0" before anything.
std::int32_t FieldByteTotalOrZero(cUI_FieldRequest* r) {
    // Set before the call, as FieldStatistic returns early without a player and leaves the text
    // alone. The "0" then stays, though the answer is 0.
    r->SetText("0");
    return FieldStatistic<Counter::Bytes, StatsKind::kAllGroup>(r);
}

// 505: his average match rating in one competition (a league or a cup
// definition the element or its parents name).
std::int32_t FieldCompetitionRating(cUI_FieldRequest* r) {
    r->value = 0;
    // Looks for the player by type through the request, as it does for the competition, instead of
    // taking the input reference: the field needs two references at once.
    const Player* player = refs::ToPlayerUnchecked(r->GetRefOfType(ObjectType::kPlayer));
    ObjectRef competition = r->GetRefOfType(ObjectType::kLeagueDefinition);
    // A league definition wins; the cup is asked for only when no league is found. With neither,
    // the field answers 0 and its value stays 0.
    if (competition.index == 0) competition = r->GetRefOfType(ObjectType::kCupDefinition);
    if (!player || competition.index == 0) return 0;
    const float average = player->Stats().AverageA(StatsSelector(competition, 0));
    // Held in hundredths and cut off, while the text rounds: an average of 7.256 gives value 725
    // and text "7.26".
    r->value = static_cast<std::int32_t>(average * 100.0f);
    r->Format("%.02f", static_cast<double>(average));
    r->resultRef = player->GetRef();
    return 1;
}

using Callback = ui::DataFieldCallback;
// Ties a field number of this context to its callback. One callback may stand under several
// numbers, as the short name does under 70 and 71.
struct Registration {
    std::int32_t index;
    Callback callback;
};

// Short names for the statistics groups, used as the selector argument in the table below. The
// same ten counters are registered for each of the four groups.
constexpr std::int32_t kAll = StatsKind::kAllGroup;
constexpr std::int32_t kLeague = StatsKind::kLeague;
constexpr std::int32_t kCups = StatsKind::kCupGroup;
constexpr std::int32_t kEurope = StatsKind::kEuropeanGroup;

// The fields in the order the registrar registers them.
const Registration kRegistrations[] = {
    {70, FieldShortName},
    {71, FieldShortName},
    {81, PlayerFieldClubSquad},
    {89, FieldFitness},
    {90, FieldAttribute<kAttributeStamina>},
    {91, FieldAttribute<kAttributePace>},
    {92, FieldAttribute<kAttributeStrength>},
    {93, FieldAttribute<kAttributeAggression>},
    {94, FieldAttribute<kAttributeTackling>},
    {95, FieldAttribute<kAttributePositioning>},
    {97, FieldAttribute<kAttributePassing>},
    {98, FieldAttribute<kAttributeWorkRate>},
    {99, FieldAttribute<kAttributeCrossing>},
    {100, FieldAttribute<kAttributeTechnique>},
    {101, FieldAttribute<kAttributeDribbling>},
    {102, FieldAttribute<kAttributeShotPower>},
    {103, FieldAttribute<kAttributeFinishing>},
    {96, FieldAttribute<kAttributeHeading>},
    {104, FieldAttribute<kAttributeReflexes>},
    {105, FieldAttribute<kAttributeShotStopping>},
    {106, FieldAttribute<kAttributeCommandOfArea>},
    {107, FieldAttribute<kAttributeConsistency>},
    {108, FieldAttribute<kAttributeTeamwork>},
    {109, FieldAttribute<kAttributeHandling>},
    {110, FieldValueShort},
    {1, FieldPosition},
    {10, PlayerFieldSearchResults},
    {22, FieldInjury},
    {47, FieldSquadNumber},
    {336, FieldStatistic<Counter::Goals, kAll>},
    {334, FieldStatistic<Counter::Appearances, kAll>},
    {335, FieldStatistic<Counter::Rating, kAll>},
    {337, FieldStatistic<Counter::Yellow, kAll>},
    {338, FieldStatistic<Counter::Red, kAll>},
    {339, FieldStatistic<Counter::SecondAverage, kAll>},
    {340, FieldStatistic<Counter::Count11, kAll>},
    {341, FieldStatistic<Counter::Byte6, kAll>},
    {342, FieldStatistic<Counter::Byte7, kAll>},
    {411, FieldStatistic<Counter::Bytes, kAll>},
    {326, FieldKitPicture<false>},
    {434, FieldValueAbbreviated},
    {436, FieldKitPicture<true>},
    {468, FieldStatistic<Counter::Appearances, kLeague>},
    {469, FieldStatistic<Counter::Rating, kLeague>},
    {470, FieldStatistic<Counter::Goals, kLeague>},
    {471, FieldStatistic<Counter::Yellow, kLeague>},
    {472, FieldStatistic<Counter::Red, kLeague>},
    {473, FieldStatistic<Counter::SecondAverage, kLeague>},
    {474, FieldStatistic<Counter::Count11, kLeague>},
    {475, FieldStatistic<Counter::Byte6, kLeague>},
    {476, FieldStatistic<Counter::Byte7, kLeague>},
    {498, FieldStatistic<Counter::Bytes, kLeague>},
    {478, FieldStatistic<Counter::Appearances, kCups>},
    {479, FieldStatistic<Counter::Rating, kCups>},
    {480, FieldStatistic<Counter::Goals, kCups>},
    {481, FieldStatistic<Counter::Yellow, kCups>},
    {482, FieldStatistic<Counter::Red, kCups>},
    {483, FieldStatistic<Counter::SecondAverage, kCups>},
    {484, FieldStatistic<Counter::Count11, kCups>},
    {485, FieldStatistic<Counter::Byte6, kCups>},
    {486, FieldStatistic<Counter::Byte7, kCups>},
    {487, FieldStatistic<Counter::Bytes, kCups>},
    {488, FieldStatistic<Counter::Appearances, kEurope>},
    {489, FieldStatistic<Counter::Rating, kEurope>},
    {490, FieldStatistic<Counter::Goals, kEurope>},
    {491, FieldStatistic<Counter::Yellow, kEurope>},
    {492, FieldStatistic<Counter::Red, kEurope>},
    {493, FieldStatistic<Counter::SecondAverage, kEurope>},
    {494, FieldStatistic<Counter::Count11, kEurope>},
    {495, FieldStatistic<Counter::Byte6, kEurope>},
    {496, FieldStatistic<Counter::Byte7, kEurope>},
    {497, FieldStatistic<Counter::Bytes, kEurope>},
    {505, FieldCompetitionRating},
    {536, PlayerFieldShortlist},
    {324, FieldSuspensionMarker},
    {325, FieldTransferMarker},
    {620, PlayerFieldOfferedPlayers},
    {621, PlayerFieldToggleChoice},
    {622, PlayerFieldCommitContracts},
    {630, PlayerFieldYouthCandidates},
    {632, PlayerFieldToggleYouthCandidate},
    {633, PlayerFieldCommitYouthCandidates},
    {645, FieldPriceChooser},
    {646, FieldPriceButton<false>},
    {647, FieldPriceButton<true>},
    {690, FieldPitchMarker},
    {327, FieldContractBonus<false>},
    {328, FieldContractBonus<true>},
    {692, FieldTransferStatusText},
    {693, FieldReportSentence<Sentence::Outlook>},
    {694, FieldReportSentence<Sentence::Remark>},
    {695, FieldReportSentence<Sentence::Ability>},
    {699, FieldMessagePlayer},
    {700, FieldMessagePlayer},
    {689, FieldByteTotalOrZero},
};

}  // namespace

// The price as last primed, stepped or cleared, whichever player it was for. It is -1 before the
// chooser's first priming, and Player::kNoAskingPrice after the clearing button, so a caller has
// to expect a figure that is no price.
std::int32_t CurrentPlayerPrice() {
    return gCurrentPrice;
}

// The table is the sole source of this context's fields here, so a new callback has no effect
// until it has an entry there.
void RegisterFieldsContext1(ui::cUI_DataRegistry& registry) {
    for (const Registration& r : kRegistrations) registry.RegisterField(kContext, r.index, r.callback, 0);
}

}  // namespace varnok::frontend
