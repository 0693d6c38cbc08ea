// Replays inputs through the fuzz targets without a fuzzing engine, the way a
// libFuzzer binary replays a corpus: the empty input first, then every file
// named and every file under every folder named (in sorted order), each
// handed once to the target's entry point in a buffer of its own size. An
// argument with '*' or '?' is a pattern (every match is replayed). A fault in
// the target ends the run on its signal, after naming the input; a path or
// pattern that names nothing is an error (exit 2), so a seed that went
// missing is noticed.
//
//   fuzz-replay TARGET PATH...
//   fuzz-replay --list

#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/replay/targets.h"

namespace {

namespace fs = std::filesystem;

// The input being replayed, for the fault report.
char g_current[4096] = "(empty input)";

void ReportFault(int signal) {
    const char head[] = "fuzz-replay: fault while running ";
    [[maybe_unused]] auto a = write(2, head, sizeof head - 1);
    [[maybe_unused]] auto b = write(2, g_current, std::strlen(g_current));
    [[maybe_unused]] auto c = write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The files an argument names, sorted; false when it names none.
bool Expand(const std::string& argument, std::vector<fs::path>& files) {
    std::vector<fs::path> named;
    if (argument.find_first_of("*?") != std::string::npos) {
        glob_t matches{};
        if (glob(argument.c_str(), 0, nullptr, &matches) == 0) {
            for (std::size_t i = 0; i < matches.gl_pathc; ++i) named.emplace_back(matches.gl_pathv[i]);
        }
        globfree(&matches);
    } else {
        named.emplace_back(argument);
    }
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::path& path : named) {
        if (fs::is_directory(path, error)) {
            for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
                if (entry.is_regular_file(error)) found.push_back(entry.path());
            }
        } else if (fs::is_regular_file(path, error)) {
            found.push_back(path);
        }
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return !found.empty();
}

int Usage() {
    std::fprintf(stderr, "usage: fuzz-replay TARGET PATH...   (fuzz-replay --list names the targets)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const varnok::fuzz::ReplayTarget& t : varnok::fuzz::ReplayTargets()) std::printf("%s\n", t.name);
        return 0;
    }
    if (argc < 2) return Usage();
    const varnok::fuzz::ReplayTarget* target = nullptr;
    for (const varnok::fuzz::ReplayTarget& t : varnok::fuzz::ReplayTargets()) {
        if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    }
    if (target == nullptr) {
        std::fprintf(stderr, "fuzz-replay: no target \"%s\"\n", argv[1]);
        return Usage();
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        if (!Expand(argv[i], files)) {
            std::fprintf(stderr, "fuzz-replay: %s names no file\n", argv[i]);
            return 2;
        }
    }
    for (int s : {SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGTRAP}) std::signal(s, ReportFault);

    // Like libFuzzer, the empty input comes first, in a buffer of its own.
    std::vector<std::uint8_t> empty(1);
    target->run(empty.data(), 0);
    std::vector<std::uint8_t> bytes;
    for (const fs::path& file : files) {
        if (!ReadWhole(file, bytes)) {
            std::fprintf(stderr, "fuzz-replay: cannot read %s\n", file.c_str());
            return 2;
        }
        std::snprintf(g_current, sizeof g_current, "%s", file.c_str());
        // Its own exact buffer, so a read past the end meets the end.
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        input.shrink_to_fit();
        target->run(input.empty() ? empty.data() : input.data(), input.size());
    }
    std::printf("fuzz-replay: %s ran %zu inputs\n", target->name, files.size() + 1);
    return 0;
}
