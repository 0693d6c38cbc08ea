#pragma once
// cUI_Gradient: spreads four corner colours over a rectangle that is drawn
// as several quads, so that a panel made of many pieces (the box's nine
// pieces, the backdrop's tiles) shows one smooth four-corner blend instead
// of repeating the whole blend in every piece. A small value object made on
// the stack of the drawing code.

#include <array>

#include "ui/elements/element.h"

namespace varnok::ui {

struct cUI_Gradient {
    // The rectangle: colour 0 at (left, top), 1 at (right, top), 2 at
    // (left, bottom), 3 at (right, bottom). Width and height must not be 0.
    float left = 0, top = 0, right = 640, bottom = 512;
    std::array<Colour4, 4> corners{};

    void Set(float x0, float y0, float x1, float y1, const std::array<Colour4, 4>& colours) {
        left = x0;
        top = y0;
        right = x1;
        bottom = y1;
        corners = colours;
    }
    // The bilinear blend at a point, each channel rounded to the nearest
    // byte; points outside the rectangle extrapolate.
    Colour4 At(float x, float y) const;
    // The colours of a quad {x, y, w, h} in quad order: top-left, top-right,
    // bottom-right, bottom-left.
    std::array<Colour4, 4> QuadColours(float x, float y, float w, float h) const {
        return {At(x, y), At(x + w, y), At(x + w, y + h), At(x, y + h)};
    }
};

}  // namespace varnok::ui
