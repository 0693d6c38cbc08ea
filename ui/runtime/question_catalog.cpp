/*
 * Turns two kinds of r2 document into lists of owned objects: question descriptors with their
 * results, and named string tables. Each load takes bytes from the archive or a loose file, parses
 * them into a CatalogTree and reads out numbered entries up to a declared amount. An amount above
 * the highest number present refuses the document; a gap below that number is not refused. The
 * tree may be the program's shared scratch tree, so everything wanted is copied into strings and
 * records before the CatalogTree ends.
 */
#include "ui/runtime/question_catalog.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_scratch_tree.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "base/wad_archive.h"
#include "platform/path.h"
#include "ui/elements/element_id.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The shared scratch tree once start-up has given it room, else a
// temporary tree of the catalogues' size.
class CatalogTree {
public:
    // Only one CatalogTree should be in use at a time: when the shared tree is taken, a second
    // object would reset the same tree under the first.
    CatalogTree() {
        R2Tree& shared = ScratchR2Tree();
        tree_ = &shared;
        if (shared.Nodes().Capacity() == 0) {
            own_ = std::make_unique<R2Tree>();
            own_->Init(349525, 131072, 131072);
            tree_ = own_.get();
        }
        // The shared tree may still hold what its previous user parsed, so it is emptied before
        // use as well as after.
        tree_->Reset();
    }
    // Blocks and nodes found through Tree() point into the tree and must not be used after this
    // reset.
    ~CatalogTree() { tree_->Reset(); }
    CatalogTree(const CatalogTree&) = delete;
    CatalogTree& operator=(const CatalogTree&) = delete;

    // An empty image is refused here, so the parser is not handed a null pointer or a zero length.
    bool Parse(std::span<const std::uint8_t> image) {
        return !image.empty() && tree_->LoadFromMemory(image.data(), image.size(), "catalog") != 0;
    }
    R2Tree& Tree() { return *tree_; }

private:
    std::unique_ptr<R2Tree> own_;
    R2Tree* tree_ = nullptr;
};

// `loose` belongs to the caller and must outlive the returned pointer, which may point to it.
WadArchive* ArchiveOrLoose(WadArchive& loose) {
    cUI_System* system = cUI_System::Instance();
    return system && system->Archive() ? system->Archive() : &loose;
}

// Reads a whole file through the archive (a loose file first).
std::unique_ptr<std::uint8_t[]> ReadFile(WadArchive& archive, const char* path, std::size_t& size) {
    std::int32_t loaded = 0;
    // The unique_ptr takes over the array LoadFile returns. On failure `size` becomes 0, whatever
    // LoadFile left in `loaded`.
    std::unique_ptr<std::uint8_t[]> data(archive.LoadFile(path, loaded));
    size = data ? static_cast<std::size_t>(loaded) : 0;
    return data;
}

}  // namespace

// ---- questions ----

void cUI_Question::Reset() {
    idWord = 0;
    name.clear();
    description.clear();
    index = 0;
}

