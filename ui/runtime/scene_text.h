#pragma once
// The readable text form of a whole scene, for the scene tool and the tests:
// an r2 document whose root block holds one block "object_%d" per element
// (numbered from 1, in file order), each holding the element's own kind block
// ("[poly]" ...) as the element's text writer writes it. Parents are named by
// the elements' "p_id" keys.

#include <cstdint>
#include <string>

#include "ui/runtime/scene.h"

namespace varnok {
class R2Tree;
}

namespace varnok::ui {

inline constexpr const char* kSceneTextRoot = "scene";

// A new element of the kind whose text block has this name, or null.
cUI_Element* CreateElementForTextBlock(const char* blockName);

// Reads every "object_%d" block of the document's root into the scene's
// top-level list in order (no linking). False with `error` set for an object
// whose kind is unknown or whose text cannot be read.
bool ReadSceneText(const R2Tree& document, cUI_Scene& scene, std::string& error);

// Writes the scene's elements in tree order as a document.
bool WriteSceneText(const cUI_Scene& scene, R2Tree& document);

}  // namespace varnok::ui
