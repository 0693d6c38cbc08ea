// message-data: builds a language's message files from their readable source.
//
//   message-data <source file> <output folder> <language folder name>
//
// writes <output folder>/<language folder name>/MESSAGES.BIN, MESSAGES.SOF
// and MESSAGES.SIN. The source holds one message definition (or a run of
// definitions sharing their texts) per line:
//
//   # a comment
//   <ids> | <delay> | <class> | <flags> | <subject> | <body>
//
//   ids      an id 1..2383, or a run "first-last"; each id defined once
//   delay    days until the message is delivered, 0..7
//   class    0..3 (3: a meeting)
//   flags    posting flags 0..9 separated by commas, or '-':
//            0, 7  whenever the user has a club
//            1     the player is on the user's shortlist
//            2     the player rates 85 or more
//            3     the player rates within 5 of the user's team strength
//            4     the club (or the player's club) is in the user's league
//            5     the club is in the user's country
//            6     the club (or the player's) is the user's next league opponent
//            8     also when the user has no club
//            9     the meeting kind of a class-3 message
//   subject  the subject line (no '|')
//   body     the message text: the rest of the line
//
// Texts take the escapes \n \t \r \\ \xHH and the % tokens: %pf %ps %pp %i
// (player R0; %pf2.. and %pf3.. players R1 and R2), %c %c1 %c2 %c3 %c4
// (clubs), %s (stadium), %mf %ms (manager), %ln %ln1 %ln2 %cn
// (competitions), %co (country), %sf %ss (person or chairman), %y %m %w %da
// (calendar words), %a (ordinal suffix), %t %z %d0..%d9 (weekday, month,
// date), %b %b1..%b5 %d (numbers), %x %gx %gt (money). A '%' that starts no
// token is an error, so a misspelt token is found here.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "inbox/message_files.h"
#include "platform/file_limit.h"
#include "platform/path.h"
#include "tools/lib/message_source.h"

using namespace varnok;

namespace {

const char kHelp[] =
    "usage: message-data <source file> <output folder> <language folder name>\n"
    "Builds MESSAGES.BIN, MESSAGES.SOF and MESSAGES.SIN of one language from\n"
    "a readable source into <output folder>/<language folder name>/.\n"
    "\n"
    "Source lines (blank lines and lines starting with '#' are skipped):\n"
    "  <ids> | <delay> | <class> | <flags> | <subject> | <body>\n"
    "  ids      an id 1..2383 or a run first-last (each id defined once)\n"
    "  delay    days until delivery, 0..7\n"
    "  class    message class 0..3 (3: a meeting)\n"
    "  flags    posting flags 0..9 separated by commas, or '-':\n"
    "           0,7 user has a club; 1 player on the shortlist; 2 player\n"
    "           rated 85+; 3 player within 5 of the team strength; 4 same\n"
    "           league; 5 same country; 6 next league opponent; 8 also\n"
    "           without a club; 9 meeting kind\n"
    "  subject  the subject line (no '|'); body: the rest of the line\n"
    "Texts take the escapes \\n \\t \\r \\\\ \\xHH and the % tokens\n"
    "  %pf %ps %pp %i %pf2 %ps2 %pp2 %pf3 %ps3 %pp3 %c %c1 %c2 %c3 %c4 %s\n"
    "  %mf %ms %ln %ln1 %ln2 %cn %co %sf %ss %y %m %w %da %a %t %z %d0..%d9\n"
    "  %b %b1..%b5 %d %x %gx %gt\n"
    "A '%' that starts no token is an error.\n";

bool Fail(const std::string& what) {
    std::fprintf(stderr, "message-data: %s\n", what.c_str());
    return false;
}

// A folder name, not a path: it may not climb out of the output folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = platform::OpenFile(path, "wb");
    if (!file) return Fail(path + ": cannot be written");
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok ? true : Fail(path + ": writing failed");
}

bool Run(const std::string& sourcePath, const std::string& outDir, const std::string& language) {
    if (!IsPlainName(language)) return Fail("'" + language + "' is not a folder name");
    FileUtil files;
    if (!files.FileExists(sourcePath.c_str())) return Fail(sourcePath + ": missing");
    std::int32_t length = 0;
    std::unique_ptr<std::uint8_t[]> data(files.LoadWholeFile(sourcePath.c_str(), length));
    std::string source;
    if (data) source.assign(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));

    std::vector<MessageSourceEntry> entries;
    MessageFilesImage image;
    std::string error;
    if (!ParseMessageSource(source, entries, error) || !BuildMessageFiles(entries, image, error)) {
        return Fail(sourcePath + ": " + error);
    }
    const std::string folder = outDir + "/" + language;
    if (!platform::CreateFolders(folder)) return Fail(folder + ": cannot be created");
    return WriteFile(folder + "/" + kMessagesBinFile, image.bin) &&
           WriteFile(folder + "/" + kMessagesSofFile, image.sof) &&
           WriteFile(folder + "/" + kMessagesSinFile, image.sin);
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 4) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    return Run(argv[1], argv[2], argv[3]) ? 0 : 1;
}
