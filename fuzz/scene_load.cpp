// Loads a binary menu scene from arbitrary bytes. A scene that loads must
// survive lookups, the refresh and render lists, and a write that loads back
// into a scene of the same size.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok::ui;
    cUI_Scene scene;
    if (LoadSceneImage(scene, std::span<const std::uint8_t>(data, size)) == 0) {
        if (!scene.Elements().IsEmpty()) __builtin_trap();  // a failed load leaves the scene empty
        return 0;
    }
    for (cUI_Element* e : scene.TreeOrder()) {
        if (scene.FindElementById(e->IdWord()) == nullptr) __builtin_trap();
    }
    scene.FindElementByName("Not Defined");
    scene.BuildRefreshList();
    scene.BuildRenderList();
    const std::vector<std::uint8_t> image = WriteSceneImage(scene);
    cUI_Scene again;
    if (LoadSceneImage(again, image) == 0) __builtin_trap();
    if (CountElements(again.Elements()) != CountElements(scene.Elements())) __builtin_trap();
    return 0;
}