// Reads the plain fields first, then pairs the result values with the result names by number. A
// missing id, index or type reads as 0.
std::int32_t cUI_Question::Load(R2Block& block) {
    idWord = IdWordFromFile(static_cast<std::uint32_t>(R2Int(block, "id", 0)));
    name = R2String(block, "name");
    description = R2String(block, "desc");
    index = R2Int(block, "index", 0);
    type = R2Int(block, "type", 0);
    const std::int32_t amount = R2Int(block, "r_amount", 0);
    R2Block results;
    block.FindBlock(2, results, "results");
    // A question without a results block, or with an amount below 1, is valid and simply has no
    // named results.
    if (!results.found || amount < 1) return 1;
    const std::vector<R2NumberedNode> values = results.NumberedValues("r", "_value", 1, amount);
    const std::vector<R2NumberedNode> names = results.NumberedValues("r", "_name", 1, amount);
    // Each list is in ascending order, so its last entry has its highest number, and the larger of
    // the two counts. With r_amount 4, values up to 3 and names up to 4 give 4 and pass; if both
    // stop at 3 the question is refused.
    const std::int32_t highest =
        std::max(values.empty() ? 0 : values.back().number, names.empty() ? 0 : names.back().number);
    if (amount > highest) {
        char line[200];
        std::snprintf(line, sizeof(line),
                      "UI: quest.r2: question \"%.64s\": r_amount %d, results only up to %d; file refused",
                      name.c_str(), static_cast<int>(amount), static_cast<int>(highest));
        WriteDebugLine(line);
        return 0;
    }
    // Results in number order; one without a name is skipped.
    auto value = values.begin();
    // Both lists are walked once, side by side. With values 1 and 3 and names 1, 2 and 3, name 2
    // stops at value 3, keeps v at 0 and leaves that value waiting for name 3.
    for (const R2NumberedNode& named : names) {
        while (value != values.end() && value->number < named.number) ++value;
        std::int32_t v = 0;
        if (value != values.end() && value->number == named.number) value->node.GetInt(&v, 0);
        auto result = std::make_unique<QuestionResult>();
        // Cut to the record's field and always terminated.
        named.node.GetString(result->name, sizeof(result->name), "");
        if (result->name[0] == '\0') continue;
        result->value = v;
        // Ownership passes to the list only when AddResult answers 1; a refused duplicate is freed
        // here and the earlier result stays. A name without a value counts as 0, so it also
        // clashes with another result of value 0.
        if (AddResult(result.get())) result.release();
    }
    return 1;
}

std::int32_t cUI_Question::AddResult(QuestionResult* result) {
    if (!result) return 0;
    // The bounded length tells whether the name is empty or fills the whole field without a
    // terminator. In both cases the name comparison below is skipped, and only the value can make
    // it a duplicate.
    const std::size_t length = strnlen(result->name, sizeof(result->name));
    for (PtrListNode<QuestionResult>* n = results_.First(); n; n = n->next) {
        if (n->item->value == result->value) return 0;
        if (length >= 1 && length <= 255 && strcasecmp(n->item->name, result->name) == 0) return 0;
    }
    results_.Append(result);
    return 1;
}

const QuestionResult* cUI_Question::FindResultByName(const char* text) const {
    if (!text || text[0] == '\0') return nullptr;
    for (PtrListNode<QuestionResult>* n = results_.First(); n; n = n->next) {
        if (strcasecmp(n->item->name, text) == 0) return n->item;
    }
    return nullptr;
}

std::int32_t LoadQuestionsImage(PtrList<cUI_Question>& list, std::span<const std::uint8_t> image) {
    list.Clear();
    CatalogTree tree;
    if (!tree.Parse(image)) return 0;
    R2Block root;
    root.SetToRoot(tree.Tree());
    if (!root.found) return 0;
    R2Block info;
    root.FindBlock(2, info, "info");
    if (!info.found) return 0;
    const std::int32_t amount = R2Int(info, "amount", 0);
    // A missing or zero amount means an empty catalogue, which is a success and not an error.
    if (amount < 1) return 1;
    const std::vector<R2NumberedBlock> blocks = root.NumberedBlocks("q_", 1, amount);
    const std::int32_t highest = blocks.empty() ? 0 : blocks.back().number;
    // With no blocks the highest number is 0, so an amount of 1 or more is refused.
    if (amount > highest) {
        char line[160];
        std::snprintf(line, sizeof(line), "UI: quest.r2: amount %d, questions only up to %d; file refused",
                      static_cast<int>(amount), static_cast<int>(highest));
        WriteDebugLine(line);
        return 0;
    }
    for (const R2NumberedBlock& numbered : blocks) {
        // Load needs a block it may change, while the loop variable is const, so it works on a
        // copy.
        R2Block block = numbered.block;
        auto question = std::make_unique<cUI_Question>();
        if (!question->Load(block)) {
            // One refused question empties the list, so a caller never sees part of a catalogue.
            list.Clear();
            return 0;
        }
        list.Append(question.release());
    }
    return 1;
}

