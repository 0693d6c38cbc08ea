// Feeds arbitrary bytes to the spreadsheet's record readers: a page with its
// columns, a column, the three field records (from memory and, for the
// records that have one, from an open file), and a whole kind-85 scene
// entry. What reads must lay out, navigate and write without fault, and a
// page written back must read again with the same columns.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "base/byte_io.h"
#include "ui/elements/list_view.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"

namespace {

using namespace varnok;
using namespace varnok::ui;

void Exercise(UIP_LISTVIEW& sheet) {
    sheet.SetItemCount(40);
    sheet.SyncFocusDims();
    sheet.LayoutColumns();
    sheet.MoveDown(3);
    sheet.PageDownRows();
    sheet.MoveRight();
    sheet.End();
    sheet.MoveUp(50);
    sheet.Home();
    ByteWriter out;
    sheet.WriteBinary(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t which = data[0] % 7;
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    ByteReader in(bytes);
    SheetRecordInput memory(in);
    switch (which) {
        case 0: {
            auto sheet = std::make_unique<UIP_LISTVIEW>();
            UIP_PAGE* page = sheet->AddPage()->item;
            if (!page->ReadBinary(memory)) return 0;
            if (page->ColumnCount() > UIP_PAGE::kMaxColumns) __builtin_trap();
            sheet->SetPage(page);
            Exercise(*sheet);
            ByteWriter w;
            page->WriteBinary(w);
            ByteReader again(w.data());
            SheetRecordInput againInput(again);
            UIP_PAGE copy;
            copy.SetOwner(sheet.get());
            if (!copy.ReadBinary(againInput) || copy.ColumnCount() != page->ColumnCount()) __builtin_trap();
            break;
        }
        case 1: {
            UIP_LISTVIEW sheet;
            UIP_COLUMN column;
            column.SetOwner(&sheet);
            if (column.ReadBinary(memory))
                column.CreateCells(column.Template() ? column.Template()->Type() : 0);
            break;
        }
        case 2:
        case 3:
        case 4: {
            std::unique_ptr<UIP_FIELD> field(MakeField(which - 1));
            field->ReadBinary(memory);
            field->RangeColours();
            break;
        }
        case 5: {
            // The records that have an open-file form, from a file.
            std::FILE* file =
                fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size() ? bytes.size() : 1, "rb");
            if (!file) return 0;
            SheetRecordInput fromFile(file);
            UIP_LISTVIEW sheet;
            UIP_COLUMN column;
            column.SetOwner(&sheet);
            column.ReadBinary(fromFile);
            std::fclose(file);
            break;
        }
        default: {
            cUI_Scene scene;
            if (ReadSceneElement(scene, in, scene.Elements()) != EntryResult::kRead) {
                if (!scene.Elements().IsEmpty()) __builtin_trap();
                return 0;
            }
            if (auto* sheet = dynamic_cast<UIP_LISTVIEW*>(scene.Elements().First()->item)) Exercise(*sheet);
            break;
        }
    }
    return 0;
}
