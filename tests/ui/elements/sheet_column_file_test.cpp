// A spreadsheet column read from an open file takes its bar and icon cell
// templates as it takes a text one (the records are the same bytes as in
// memory); a file that ends inside the template is refused without reading
// past it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/byte_io.h"
#include "ui/elements/data_field.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/sheet_record_input.h"

namespace varnok::ui {
namespace {

// A column of the cell type with the given template, as the scene writer
// writes it.
std::vector<std::uint8_t> ColumnBytes(UIP_FIELD& cell) {
    ByteWriter w;
    w.u32(0);
    w.u32(120);
    w.i32(cell.Type());
    w.u32((7u << 8) | 82u);
    UIP_TEXT_FIELD title;
    title.WriteBinary(w);
    cell.WriteBinary(w);
    return w.take();
}

struct Read {
    std::int32_t result = 0;
    std::int32_t type = 0;
    std::int32_t width = 0;
    bool frame = false;
};

Read FromFile(const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::tmpfile();
    Read out;
    if (!file) return out;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    UIP_LISTVIEW sheet;
    UIP_COLUMN column;
    column.SetOwner(&sheet);
    SheetRecordInput in(file);
    out.result = column.ReadBinary(in);
    if (const UIP_FIELD* t = column.Template()) {
        out.type = t->Type();
        if (const auto* bar = dynamic_cast<const UIP_PROGRESS*>(t)) out.frame = bar->HasFrame();
    }
    out.width = column.Width();
    std::fclose(file);
    return out;
}

TEST(SheetColumnFromFile, BarAndIconTemplatesAreReadAndAShortFileIsRefused) {
    UIP_PROGRESS bar;
    bar.SetHasFrame(false);
    UIP_FICON icon;
    UIP_TEXT_FIELD text;
    for (UIP_FIELD* cell :
         {static_cast<UIP_FIELD*>(&bar), static_cast<UIP_FIELD*>(&icon), static_cast<UIP_FIELD*>(&text)}) {
        const std::vector<std::uint8_t> bytes = ColumnBytes(*cell);
        const Read whole = FromFile(bytes);
        EXPECT_EQ(whole.result, 1) << cell->Type();
        EXPECT_EQ(whole.type, cell->Type());
        EXPECT_EQ(whole.width, 120);
        // Cut one byte short of the template's end.
        const Read cut = FromFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));
        EXPECT_EQ(cut.result, 0) << cell->Type();
    }
    // The bar's own word (its frame switched off) comes through.
    EXPECT_FALSE(FromFile(ColumnBytes(bar)).frame);
    UIP_PROGRESS framed;
    EXPECT_TRUE(FromFile(ColumnBytes(framed)).frame);
}

}  // namespace
}  // namespace varnok::ui
