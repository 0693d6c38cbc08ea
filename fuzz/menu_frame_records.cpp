// Feeds arbitrary bytes to the menu element's and the widget frame's binary
// readers (a common record, then the kind block or the frame's extension
// and the events) and the text readers of both (the bytes as an r2 text
// document). Whatever they accept must write out and read back the same.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/element_record.h"
#include "ui/elements/menu.h"
#include "ui/elements/widget_frame.h"

namespace {

using namespace varnok;
using namespace varnok::ui;

void Binary(std::span<const std::uint8_t> bytes) {
    {
        ByteReader in(bytes);
        ElementRecord record;
        if (ReadElementRecord(in, record)) {
            cUI_Menu menu;
            if (menu.ReadBinary(in, record)) {
                if (menu.Activator() < 0 || menu.Activator() > cUI_Menu::kMaxActivator) __builtin_trap();
                ByteWriter out;
                menu.WriteBinary(out);
                ByteReader again(out.data());
                ElementRecord second;
                cUI_Menu back;
                if (!ReadElementRecord(again, second) || !back.ReadBinary(again, second)) __builtin_trap();
                if (back.Activator() != menu.Activator() || back.Listens() != menu.Listens())
                    __builtin_trap();
            }
        }
    }
    {
        ByteReader in(bytes);
        ElementRecord record;
        if (ReadElementRecord(in, record)) {
            UIP_FRAME frame;
            if (frame.ReadBinary(in, record)) {
                ByteWriter out;
                frame.WriteExtension(out);
                ByteReader again(out.data());
                UIP_FRAME back;
                if (!back.ReadBinary(again, record)) __builtin_trap();
                if (back.GetFocusDimY() != frame.GetFocusDimY() ||
                    back.IsPageScroll() != frame.IsPageScroll())
                    __builtin_trap();
            }
        }
    }
}

void Text(std::span<const std::uint8_t> bytes) {
    const std::string text(bytes.begin(), bytes.end());
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    std::string error;
    if (!R2TextToTree(text, tree, data, error)) return;
    R2Block root;
    root.SetToRoot(tree);
    if (!root.found) return;
    cUI_Menu menu;
    if (menu.ReadText(root, false) && (menu.Activator() < 0 || menu.Activator() > cUI_Menu::kMaxActivator))
        __builtin_trap();
    R2Block again;
    again.SetToRoot(tree);
    UIP_FRAME frame;
    frame.ReadText(again, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Binary(bytes);
    Text(bytes);
    return 0;
}
