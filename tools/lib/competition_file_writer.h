#pragma once
// Writing the competition system file "varnok.cob", and the compiler that
// makes it from the readable r2 text form.
//
// The text form is one r2 document whose root block holds one block per
// node (the block's name is free; it only names the node in messages):
//
//   "competition system" {
//       league_one {
//           object { int id = 16777217 }       typed id: (1 << 24) | node id
//           "comp rules" { string att_mod = "1.0"  int team_amount = 4
//                          int access_id = 1  int round_type = 1 ... }
//           "match rules" { int bench_subs = 5 ... }
//           "[FYClubs]" { int FYCCount = 4  int Club_0 = 1 ... }
//           outputs { int output_amount = 1
//                     out_1 { int command = 0  int t_pos = 4  int t_to = 4
//                             plug { int con_id = 16777218  int index = 0 } } }
//           calendar { day_0 { int day_index = 200  int day_type = 1 } ... }
//       }
//       a_link {
//           object { int id = 67108867 }       (4 << 24) | node id
//           int q_index = 2
//           outputs { ... }                     the first output names the target
//       }
//   }
//
// A competition's kind word is taken from its round type: 1 a league, 17 a
// pool, any other a cup. Values the file form cannot hold (points above 7,
// bench_subs above 7, num_pen_takers above 15, an att_mod other than 1.0,
// more than 127 first-year clubs, a plug index above 7) are refused with a
// message instead of being cut.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

class CompetitionSystem;

// Writes every node of the system as it stands before connection (links
// present, outputs in the entry arrays). False with `error` for a value
// the file form cannot hold.
bool WriteCompetitionSystemFile(const CompetitionSystem& system, std::vector<std::uint8_t>& out,
                                std::string& error);

// Reads the text form into `system` (cleared first; its table is sized by the
// highest id) without connecting it. False with `error` = what was wrong and
// in which block.
bool ReadCompetitionSystemText(std::string_view text, CompetitionSystem& system, std::string& error);

// Text form to file image. False with `error` set.
bool CompileCompetitionSystemText(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace varnok
