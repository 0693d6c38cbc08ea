#pragma once
// A list request run from the command line: the world runner posts one
// request exactly as a screen would (store it in the request processor, post
// request 3, let the core worker run it) and writes its rows with the names
// they stand for, so a person can read any list of a headless season.

#include <cstdint>
#include <string>

#include "base/object_ref.h"

namespace varnok {

class GameWorld;
class RequestProcessor;
struct ListRequest;

struct ListRunOptions {
    // Request code 1..100; 0: no list.
    std::int32_t code = 0;
    ObjectRef subject;
    // Non-zero: the rows are sorted again by this column afterwards.
    std::int32_t sortColumn = 0;
    std::int32_t capacity = 20;
};

// "TYPE:INDEX" into a reference: false (ref unchanged) for anything else or
// numbers out of range.
bool ParseListSubject(const std::string& text, ObjectRef& ref);

// What a row stands for: a person's or club's name, a competition's, a
// fixture's clubs, a transfer, a ranking entry, or the number it holds.
std::string DescribeListRow(const GameWorld& world, const RequestProcessor& processor, ObjectRef row,
                            ObjectRef secondary);

// The request's rows, one line each, under a header naming the code and the
// row count.
std::string FormatListRows(const GameWorld& world, const RequestProcessor& processor,
                           const ListRequest& request, std::int32_t code);

}  // namespace varnok
