#pragma once
// cUI_FieldRequest: the record a data-field callback fills. The asking
// element builds one, the callback writes a text, value, object reference,
// colour and picture into it and answers 1 (done), 0 (no data) or 20 (not
// applicable).

#include <array>
#include <cstdint>
#include <cstring>

#include "base/object_ref.h"

namespace varnok::ui {

class cUI_Element;
class cUI_SheetSource;

struct cUI_FieldRequest {
    static constexpr std::size_t kTextChars = 1024;
    static constexpr std::size_t kIconNameChars = 128;

    cUI_FieldRequest() {
        inputRef = ObjectRef{};
        resultRef = ObjectRef{};
        iconUV = {0.0f, 0.0f, 1.0f, 1.0f};
        Reset();
    }
    ~cUI_FieldRequest() { Reset(); }
    cUI_FieldRequest(const cUI_FieldRequest&) = delete;
    cUI_FieldRequest& operator=(const cUI_FieldRequest&) = delete;

    // Text " ", value 0, row 0, default colour (opaque white), no picture.
    void Reset() {
        text.fill('\0');
        text[0] = ' ';
        value = 0;
        row = 0;
        step = 0;
        mode = 0;
        colour = {255, 255, 255, 255};
        iconName.fill('\0');
        iconPage = 0;
    }
    // Copies a text into the buffer, cut to its size and terminated.
    void SetText(const char* source) {
        std::strncpy(text.data(), source ? source : "", kTextChars - 1);
        text[kTextChars - 1] = '\0';
    }
    const char* Text() const { return text.data(); }

    cUI_Element* owner = nullptr;
    std::int32_t reserved = 0;
    cUI_SheetSource* source = nullptr;
    ObjectRef inputRef{};
    std::array<char, kTextChars> text{};
    std::int32_t value = 0;
    ObjectRef resultRef{};
    std::array<std::uint8_t, 4> colour{};
    std::int32_t iconPage = 0;
    std::array<char, kIconNameChars> iconName{};
    std::array<float, 4> iconUV{};
    std::int32_t row = 0;
    std::int32_t mode = 0;
    std::int32_t step = 0;
};

}  // namespace varnok::ui
