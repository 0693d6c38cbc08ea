// The inbox page's data fields (context 18): the list of the user's e-mails
// with the meetings first, each message's title line, date, unread mark,
// texts and picture, opening a message, the conversation's prompt and
// answers, and the home button that jumps to the next match.

#include <cstdio>
#include <cstring>
#include <string>

#include "base/base_string.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "competitions/fixture.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/match_day.h"
#include "frontend/negotiation_fields.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/person.h"
#include "people/portrait_name.h"
#include "ui/elements/element.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/menu_manager.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

constexpr std::int32_t kContext = 18;
constexpr std::int32_t kListRows = 100;
constexpr std::int32_t kMeetingClass = 3;

constexpr std::int32_t kEmailPrefixString = 795;
constexpr std::int32_t kChairmanString = 252;
constexpr std::int32_t kPublicString = 251;
constexpr std::int32_t kMatchString = 705;
constexpr std::int32_t kVersusString = 702;

// The message of a row reference's slot; null when the slot is empty or
// the message not yet delivered.
InboxMessage* MessageOf(ObjectRef ref) {
    GameWorld* world = CurrentWorld();
    if (!world || ref.index == 0) return nullptr;
    InboxMessage* message = world->Informer().GetMessage(ref.index);
    return message && message->IsDelivered() ? message : nullptr;
}

std::int32_t ClassOf(ObjectRef ref) {
    const InboxMessage* message = MessageOf(ref);
    return message ? message->MessageClass() : 0;
}

const char* TextOf(const BaseString& text) {
    return text.GetText() ? text.GetText() : "";
}

std::string Name(ObjectRef ref) {
    char buffer[128] = {};
    refs::GetName(ref, buffer, sizeof(buffer));
    return buffer;
}

std::string TypeName(ObjectRef ref) {
    const char* text = refs::GetTypeName(ref);
    return text ? text : "";
}

}  // namespace

// Empty rows first, then the higher message class (meetings come first).
std::int32_t InboxCompareByPriority(const ObjectRef& a, const ObjectRef& b) {
    const bool emptyA = a.index == 0 || a.type == 0;
    const bool emptyB = b.index == 0 || b.type == 0;
    if (emptyA && emptyB) return 0;
    if (emptyA) return -1;
    if (emptyB) return 1;
    return ClassOf(b) - ClassOf(a);
}

