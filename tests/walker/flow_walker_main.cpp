// flow-walker: walks the sample game's flow chart headless as a person
// plays it, from a seed, checking the rules after every step (see
// flow_walker.h). Prints the steps that led to a broken rule and exits with
// 1 then; 0 when every rule held; 2 on a bad argument.
//
//   flow-walker --seed S [--steps N] [--keep-going] [--trace]

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/walker/flow_walker.h"

namespace {

constexpr const char* kUsage =
    "usage: flow-walker --seed S [--steps N] [--keep-going] [--trace]\n"
    "  --seed S      the walk's seed (0 .. 4294967295): the same seed takes the same steps\n"
    "  --steps N     how many steps to take (default 500)\n"
    "  --keep-going  go on past a broken rule (each kind of break is reported once)\n"
    "  --trace       print every step as it is taken\n"
    "Prints the steps that led to a broken rule and exits with 1; 0 when every rule held.\n";

bool ParseNumber(const char* text, unsigned long long limit, unsigned long long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return *end == '\0' && text[0] != '-' && out <= limit;
}

}  // namespace

int main(int argc, char** argv) {
    // Each line out at once, so a walk cut short still shows its steps.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    varnok::frontend::WalkOptions options;
    bool seeded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long long value = 0;
        if (arg == "--seed" && i + 1 < argc && ParseNumber(argv[i + 1], 0xFFFFFFFFull, value)) {
            options.seed = static_cast<std::uint32_t>(value);
            seeded = true;
            ++i;
        } else if (arg == "--steps" && i + 1 < argc && ParseNumber(argv[i + 1], 10000000ull, value)) {
            options.steps = static_cast<std::int32_t>(value);
            ++i;
        } else if (arg == "--keep-going") {
            options.keepGoing = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!seeded) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    varnok::frontend::RegisterFlowWalk(options);
    return RUN_ALL_TESTS() == 0 ? 0 : 1;
}
