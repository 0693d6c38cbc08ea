// The selectors that take their data from the post's arguments: each
// argument is copied into a slot of the message parameters (references
// checked for their type), then one definition is picked at random from a
// fixed list. A few use an integer argument to choose the list instead.

#include "inbox/message_selectors.h"

namespace varnok {

namespace {

// Reference types the arguments are checked for.
constexpr std::uint8_t kPlayer = 3;
constexpr std::uint8_t kComputerManager = 4;
constexpr std::uint8_t kScout = 6;
constexpr std::uint8_t kCoach = 7;
constexpr std::uint8_t kPhysio = 8;
constexpr std::uint8_t kClub = 15;
constexpr std::uint8_t kCountry = 18;
constexpr std::uint8_t kCompetition = 21;
constexpr std::uint8_t kUserManager = 23;
constexpr std::uint8_t kCommercialManager = 26;
constexpr std::uint8_t kCup = 38;

constexpr ArgRule Player(std::uint8_t refusal) {
    return ArgRule::Ref(ParamRef::R0, kPlayer, refusal);
}
constexpr ArgRule Club(std::uint8_t refusal) {
    return ArgRule::Ref(ParamRef::R3, kClub, refusal);
}
constexpr ArgRule Manager(std::uint8_t refusal) {
    return ArgRule::Ref(ParamRef::R8, kComputerManager, refusal, kUserManager);
}
constexpr ArgRule Staff(std::uint8_t type) {
    return ArgRule::Ref(ParamRef::R13, type, 1);
}

// Every id of the group gets the same arguments and a run of `length`
// definitions from the id.
void Group(SelectorTable& table, std::initializer_list<ArgRule> args, std::int32_t length,
           std::initializer_list<std::int16_t> ids) {
    for (std::int16_t id : ids)
        table.Set(id, &StoreAndPick, SelectorRow::Make(args, VariantList::Run(id, length)));
}

// 712: kind 2 gives 713, kind 3 gives 714, any other 712.
std::int32_t SelectByKind712(SelectorCall& call, const SelectorRow&) {
    const std::int32_t kind = call.args.NextInt();
    const std::int16_t id = kind == 2 ? 713 : kind == 3 ? 714 : 712;
    return PickVariant(call, VariantList::Of({id}));
}

// 709: a kind, then the club; kind 2 gives 710, kind 3 gives 711, any other 709.
std::int32_t SelectByKind709(SelectorCall& call, const SelectorRow& row) {
    const std::int32_t kind = call.args.NextInt();
    const std::int32_t refused = StoreArguments(call, row);
    if (refused != 0) return refused;
    const std::int16_t id = kind == 2 ? 710 : kind == 3 ? 711 : 709;
    return PickVariant(call, VariantList::Of({id}));
}

// 2112, 2120, 2128, 2136: kind 1..4 picks from the pair id + 2 (kind - 1)
// and the one after it; any other kind chooses nothing.
std::int32_t SelectPairByKind(SelectorCall& call, const SelectorRow&) {
    const std::int32_t kind = call.args.NextInt();
    if (kind < 1 || kind > 4) return 0;
    return PickVariant(call, VariantList::Run(call.id + 2 * (kind - 1), 2));
}

// 780: a player, then a reference stored unchecked; with a club as the
// second argument any of 780..782, otherwise 780 or 782.
std::int32_t Select780(SelectorCall& call, const SelectorRow& row) {
    const std::int32_t refused = StoreArguments(call, row);
    if (refused != 0) return refused;
    const bool club = call.params.Ref(ParamRef::R3).IsClub();
    return PickVariant(call, club ? VariantList::Of({780, 781, 782}) : VariantList::Of({780, 782}));
}

}  // namespace

void InstallArgumentSelectors(SelectorTable& table) {
    // A player.
    Group(table, {Player(1)}, 3, {292, 295, 495, 510, 513, 549, 552, 869, 872, 936, 2312, 2315});
    Group(table, {Player(3)}, 3, {428, 1048, 1090});
    Group(table, {Player(1)}, 5, {861, 914});
    Group(table, {Player(1)}, 2, {770});
    Group(table, {Player(3)}, 2, {2276});
    // A player and a club.
    Group(table, {Player(1), Club(1)}, 3, {36, 486, 492, 498, 504, 507, 786});
    Group(table, {Player(1), Club(1)}, 5, {314});
    Group(table, {Player(1), Club(1)}, 2, {1075});
    // A club.
    Group(table, {Club(1)}, 3, {48, 380, 386, 398, 425, 437, 449, 537, 715, 1084});
    Group(table, {Club(4)}, 3, {51, 280, 1286, 2073, 2076, 2079, 2082, 2088});
    Group(table, {Club(1)}, 5, {555, 939});
    Group(table, {Club(4)}, 5, {1079, 1144});
    Group(table, {Club(1)}, 2, {1799});
    Group(table, {Club(4)}, 2, {1797});
    Group(table, {Club(4), ArgRule::Int(ParamInt::I80)}, 3, {2221});
    Group(table, {Club(1), Player(3)}, 2, {1077});
    // A club, its manager and one of its staff.
    Group(table, {Club(1), Manager(1), Staff(kCoach)}, 2, {574, 576, 578, 580});
    Group(table, {Club(1), Manager(1), Staff(kPhysio)}, 2, {582});
    Group(table, {Club(1), Manager(1), Staff(kScout)}, 2, {1778});
    Group(table, {Club(1), Manager(1), Staff(kCommercialManager)}, 2, {572});
    // A manager and a club.
    Group(table, {Manager(1), Club(1)}, 3, {63});
    Group(table, {Manager(5), Club(4)}, 2, {274});
    // A member of staff.
    Group(table, {Staff(kCoach)}, 3, {730, 733, 736, 739, 1052});
    Group(table, {Staff(kPhysio)}, 3, {727});
    Group(table, {Staff(kScout)}, 3, {721});
    Group(table, {Staff(kCommercialManager)}, 3, {724});
    Group(table, {ArgRule::AnyRef(ParamRef::R13)}, 5, {2321});
    // A country or a competition.
    Group(table, {ArgRule::Ref(ParamRef::R12, kCountry, 1)}, 3, {377, 1129, 1141});
    Group(table, {ArgRule::Ref(ParamRef::R9, kCompetition, 1)}, 3, {761, 1132, 1177});
    Group(table, {ArgRule::Ref(ParamRef::R9, kCompetition, 9)}, 3, {2184, 2196});
    Group(table, {ArgRule::AnyRef(ParamRef::R9)}, 3, {1102, 1105, 1108, 1111, 1114, 1117, 1120, 1123, 1126});
    Group(table, {ArgRule::Ref(ParamRef::R11, kCup, 7)}, 3, {2187});
    // A number.
    Group(table, {ArgRule::Int(ParamInt::I100)}, 3, {1039});
    Group(table, {ArgRule::Int(ParamInt::I100)}, 5, {2091});
    Group(table, {ArgRule::Int(ParamInt::I80)}, 3, {1036});

    // Lists chosen by an argument.
    table.Set(712, &SelectByKind712);
    table.Set(709, &SelectByKind709, SelectorRow::Make({Club(1)}, VariantList()));
    for (std::int16_t id : {2112, 2120, 2128, 2136}) table.Set(id, &SelectPairByKind);
    table.Set(780, &Select780, SelectorRow::Make({Player(1), ArgRule::AnyRef(ParamRef::R3)}, VariantList()));
}

}  // namespace varnok
