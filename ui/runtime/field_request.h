#pragma once
// cUI_FieldRequest: the record a data-field callback fills. The asking
// element builds one, the callback writes a text, value, object reference,
// colour and picture into it and answers 1 (done) or 0 (no data; the element
// keeps what it showed and asks again); a count query (no row-source holder,
// an empty result reference) answers the number of items instead.
//
// A record lives for one call, on the caller's stack. Texts are written only
// through SetText and Format, which never pass the 1024-byte buffer.

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok::ui {

class cUI_Element;
class cUI_SheetSource;

struct cUI_FieldRequest {
    static constexpr std::size_t kTextChars = 1024;
    static constexpr std::size_t kIconNameChars = 128;

    // Every field at its reset value.
    cUI_FieldRequest() { Reset(); }
    ~cUI_FieldRequest() { Reset(); }
    cUI_FieldRequest(const cUI_FieldRequest&) = delete;
    cUI_FieldRequest& operator=(const cUI_FieldRequest&) = delete;

    // No owner or source, text " ", value 0, both references empty, no
    // picture (page 0, empty name, rectangle 0, 0, 1, 1, scale 1), mode, row and step
    // 0, the default colour (opaque white).
    void Reset();
    // Copies a text (null: empty), cut to 1023 characters and terminated.
    void SetText(const char* source);
    // printf-style into the text buffer, cut to 1023 characters; an
    // encoding error leaves an empty text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* Text() const { return text.data(); }
    // True for a request without a row-source holder and with an empty
    // result reference: the callback answers its item count.
    bool IsCountQuery() const { return source == nullptr && resultRef.index == 0 && resultRef.type == 0; }
    // The input reference when its type is `type`; else the owner's
    // reference of that type (its own, its data parents', the scene's
    // current object); else the empty reference.
    ObjectRef GetRefOfType(std::uint8_t type) const;

    cUI_Element* owner = nullptr;
    cUI_SheetSource* source = nullptr;
    std::array<char, kTextChars> text{};
    std::int32_t value = 0;
    ObjectRef resultRef{};
    ObjectRef inputRef{};
    std::array<char, kIconNameChars> iconName{};
    std::int32_t iconPage = 0;
    std::array<float, 4> iconUV{};
    // The size at which a spreadsheet's picture cell draws the picture
    // (1: its own size); only that cell's quad scales, never the sheet.
    float iconScale = 1.0f;
    // Commit flag: 1 when the user has just activated the asking element;
    // a callback with a side effect acts only then.
    std::int32_t mode = 0;
    std::int32_t row = 0;
    // A selection box's queued step: 1 left, 2 right, else 0.
    std::int32_t step = 0;
    std::array<std::uint8_t, 4> colour{};
};

}  // namespace varnok::ui
