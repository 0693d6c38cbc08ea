#pragma once
// An element's text form in tests: a document read into an element through
// its own ReadText, and an element written as the block "object_1" and
// turned back into text.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/element.h"

namespace varnok::test {

// The element's ReadText over the whole document (false when it refuses);
// a document that does not parse fails the test.
inline bool ReadElementDocument(ui::cUI_Element& element, const std::string& text, bool partial = false) {
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    std::string error;
    EXPECT_TRUE(R2TextToTree(text, tree, data, error)) << error;
    R2Block root;
    root.SetToRoot(tree);
    return element.ReadText(root, partial) != 0;
}

// "object_1 { <kind block> { [base info] { baseKeys } keys } }" read into the element.
inline bool ReadElementBlock(ui::cUI_Element& element, const char* kindBlock, const std::string& baseKeys,
                             const std::string& keys, bool partial = false) {
    return ReadElementDocument(element,
                               std::string("object_1 {\n \"") + kindBlock + "\" {\n  \"[base info]\" {\n" +
                                   baseKeys + "\n  }\n" + keys + "\n }\n}\n",
                               partial);
}

// The element's WriteText inside a block "object_1", as text.
inline std::string WriteElementText(ui::cUI_Element& element) {
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    tree.BeginBlock("object_1");
    EXPECT_EQ(element.WriteText(tree), 1);
    tree.EndBlock("object_1");
    std::string text, error;
    EXPECT_TRUE(R2TreeToText(tree, {}, text, error)) << error;
    return text;
}

}  // namespace varnok::test
