#pragma once
// Two catalogues the UI system loads when it starts: the question
// descriptors of "quest.r2" (an id, a name, a description and the named
// results a question can answer) and the data tables "*.tab" of the tables
// folder (a named list of strings). Both are r2 documents.

#include <cstdint>
#include <span>
#include <string>

#include "base/ptr_list.h"

namespace varnok {
class R2Block;
}

namespace varnok::ui {

struct QuestionResult {
    static constexpr std::size_t kNameChars = 256;
    std::int32_t value = 0;
    char name[kNameChars] = {};
};

class cUI_Question {
public:
    cUI_Question() = default;
    virtual ~cUI_Question() = default;
    cUI_Question(const cUI_Question&) = delete;
    cUI_Question& operator=(const cUI_Question&) = delete;

    // Identifier word, name, description and index cleared; results kept.
    virtual void Reset();
    // Reads one "q_%d" block: 1, or 0 (logged) when its "r_amount" passes
    // the last result the block holds.
    std::int32_t Load(R2Block& block);
    // 0 for null, a value already present, or a name (1..255 characters,
    // compared ignoring case) already present; else takes it and answers 1.
    std::int32_t AddResult(QuestionResult* result);
    // Ignoring case; null for a null or empty name.
    const QuestionResult* FindResultByName(const char* name) const;

    // Kind in the low byte, id in the upper 24 bits.
    std::uint32_t idWord = 0;
    std::string name;
    std::string description;
    std::int32_t index = 0;
    std::int32_t type = 0;
    const PtrList<QuestionResult>& Results() const { return results_; }

private:
    PtrList<QuestionResult> results_;
};

class cUI_DataTable {
public:
    // Reads a table file / image; 1, or 0 when it cannot be read or parsed
    // or its "amount" passes the last string present.
    std::int32_t LoadFile(const char* path);
    std::int32_t LoadFromMemory(std::span<const std::uint8_t> image, const char* name);

    std::string name;
    PtrList<std::string> strings;
};

inline constexpr const char* kQuestionFile = "ASSETS\\WORLD\\quest.r2";
inline constexpr const char* kTablesFolder = "Tables";

// Empties the list and loads "quest.r2" through the UI system's archive (a
// loose file first): 1; 0 (the list left empty) when the file is missing,
// cannot be parsed, has no "info" block, or a count ("amount", a question's
// "r_amount") passes the last numbered entry present.
std::int32_t LoadQuestions(PtrList<cUI_Question>& list);
// The same from an image.
std::int32_t LoadQuestionsImage(PtrList<cUI_Question>& list, std::span<const std::uint8_t> image);
// Empties the list and loads every table: from the archive's "Tables"
// folder (a bad table ends the listing with 0), or without an archive from
// "<Library Path>\tables", listed by path (a bad loose table is skipped).
std::int32_t LoadDataTables(PtrList<cUI_DataTable>& list);

}  // namespace varnok::ui
