// Money in a message's running text, through the game's own money
// formatter (pounds, weekly, as a game starts): the formatter writes a
// blank in its sign's place, which once stood beside the template's own
// blank ("has paid  £6.42 million").
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inbox/message_parameters.h"
#include "inbox/message_tokens.h"
#include "inbox/message_world.h"

namespace varnok {
namespace {

std::string Expand(const char* templ, std::int32_t money, std::int32_t weekly) {
    MessageParameters params;
    params.Int(ParamInt::I100) = money;
    params.Int(ParamInt::I104) = weekly;
    std::vector<char> out(kMessageExpansionSize, '\0');
    ExpandMessageTokens(out.data(), out.size(), templ, params);
    return out.data();
}

TEST(MoneyInMessagesTest, AnAmountStandsOneBlankAfterTheWordBeforeItAndANegativeKeepsItsSign) {
    struct Case {
        const char* templ;
        std::int32_t money, weekly;
        const char* want;
    };
    for (const Case& c : {
             Case{"The Cup has paid %x; 8 clubs took part.", 6420, 0,
                  "The Cup has paid \xA3"
                  "6,420; 8 clubs took part."},
             Case{"Weller have %x in the bank.", -2500, 0,
                  "Weller have -\xA3"
                  "2,500 in the bank."},
             Case{"He earns %gx.", 0, 950,
                  "He earns \xA3"
                  "950."},
             Case{"%x up front", 40, 0,
                  "\xA3"
                  "40 up front"},
         }) {
        EXPECT_EQ(Expand(c.templ, c.money, c.weekly), c.want) << c.templ;
    }
}

}  // namespace
}  // namespace varnok
