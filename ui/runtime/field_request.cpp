/*
 * Sets a field request back to its defaults, writes its text within the buffer and finds an object
 * reference for a callback.
 */
#include "ui/runtime/field_request.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ui/elements/element.h"

namespace varnok::ui {

void cUI_FieldRequest::Reset() {
    owner = nullptr;
    source = nullptr;
    text.fill('\0');
    text[0] = ' ';
    value = 0;
    resultRef = ObjectRef{};
    inputRef = ObjectRef{};
    iconName.fill('\0');
    iconPage = 0;
    iconUV = {0.0f, 0.0f, 1.0f, 1.0f};
    iconScale = 1.0f;
    mode = 0;
    row = 0;
    step = 0;
    colour = {255, 255, 255, 255};
}

void cUI_FieldRequest::SetText(const char* source) {
    std::strncpy(text.data(), source ? source : "", kTextChars - 1);
    // strncpy writes no terminator when the source has 1023 characters or more, so the last byte
    // is set here.
    text[kTextChars - 1] = '\0';
}

void cUI_FieldRequest::Format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text.data(), kTextChars, format, args);
    va_end(args);
    // A cut text still reports its full length, so only a negative result means failure.
    if (written < 0) text[0] = '\0';
}

ObjectRef cUI_FieldRequest::GetRefOfType(std::uint8_t type) const {
    if (inputRef.type == type) return inputRef;
    return owner ? owner->GetRefForType(type) : ObjectRef{};
}

}  // namespace varnok::ui
