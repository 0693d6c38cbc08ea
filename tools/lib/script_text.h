#pragma once
// The readable form of a conversation script, which script-tool turns into a
// script file and back. One node per line, numbered from 0 in order:
//
//   node 3 type=action parent=2 action=14 deferred key=1 text="..."
//
// Keys (all optional except the number): type (statement, continuation,
// alternative, action, end or a number 0-7), parent, link, entry, action
// (0-511), key (answer key 0-63), result (end code 0-255), deferred, hidden,
// spare (the two carried 5-bit values and flag as a:b:flag), req=key:value
// (up to three, value 0-127), eff=key:value (up to three, value -100..155),
// alt=i,j,... (up to ten alternative-text nodes), attach=a:b,... (up to five
// pairs of 0-65535), text="..." (\" and \\ escape). Lines starting with '#'
// and blank lines are ignored.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

// Turns the text into script bytes; false with a message naming the line.
bool CompileScriptText(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);

// Turns script bytes back into the text; false (with the reason) when the
// file does not decode.
bool DumpScriptText(std::span<const std::uint8_t> file, std::string& out, std::string& error);

}  // namespace varnok
