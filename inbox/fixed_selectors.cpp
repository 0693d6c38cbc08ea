// The selectors that read no arguments and store no parameters: each picks
// one definition out of a fixed list at random. Whatever their texts say
// comes from the message's subject, or from parameters the caller stored
// itself (the live match does so for 1686, 1716, 1731 and 1736).

#include "inbox/message_selectors.h"

namespace varnok {

namespace {

// Ids whose list is the id and the two after it.
constexpr std::int16_t kRunsOfThree[] = {
    1,    4,    10,   13,   16,   19,   29,   33,   39,   42,   45,   54,   277,  283,  289,  347,  353,
    361,  364,  383,  389,  392,  395,  401,  404,  413,  419,  422,  434,  440,  443,  452,  455,  458,
    461,  464,  467,  470,  473,  476,  479,  521,  764,  783,  866,  902,  905,  908,  911,  944,  956,
    967,  970,  973,  976,  979,  982,  988,  991,  994,  1000, 1003, 1006, 1009, 1012, 1015, 1018, 1024,
    1027, 1030, 1033, 1042, 1045, 1087, 1096, 1099, 1135, 1138, 1207, 1210, 1213, 1216, 1222, 1231, 1283,
    1299, 1302, 1305, 1669, 1698, 1701, 1704, 1707, 1710, 1713, 1716, 1719, 1722, 1725, 1728, 1747, 1750,
    1753, 1756, 1759, 1762, 1766, 1772, 1775, 1782, 2070, 2085, 2190, 2193, 2297,
};
// The id and the four after it.
constexpr std::int16_t kRunsOfFive[] = {319, 324, 329, 334, 339, 356, 367, 1289, 1294, 1664, 1731, 1736};
// The id and the three after it.
constexpr std::int16_t kRunsOfFour[] = {1690, 1694};
// The id and the one after it.
constexpr std::int16_t kRunsOfTwo[] = {1672, 1674, 1676, 1678, 1680, 1682, 1684, 2154, 2156,
                                       2158, 2205, 2261, 2264, 2266, 2268, 2378, 2380};

struct FixedList {
    std::int16_t id;
    VariantList list;
};

// Lists that are not a plain run from the id.
constexpr FixedList kOtherLists[] = {
    {7, VariantList::Of({7, 8, 9})},
    {446, VariantList::Of({7, 8, 9})},
    {25, VariantList::Of({25, 26, 27, 1219, 1220, 1221})},
    {1686, VariantList::Of({1686, 1689})},
    {2259, VariantList::Of({2259, 2259})},
};

template <std::size_t N>
void InstallRuns(SelectorTable& table, const std::int16_t (&ids)[N], std::int32_t length) {
    for (std::int16_t id : ids)
        table.Set(id, &StoreAndPick, SelectorRow::Make({}, VariantList::Run(id, length)));
}

}  // namespace

void InstallFixedSelectors(SelectorTable& table) {
    InstallRuns(table, kRunsOfThree, 3);
    InstallRuns(table, kRunsOfFive, 5);
    InstallRuns(table, kRunsOfFour, 4);
    InstallRuns(table, kRunsOfTwo, 2);
    for (const FixedList& row : kOtherLists)
        table.Set(row.id, &StoreAndPick, SelectorRow::Make({}, row.list));
}

}  // namespace varnok