namespace {

// While the flow trace is on, the list's message ids in the order shown
// ("Flow: inbox rows 2271 1141 919"), whenever they change: a script driving
// the game finds the row of the message it waits for.
void TraceInboxRows(const RefList& rows, const MessageManager& informer) {
    if (!ui::FlowTraceEnabled()) return;
    static std::string last;
    std::string line = "Flow: inbox rows";
    for (const ObjectRef& row : rows) {
        const InboxMessage* message = informer.GetMessage(row.index);
        line += " " + std::to_string(message ? message->id : 0);
    }
    if (line == last) return;
    last = line;
    WriteDebugLine(line.c_str());
}

std::int32_t InboxFieldList(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    if (!request->source || !world || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    if (!rows || !rows->Allocate(kListRows)) return 0;
    IndexList slots;
    if (!slots.ResizeInts(kListRows)) return 0;
    world->Informer().ListDelivered(slots);
    for (const std::int32_t slot : slots) {
        rows->Add(ObjectRef(static_cast<std::uint16_t>(slot), ObjectType::kInboxMessage));
    }
    rows->Sort(InboxCompareByPriority);
    TraceInboxRows(*rows, world->Informer());
    return 1;
}

std::string TitleLine(const InboxMessage& message) {
    const std::string prefix =
        message.MessageClass() == kMeetingClass ? "MEETING" : LanguageText(kEmailPrefixString);
    const ObjectRef subject = message.subject;
    const Club* club = refs::GetClub(subject);
    const std::string name = Name(subject);
    switch (subject.type) {
        case ObjectType::kPlayer:
            if (!club || IsUserClub(club->m_ref)) return prefix + " / " + name + " - " + TypeName(subject);
            return prefix + " / " + club->GetName() + " / " + name + " - " + TypeName(subject);
        case ObjectType::kCoach:
            // The type name of a coach of the table is his role.
            return prefix + " / " + name + " - " + TypeName(subject);
        case ObjectType::kChairman:
            if (!club) return prefix + " - " + LanguageText(kChairmanString);
            if (!IsUserClub(club->m_ref)) {
                return prefix + " / " + club->GetName() + " / " + club->ChairmanFullName() + " - " +
                       LanguageText(kChairmanString);
            }
            return prefix + " / " + club->ChairmanFullName() + " - " + LanguageText(kChairmanString);
        case ObjectType::kFixture: {
            const Fixture* fixture = refs::ToFixture(subject);
            if (!fixture) return prefix + " - " + TypeName(subject);
            const ObjectRef opponent = fixture->GetOpponent(CurrentUserClubRef());
            return std::string(LanguageText(fixture->IsFriendly() ? kFriendlyTextId : kMatchString)) + " " +
                   LanguageText(kVersusString) + " " + Name(opponent);
        }
        case ObjectType::kClub: {
            const Club* own = refs::ToClub(subject);
            return prefix + " - " + (own ? own->GetName() : "");
        }
        case ObjectType::kPublic:
            return prefix + " / " + LanguageText(kPublicString);
        case ObjectType::kGeneralNews:
            return prefix;
        default:
            break;
    }
    const Person* person = refs::ResolvePerson(subject);
    // A subject that names nobody shows what it is, not whom.
    if (!person) return prefix + " - " + TypeName(subject);
    char fullName[128] = {};
    person->GetFullName(fullName, sizeof(fullName));
    return prefix + " / " + fullName + " - " + TypeName(subject);
}

std::int32_t InboxFieldTitle(ui::cUI_FieldRequest* request) {
    const InboxMessage* message = MessageOf(request->inputRef);
    if (!message) return 0;
    request->resultRef = request->inputRef;
    std::string line = TitleLine(*message);
    UpperCaseText(line.data(), 1);
    request->SetText(line.c_str());
    return 1;
}

std::int32_t InboxFieldDate(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    if (!MessageOf(request->inputRef) || !world) return 0;
    // Today's date: the messages keep no date of their own.
    char date[64] = {};
    GameClock::FormatDate(date, sizeof(date), GameClock::kNumeric, world->Clock().GetMinutes(), nullptr,
                          CurrentCalendarTexts());
    request->SetText(date);
    request->resultRef = request->inputRef;
    return 1;
}

std::int32_t InboxFieldUnread(ui::cUI_FieldRequest* request) {
    const InboxMessage* message = MessageOf(request->inputRef);
    if (!message) return 0;
    request->resultRef = request->inputRef;
    const bool meeting = message->MessageClass() == kMeetingClass;
    request->SetText(meeting ? "!" : " ");
    request->value = meeting ? 1 : 0;
    return 1;
}

// With no message highlighted (the inbox emptied) the pane is cleared:
// kept, it went on showing the last message read.
std::int32_t InboxFieldBody(ui::cUI_FieldRequest* request) {
    const InboxMessage* message = MessageOf(request->inputRef);
    if (!message) {
        request->SetText("");
        request->resultRef = {};
        return 1;
    }
    request->resultRef = request->inputRef;
    request->SetText(TextOf(message->body));
    return 1;
}

std::int32_t InboxFieldSubject(ui::cUI_FieldRequest* request) {
    const InboxMessage* message = MessageOf(request->inputRef);
    if (!message) return 0;
    request->resultRef = request->inputRef;
    request->SetText(TextOf(message->subjectText));
    return 1;
}

std::int32_t InboxFieldOpen(ui::cUI_FieldRequest* request) {
    if (!request->mode) return 1;
    GameWorld* world = CurrentWorld();
    InboxMessage* message = MessageOf(request->inputRef);
    if (!message || !world) return 0;
    const std::int32_t slot = request->inputRef.index;
    const std::int32_t postedId = message->id;
    const ObjectRef subject = message->subject;
    if (subject.type == ObjectType::kFixture) {
        PlayRestOfMatchDayNow(*world);
        if (const Fixture* fixture = refs::ToFixture(subject)) request->resultRef = fixture->GetRef();
        return 1;
    }
    MessageManager& informer = world->Informer();
    informer.SetCurrentMessage(slot);
    if (const MessageDefinition* definition = message->GetDefinition()) definition->CallFirstHandler(message);
    // The handler may have answered (and so deleted) the message; only a
    // conversation it opened about this very message opens on its body.
    ScriptPlayer* player = world->GetUserScriptPlayer();
    const InboxMessage* still = informer.GetMessage(slot);
    if (player && still && still->id == postedId && player->CurrentNode() != 0) {
        char* prompt = player->Prompt().statement;
        std::snprintf(prompt, ScriptPrompt::kTextSize, "%s", TextOf(still->body));
    }
    return 1;
}

std::int32_t InboxFieldSecondAnswer(ui::cUI_FieldRequest* request) {
    if (!request->mode) return 1;
    GameWorld* world = CurrentWorld();
    InboxMessage* message = MessageOf(request->inputRef);
    if (!message || !world) return 0;
    world->Informer().SetCurrentMessage(request->inputRef.index);
    if (const MessageDefinition* definition = message->GetDefinition())
        definition->CallSecondHandler(message);
    return 1;
}

std::int32_t InboxFieldPrompt(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
    if (!player) {
        request->SetText(" ");
        return 1;
    }
    if (player->IsIdle()) return 1;
    request->SetText(player->Prompt().statement);
    return 1;
}

// The answer spinner's one word when the partner's words offer no answers:
// ANSWER then opens the form he waits for (the offer after "What are you
// offering?"), or leaves the talk after his last word.
constexpr std::int32_t kAnswerOpensTheFormString = 985;
constexpr std::int32_t kAnswerLeavesTheTalkString = 986;

std::int32_t InboxFieldChoice(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
    if (!player) return 0;
    if (player->IsIdle()) return 1;
    ScriptPrompt& prompt = player->Prompt();
    // While a form waits, ANSWER sends it whatever the partner's last words
    // offered: its one answer names the offer. Never an empty spinner:
    // without answers it names what ANSWER does.
    const std::string offer = PendingOfferWords();
    const bool wordOnly = prompt.answerCount == 0 || !offer.empty();
    if (!request->source) return wordOnly ? 1 : prompt.answerCount;
    const std::int32_t row = request->row;
    if (wordOnly) {
        if (row != 0) return 0;
        request->value = 0;
        if (!offer.empty())
            request->SetText(offer.c_str());
        else
            request->SetText(
                LanguageText(player->IsAtAction() ? kAnswerOpensTheFormString : kAnswerLeavesTheTalkString));
        return 1;
    }
    if (row < 0 || row >= ScriptPrompt::kAnswers) return 0;
    request->value = row;
    const char* answer = prompt.answers[row];
    request->SetText(answer[0] ? answer : " ");
    prompt.chosenAnswer = row;
    return 1;
}

std::int32_t InboxFieldIcon(ui::cUI_FieldRequest* request) {
    const InboxMessage* message = MessageOf(request->inputRef);
    if (!message) return 0;
    const ObjectRef subject = message->subject;
    const bool nobody = subject.type == ObjectType::kChairman || subject.type == ObjectType::kPublic ||
                        subject.type == ObjectType::kGeneralNews;
    if ((subject.index == 0 || subject.type == 0) && !nobody) return 0;
    request->resultRef = subject;
    float scale = 1.0f;
    std::string icon = "TMPNEWS";
    if (subject.type == ObjectType::kFixture) {
        icon = "MATCHDAY";
    } else if (subject.type == ObjectType::kPlayer && subject.index != 0) {
        const Club* club = refs::GetClub(subject);
        if (club) {
            icon = club->GetBadgeName();
        } else {
            icon = "shinoclb";
            request->resultRef = ObjectRef{};
        }
    } else if (IsPersonType(subject.type) || subject.type == ObjectType::kChairman ||
               subject.type == ObjectType::kPublic) {
        char portrait[kPortraitNameSize] = {};
        PortraitName(portrait, sizeof(portrait), subject, 50);
        icon = portrait;
        scale = 0.75f;
    } else if (const Club* club = refs::ToClub(subject)) {
        icon = club->GetBadgeName();
        icon = icon.substr(0, icon.find('_'));
    }
    std::snprintf(request->iconName.data(), request->iconName.size(), "%s", icon.c_str());
    // The picture alone is drawn smaller: the sheet's other cells and
    // stripes keep their size and place.
    request->iconScale = scale;
    return 1;
}

std::int32_t InboxFieldHomeButton(ui::cUI_FieldRequest* request) {
    if (request->mode) {
        GameWorld* world = CurrentWorld();
        if (!world) return 0;
        const std::int32_t slot = world->Informer().FindBySubjectType(ObjectType::kFixture);
        const InboxMessage* message = slot >= 0 ? world->Informer().GetMessage(slot) : nullptr;
        if (!message) return 0;
        const Fixture* fixture = message->IsDelivered() ? refs::ToFixture(message->subject) : nullptr;
        if (!fixture || !(IsUserClub(fixture->HomeRef()) || IsUserClub(fixture->AwayRef()))) return 1;
        const ObjectRef fixtureRef = fixture->GetRef();
        PlayRestOfMatchDayNow(*world);
        request->resultRef = fixtureRef;
    }
    std::snprintf(request->iconName.data(), request->iconName.size(), "%s", "HBTN");
    return 1;
}

}  // namespace

void RegisterFieldsContext18(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kContext, 36, InboxFieldList, 0);
    registry.RegisterField(kContext, 37, InboxFieldTitle, 0);
    registry.RegisterField(kContext, 38, InboxFieldDate, 0);
    registry.RegisterField(kContext, 39, InboxFieldUnread, 0);
    registry.RegisterField(kContext, 40, InboxFieldBody, 0);
    registry.RegisterField(kContext, 41, InboxFieldSubject, 0);
    registry.RegisterField(kContext, 42, InboxFieldOpen, 0);
    registry.RegisterField(kContext, 43, InboxFieldSecondAnswer, 0);
    registry.RegisterField(kContext, 44, InboxFieldPrompt, 0);
    registry.RegisterField(kContext, 45, InboxFieldChoice, 0);
    registry.RegisterField(kContext, 46, InboxFieldIcon, 0);
    registry.RegisterField(kContext, 625, InboxFieldHomeButton, 0);
}

}  // namespace varnok::frontend
