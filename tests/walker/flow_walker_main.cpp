// flow-walker: walks the sample game's flow chart headless as a person
// plays it, from a seed, checking the rules after every step (see
// flow_walker.h). One seed: prints the steps that led to a broken rule and
// exits with 1 then; 0 when every rule held; 2 on a bad argument. A range of
// seeds: walks them side by side, each in a process of its own (the game
// has one world and one screen a process), and prints one line per broken
// seed (a seed whose process died counts as broken, at the last step it
// began), then how many were walked and how long they took.
//
//   flow-walker --seed S [--steps N] [--keep-going] [--trace]
//   flow-walker --seeds A-B [--jobs J] [--steps N] [--keep-going] [--each]

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/walker/flow_walker.h"

namespace {

constexpr const char* kUsage =
    "usage: flow-walker --seed S [--steps N] [--keep-going] [--trace]\n"
    "       flow-walker --seeds A-B [--jobs J] [--steps N] [--keep-going] [--each]\n"
    "  --seed S      the walk's seed (0 .. 4294967295): the same seed takes the same steps\n"
    "  --seeds A-B   walk every seed from A to B, J at a time (--jobs, default 1), each in its\n"
    "                own process; one line per broken seed, then the count and the time taken\n"
    "  --steps N     how many steps to take (default 500)\n"
    "  --keep-going  go on past a broken rule (each different break is reported once)\n"
    "  --trace       print every step as it is taken\n"
    "  --each        with --seeds: a line for every seed, broken or not\n"
    "Exits with 1 when a rule broke (or a walk died), 0 when every rule held, 2 on a bad argument.\n";

// Accepts decimal text that is used up to its end and is no larger than limit: "12" passes, "12x"
// and "-1" do not. A number too big for strtoull comes back as the largest value, which is above
// the limits used here. out may be overwritten even when the result is false, so callers must not
// use it then.
bool ParseNumber(const char* text, unsigned long long limit, unsigned long long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return *end == '\0' && text[0] != '-' && out <= limit;
}

bool ParseRange(const char* text, std::uint32_t& from, std::uint32_t& to) {
    // Splits at the first dash: "5-9" gives 5 and 9. "-5" fails on its empty first half, "5--9" on
    // the sign of the second, and "9-5" because the range runs backwards. "5-5" is a range of one
    // seed, and from and to are set only on success.
    const char* dash = text ? std::strchr(text, '-') : nullptr;
    if (!dash) return false;
    const std::string first(text, dash);
    unsigned long long a = 0, b = 0;
    if (!ParseNumber(first.c_str(), 0xFFFFFFFFull, a) || !ParseNumber(dash + 1, 0xFFFFFFFFull, b) || b < a)
        return false;
    from = static_cast<std::uint32_t>(a);
    to = static_cast<std::uint32_t>(b);
    return true;
}

// One child process, kept from its fork until it has been waited for.
struct SeedRun {
    std::uint32_t seed = 0;
    std::filesystem::path output;
    std::chrono::steady_clock::time_point start;
};

// What a walk's output says: its first broken rule (with how many more
// there were), or the last step it began when it died.
std::string Verdict(const std::filesystem::path& output, int status, bool& broken) {
    std::ifstream in(output);
    std::string line, first, lastStep;
    int breaks = 0;
    bool held = false;
    while (std::getline(in, line)) {
        if (line.rfind("flow walker: BROKEN at step ", 0) == 0) {
            if (++breaks == 1) {
                // Keeps the text from "step" on and joins the indented line below it: "step 12:
                // <rule>" and "    <detail>" become "step 12: <rule>: <detail>".
                first = line.substr(std::strlen("flow walker: BROKEN at "));
                std::string detail;
                if (std::getline(in, detail)) first += ": " + detail.substr(detail.find_first_not_of(' '));
            }
        } else if (line == "flow walker: every rule held") {
            held = true;
        } else if (line.size() > 6 && line[5] == ' ' && std::isdigit(static_cast<unsigned char>(line[4])) &&
                   line.find_first_not_of(" 0123456789") > 5) {
            // A traced step has its number right-aligned in five columns, then a space: step 12
            // puts "2" at index 4 and a blank at index 5. The notes under a step are indented by
            // six blanks and fail the digit test. Each match replaces the one before, so the last
            // step begun remains.
            lastStep = line;
        }
    }
    // Broken until shown otherwise, so an ending that none of the cases below expects counts
    // against the seed.
    broken = true;
    // Looked at first: a walk that was killed is reported as such, even if it had printed broken
    // rules before.
    if (WIFSIGNALED(status)) {
        const std::size_t from = lastStep.find_first_not_of(' ');
        return "died of signal " + std::to_string(WTERMSIG(status)) + " in the step: " +
               (from == std::string::npos ? std::string("(none begun)") : lastStep.substr(from));
    }
    if (breaks > 0) return first + (breaks > 1 ? " (and " + std::to_string(breaks - 1) + " more)" : "");
    // Both signs are needed, the printed line and exit status 0, since a process can still fail
    // after printing it.
    if (held && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        broken = false;
        return "every rule held";
    }
    // -1 stands for a child that did not exit normally.
    return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

int WalkSeeds(std::uint32_t from, std::uint32_t to, unsigned jobs, std::int32_t steps, bool keepGoing,
              bool each) {
    // The process id in the name keeps two runs at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("flow-walker-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto begun = std::chrono::steady_clock::now();
    std::map<pid_t, SeedRun> running;
    // Wider than a seed on purpose: with to at 4294967295, a 32-bit counter would wrap to 0 and
    // the loop would never end.
    std::uint64_t next = from;
    int broken = 0, walked = 0;
    double longest = 0;
    // Goes on after the last seed has started, until the children still running have been
    // collected.
    while (next <= to || !running.empty()) {
        while (next <= to && running.size() < jobs) {
            SeedRun run;
            run.seed = static_cast<std::uint32_t>(next++);
            run.output = folder / ("seed-" + std::to_string(run.seed) + ".out");
            run.start = std::chrono::steady_clock::now();
            // The child gets a copy of whatever is still buffered and would write it out a second
            // time when it reopens stdout.
            std::fflush(stdout);
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("flow-walker: fork");
                return 2;
            }
            if (pid == 0) {
                if (!std::freopen(run.output.c_str(), "w", stdout)) _exit(2);
                // Both streams go to one file, so error output stands among the steps.
                dup2(fileno(stdout), fileno(stderr));
                const std::string seed = std::to_string(run.seed), count = std::to_string(steps);
                // Trace is always on, because Verdict takes the last step begun from the traced
                // lines.
                std::vector<const char*> args = {"flow-walker", "--seed",      seed.c_str(),
                                                 "--steps",     count.c_str(), "--trace"};
                if (keepGoing) args.push_back("--keep-going");
                args.push_back(nullptr);
                // Starts this same program afresh, whatever name or path it was called by. The
                // child then takes the single-seed way through main.
                execv("/proc/self/exe", const_cast<char* const*>(args.data()));
                // Reached only if execv failed. _exit skips the exit handlers inherited from the
                // parent, and the status of 2 makes Verdict count the seed as broken.
                _exit(2);
            }
            running[pid] = run;
        }
        int status = 0;
        // Waits for whichever child ends first, so one slow seed does not hold up the other
        // places.
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        const auto found = running.find(done);
        if (found == running.end()) continue;
        const SeedRun run = found->second;
        // Frees a place, which the inner loop fills on its next turn.
        running.erase(found);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
        longest = std::max(longest, seconds);
        ++walked;
        bool bad = false;
        const std::string verdict = Verdict(run.output, status, bad);
        if (bad) ++broken;
        if (bad || each)
            std::printf("seed %u: %s (%.1f s%s)\n", run.seed, verdict.c_str(), seconds,
                        bad ? (", its walk: " + run.output.string()).c_str() : "");
        // Output is kept only for broken seeds, whose line above names the file.
        if (!bad) std::filesystem::remove(run.output);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    std::printf(
        "flow walker: seeds %u-%u, %d steps each, %u at a time: %d walked in %.0f s (the longest %.1f s), "
        "%d broken\n",
        from, to, steps, jobs, walked, total, longest, broken);
    // With a broken seed the folder has to stay, as the printed paths point into it.
    if (broken == 0) std::filesystem::remove_all(folder);
    return broken == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Each line out at once, so a walk cut short still shows its steps.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Handled before InitGoogleTest, which has a --help of its own.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has taken its own flags out of argv, so what is left must be known to the
    // loop below.
    varnok::frontend::WalkOptions options;
    bool seeded = false, ranged = false, each = false;
    std::uint32_t from = 0, to = 0;
    // ParseNumber writes straight into this; the option takes 1 to 256.
    unsigned long long jobs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long long value = 0;
        if (arg == "--seed" && i + 1 < argc && ParseNumber(argv[i + 1], 0xFFFFFFFFull, value)) {
            options.seed = static_cast<std::uint32_t>(value);
            seeded = true;
            ++i;
        } else if (arg == "--seeds" && i + 1 < argc && ParseRange(argv[i + 1], from, to)) {
            ranged = true;
            ++i;
        } else if (arg == "--jobs" && i + 1 < argc && ParseNumber(argv[i + 1], 256ull, jobs) && jobs > 0) {
            ++i;
        } else if (arg == "--steps" && i + 1 < argc && ParseNumber(argv[i + 1], 10000000ull, value)) {
            // The limit of 10000000 keeps the value well inside 32 signed bits.
            options.steps = static_cast<std::int32_t>(value);
            ++i;
        } else if (arg == "--keep-going") {
            options.keepGoing = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--each") {
            each = true;
        } else {
            // Also reached by a known option whose value is missing or refused, since its branch
            // then does not match.
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Equal means both or neither was given; exactly one of --seed and --seeds is needed.
    if (seeded == ranged) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (ranged)
        return WalkSeeds(from, to, static_cast<unsigned>(jobs), options.steps, options.keepGoing, each);
    // The case is registered at run time, so this has to come before RUN_ALL_TESTS.
    varnok::frontend::RegisterFlowWalk(options);
    return RUN_ALL_TESTS() == 0 ? 0 : 1;
}
