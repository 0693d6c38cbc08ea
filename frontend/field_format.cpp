/*
 * Helpers that write a flag, money, a number or a date into a field request, and work out a
 * person's standing score. SetMoney and SetNumber store the raw value beside the text, while
 * SetDate writes text alone and the picture helpers touch only the icon page and rectangle.
 */
#include "frontend/field_format.h"

#include <string>

#include "economy/money_formatter.h"
#include "inbox/standing/manager_standing.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"

namespace varnok::frontend {

void SetFlagPicture(ui::cUI_FieldRequest& request, std::int32_t countryIndex) {
    const FlagTexCoords flag = GetFlagTexCoords(countryIndex);
    request.iconPage = flag.kind;
    request.iconUV = {flag.left, flag.top, flag.right, flag.bottom};
}

void SetNoPicture(ui::cUI_FieldRequest& request) {
    request.iconPage = 2;
    request.iconUV = {0.96875f, 0.96875f, 0.99609375f, 0.99609375f};
}

void SetMoney(ui::cUI_FieldRequest& request, std::int32_t amount) {
    request.value = amount;
    const MoneyFormatter* money = GetMoneyFormatter();
    // Without a formatter the text is empty, but the value is already set.
    request.SetText(money ? money->Format(amount, 1) : "");
}

void SetNumber(ui::cUI_FieldRequest& request, std::int32_t number) {
    request.value = number;
    request.Format("%d", number);
}

void SetDate(ui::cUI_FieldRequest& request, std::int32_t style, std::uint32_t minutes) {
    const std::string text = GameClock::FormatDate(style, minutes, nullptr, CurrentCalendarTexts());
    request.SetText(text.c_str());
}

std::int32_t StandingScore(ObjectRef person, std::int32_t question) {
    GameWorld* world = CurrentWorld();
    // With no world the score is 100, the same as for an opinion of 0.
    if (!world) return 100;
    float opinion = world->Standing().GetQuestionOpinion(person, question);
    if (opinion < 0.0f) opinion = 0.0f;
    // An opinion of 30.5 gives 69.5, cut to 69.
    return static_cast<std::int32_t>(100.0f - opinion);
}

}  // namespace varnok::frontend
