#pragma once
// The readable source of a language's message files, and its conversion to
// MESSAGES.BIN, MESSAGES.SOF and MESSAGES.SIN.
//
// One definition (or a run of definitions sharing their texts) per line:
//
//     # a comment (a line whose first non-blank character is '#')
//     <ids> | <delay> | <class> | <flags> | <subject> | <body>
//
//   ids      an id 1..2383, or a run "first-last" (each id of the run gets
//            this line's values); every id may be defined once
//   delay    days until delivery, 0..7
//   class    message class 0..3 (3: a meeting)
//   flags    posting flags 0..9 separated by commas, or '-' for none:
//            0 and 7 whenever the user has a club, 1 the player is on the
//            user's shortlist, 2 the player rates 85 or more, 3 the player
//            rates within 5 of the user's team strength, 4 the club (or the
//            player's club) is in the user's league, 5 the club is in the
//            user's country, 6 the club (or the player's) is the user's next
//            league opponent, 8 also when the user has no club, 9 the
//            meeting kind of a class-3 message
//   subject  the subject line template (no '|')
//   body     the body template: the rest of the line, '|' included
//
// Blanks around the fields are dropped; a carriage return before the line
// end is dropped. Templates take the escapes of string-table sources (\n,
// \t, \r, \\, \xHH) and the % tokens of message templates (see
// inbox/message_tokens.h); a '%' that starts no token is refused, so a
// misspelt token is found when the files are built.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

struct MessageSourceEntry {
    std::int32_t line = 0;
    std::int32_t firstId = 0;
    std::int32_t lastId = 0;
    std::int32_t delay = 0;
    std::int32_t messageClass = 0;
    // Posting flags 0..9 as bits 0..9.
    std::uint32_t flags = 0;
    std::string subject;
    std::string body;
};

struct MessageFilesImage {
    std::vector<std::uint8_t> bin;
    std::vector<std::uint8_t> sof;
    std::vector<std::uint8_t> sin;
};

// Parses the source. False, with `error` naming the line and `entries`
// untouched, on a malformed line, an unknown token or an id given twice.
bool ParseMessageSource(std::string_view source, std::vector<MessageSourceEntry>& entries,
                        std::string& error);

// The three files: one record per id in id order; each distinct text gets
// one text number. False (with `error`) when the texts would need more text
// numbers than 16 bits can hold.
bool BuildMessageFiles(const std::vector<MessageSourceEntry>& entries, MessageFilesImage& image,
                       std::string& error);

}  // namespace varnok