std::int32_t LoadQuestions(PtrList<cUI_Question>& list) {
    list.Clear();
    WadArchive loose;
    WadArchive* archive = ArchiveOrLoose(loose);
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> data = ReadFile(*archive, kQuestionFile, size);
    if (!data) return 0;
    return LoadQuestionsImage(list, std::span<const std::uint8_t>(data.get(), size));
}

// ---- data tables ----

std::int32_t cUI_DataTable::LoadFromMemory(std::span<const std::uint8_t> image, const char* /*fileName*/) {
    // Old contents go first, so a failed load does not leave the strings of an earlier table
    // behind.
    name.clear();
    strings.Clear();
    CatalogTree tree;
    if (!tree.Parse(image)) return 0;
    R2Block root;
    root.SetToRoot(tree.Tree());
    if (!root.found) return 0;
    const std::int32_t amount = R2Int(root, "amount", 0);
    name = R2String(root, "name");
    if (amount < 1) return 1;
    // Strings are numbered from 0: an amount of 3 asks for s_0 to s_2. With none present `last` is
    // -1, so even an amount of 1 is refused.
    const std::vector<R2NumberedNode> values = root.NumberedValues("s_", "", 0, amount - 1);
    const std::int32_t last = values.empty() ? -1 : values.back().number;
    if (amount - 1 > last) {
        char line[200];
        std::snprintf(line, sizeof(line),
                      "UI: data table \"%.64s\": amount %d, strings only up to %d; refused", name.c_str(),
                      static_cast<int>(amount), static_cast<int>(last + 1));
        WriteDebugLine(line);
        name.clear();
        return 0;
    }
    for (const R2NumberedNode& value : values) {
        BaseString text;
        value.node.GetStringInto(text, "");
        // Empty strings are dropped, so a position in `strings` can be lower than the number in
        // the file: "a", "" and "b" as s_0 to s_2 put "b" at position 1.
        if (text.GetText() && text.GetText()[0] != '\0') strings.Append(new std::string(text.GetText()));
    }
    return 1;
}

std::int32_t cUI_DataTable::LoadFile(const char* path) {
    if (!path) return 0;
    WadArchive loose;  // closed: serves loose files only
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> data = ReadFile(loose, path, size);
    if (!data) return 0;
    return LoadFromMemory(std::span<const std::uint8_t>(data.get(), size), path);
}

std::int32_t LoadDataTables(PtrList<cUI_DataTable>& list) {
    list.Clear();
    cUI_System* system = cUI_System::Instance();
    WadArchive* archive = system ? system->Archive() : nullptr;
    if (!archive) {
        // The folder is named by its path; the working folder never changes.
        std::string folder = system ? system->Path(5) : "";
        while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        // Trailing separators are gone by now, so "data\" becomes "data\tables"; an empty path
        // gives the relative folder "tables".
        folder += folder.empty() ? "tables" : "\\tables";
        for (const std::string& file : platform::ListFolder(folder)) {
            // The length test keeps the suffix pointer inside the name. The suffix itself is
            // compared ignoring case.
            if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".tab") != 0) continue;
            auto table = std::make_unique<cUI_DataTable>();
            const std::string path = folder + "\\" + file;
            if (!table->LoadFile(path.c_str())) {
                char line[400];
                std::snprintf(line, sizeof(line), "UI: data table %s cannot be read; skipped", path.c_str());
                WriteDebugLine(line);
                continue;
            }
            list.Append(table.release());
        }
        return 1;
    }
    char name[WadArchive::kNameBufferSize] = {};
    // `name` starts empty and goes back into NextEntryName unchanged each round, so the loop body
    // must not write to it.
    while (archive->NextEntryName(kTablesFolder, name) == 0) {
        const std::string path = std::string(kTablesFolder) + "\\" + name;
        std::size_t size = 0;
        std::unique_ptr<std::uint8_t[]> data = ReadFile(*archive, path.c_str(), size);
        auto table = std::make_unique<cUI_DataTable>();
        // Tables read before the bad one stay in the list, so an answer of 0 here does not mean an
        // empty list.
        if (!data || !table->LoadFromMemory(std::span<const std::uint8_t>(data.get(), size), name)) return 0;
        list.Append(table.release());
    }
    return 1;
}

}  // namespace varnok::ui
