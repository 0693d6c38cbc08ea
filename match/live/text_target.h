#pragma once
// A text buffer that the match screen owns and registers with the match
// together with its capacity: the match writes its clock, scores and
// statistics into it, always terminated and cut to fit.

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace varnok {

struct TextTarget {
    char* data = nullptr;
    std::size_t capacity = 0;

    bool IsSet() const { return data != nullptr && capacity > 0; }
    void Clear() {
        data = nullptr;
        capacity = 0;
    }
    // printf into the buffer, cut to its capacity; nothing when unset.
    __attribute__((format(printf, 2, 3))) void Write(const char* format, ...) const {
        if (!IsSet()) return;
        va_list args;
        va_start(args, format);
        std::vsnprintf(data, capacity, format, args);
        va_end(args);
    }
    // printf after the text already there, cut to the capacity.
    __attribute__((format(printf, 2, 3))) void Append(const char* format, ...) const {
        if (!IsSet()) return;
        const std::size_t used = strnlen(data, capacity);
        if (used + 1 >= capacity) return;
        va_list args;
        va_start(args, format);
        std::vsnprintf(data + used, capacity - used, format, args);
        va_end(args);
    }
};

}  // namespace varnok
