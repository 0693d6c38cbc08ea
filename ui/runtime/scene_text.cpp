/*
 * Converts a scene to and from its text document, one numbered block per element. Reading finds
 * each block by number, picks the element type from the name of the block inside it, and lets the
 * new element parse itself before it joins the scene. Writing walks the tree and numbers the
 * elements without gaps, which the reader depends on.
 */
#include "ui/runtime/scene_text.h"

#include <cstdio>
#include <cstring>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "ui/elements/background.h"
#include "ui/elements/light.h"
#include "ui/elements/list_view.h"
#include "ui/elements/menu.h"
#include "ui/elements/object.h"
#include "ui/elements/particle_emitter.h"
#include "ui/elements/poly.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/elements/widget_kinds.h"

namespace varnok::ui {

namespace {

struct TextKind {
    const char* blockName;
    cUI_Element* (*create)();
};

// A new kind with a text form of its own needs a row here; names not found in this table are
// passed on to CreateWidgetForTextBlock.
constexpr TextKind kTextKinds[] = {
    {cUI_Object::kBlockName, []() -> cUI_Element* { return new cUI_Object(); }},
    {cUI_Menu::kBlockName, []() -> cUI_Element* { return new cUI_Menu(); }},
    {cUI_Poly::kBlockName, []() -> cUI_Element* { return new cUI_Poly(); }},
    {cUI_Light::kBlockName, []() -> cUI_Element* { return new cUI_Light(); }},
    {cUI_ParticleEmitter::kBlockName, []() -> cUI_Element* { return new cUI_ParticleEmitter(); }},
    {cUI_Texture::kBlockName, []() -> cUI_Element* { return new cUI_Texture(); }},
    {cUI_Text::kBlockName, []() -> cUI_Element* { return new cUI_Text(); }},
    {cUI_BG::kBlockName, []() -> cUI_Element* { return new cUI_BG(); }},
    {UIP_LISTVIEW::kBlockName, []() -> cUI_Element* { return new UIP_LISTVIEW(); }},
};

}  // namespace

cUI_Element* CreateElementForTextBlock(const char* blockName) {
    if (blockName == nullptr) return nullptr;
    for (const TextKind& k : kTextKinds) {
        if (std::strcmp(k.blockName, blockName) == 0) return k.create();
    }
    return CreateWidgetForTextBlock(blockName);
}

// The first missing number ends the read successfully: with object_1, object_2 and object_4
// present, only two elements are read. On failure the elements appended so far stay in the scene,
// so the caller must deal with them.
bool ReadSceneText(const R2Tree& document, cUI_Scene& scene, std::string& error) {
    R2Block root;
    root.SetToRoot(document);
    if (!root.found) {
        error = "the document has no root block";
        return false;
    }
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "object_%d", i);
        R2Block object;
        root.FindBlock(2, object, name);
        if (!object.found) return true;
        R2Block kind;
        object.FindBlock(2, kind, nullptr);
        const char* kindName = kind.found ? kind.GetName() : "";
        cUI_Element* element = CreateElementForTextBlock(kindName);
        if (element == nullptr) {
            error = std::string(name) + ": unknown element block \"" + kindName + "\"";
            return false;
        }
        // The element is given the whole object block, not the inner kind block found above.
        if (!element->ReadText(object, false)) {
            // The element is not in the scene's list yet, so it has to be freed here.
            delete element;
            error = std::string(name) + ": the element's text cannot be read";
            return false;
        }
        element->scene = &scene;
        scene.Elements().Append(element);
    }
}

bool WriteSceneText(const cUI_Scene& scene, R2Tree& document) {
    if (!document.BeginBlock(kSceneTextRoot)) return false;
    int i = 0;
    for (cUI_Element* e : scene.TreeOrder()) {
        char name[32];
        std::snprintf(name, sizeof name, "object_%d", ++i);
        // The first step that fails ends the write, and the document then holds just the part
        // written so far.
        if (!document.BeginBlock(name) || !e->WriteText(document) || !document.EndBlock(name)) return false;
    }
    return document.EndBlock(kSceneTextRoot) != 0;
}

}  // namespace varnok::ui
