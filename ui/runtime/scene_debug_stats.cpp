/*
 * Formats figures the UI has already gathered into three text lines and draws them at the top left
 * of the screen. Each line becomes a temporary text object that is placed, rendered and released
 * before the next one is built, so no object outlives the call. Without a UI system or a usable
 * font the answer is 0.
 */
#include <cstdio>

#include "ui/elements/sprite_object.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_draw.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The first font with a loaded page: the statistics need no particular one.
cUI_Font* StatisticsFont(cUI_FontSystem& fonts) {
    // The search begins at slot 1, so a font in slot 0 is not considered.
    for (std::int32_t slot = 1; slot < fonts.SlotCount(); ++slot) {
        cUI_Font* font = fonts.Font(slot);
        if (font && font->PageTexture()) return font;
    }
    return nullptr;
}

}  // namespace

std::int32_t DrawDebugStatistics(const cUI_Scene& scene) {
    cUI_System* system = cUI_System::Instance();
    if (!system) return 0;
    cUI_Font* font = StatisticsFont(system->FontSystem());
    if (!font) return 0;
    const cUI_SceneClock& clock = system->Clock();
    char lines[3][96];
    std::snprintf(lines[0], sizeof lines[0], "FPS %.1f  Scale %.2f", static_cast<double>(clock.frameRate),
                  static_cast<double>(clock.Scale()));
    std::snprintf(lines[1], sizeof lines[1], "Elements %d", static_cast<int>(scene.LastDrawnCount()));
    std::snprintf(lines[2], sizeof lines[2], "Geom %d  Subs %d  Primes %d",
                  static_cast<int>(system->geomCreations), static_cast<int>(system->geomSubs),
                  static_cast<int>(system->dataFieldRefreshes));
    const float line = font->LineSize() > 0 ? font->LineSize() : font->LineHeight() + 2;
    std::int32_t drawn = 0;
    float baseline = 8 + font->LineHeight();
    for (const char* text : lines) {
        engine::Clump* object =
            font->DrawString(text, Colour4{255, 255, 0, 255}, 0, nullptr, nullptr, nullptr, true);
        if (object) {
            PlaceSpriteObject(object, 8, baseline);
            drawn += RenderSpriteObject(object);
            ReleaseEngineClump(object);
        }
        // The baseline moves on even when a line gave no object, so the later lines keep their
        // places.
        baseline += line;
    }
    return drawn;
}

}  // namespace varnok::ui
