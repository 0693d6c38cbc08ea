// The engine's string-function table and its own five string functions.
#include <cstdio>
#include <cstring>

#include "engine3d/core/engine.h"

namespace varnok::engine {

namespace {

// Folds A to Z by arithmetic, independent of the C locale: 'Q' is 81 - 65 + 97 = 113, 'q'. Other
// bytes, accented letters included, pass unchanged.
char FoldLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// A null argument answers 0, the same as equal texts, so callers that must tell them apart test
// for null first. "Ab" against "aC" gives 98 - 99 = -1.
int StringCompareNoCase(const char* a, const char* b) {
    if (!a || !b) {
        return 0;
    }
    for (;; ++a, ++b) {
        const char ca = FoldLower(*a);
        const char cb = FoldLower(*b);
        if (ca != cb) {
            // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is
            // signed.
            return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
        }
        // Both characters are equal here, so one terminator means both texts ended together.
        if (ca == '\0') {
            return 0;
        }
    }
}

char* StringToUpper(char* text) {
    if (!text) {
        return nullptr;
    }
    for (char* c = text; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            *c = static_cast<char>(*c - 'a' + 'A');
        }
    }
    return text;
}

char* StringToLower(char* text) {
    if (!text) {
        return nullptr;
    }
    for (char* c = text; *c; ++c) {
        *c = FoldLower(*c);
    }
    return text;
}

// The loop ends before the terminator is compared, so a search for '\0' answers null.
char* StringFindChar(const char* text, int c) {
    if (!text) {
        return nullptr;
    }
    const char wanted = static_cast<char>(c);
    for (; *text; ++text) {
        if (*text == wanted) {
            return const_cast<char*>(text);
        }
    }
    return nullptr;
}

char* StringFindLastChar(const char* text, int c) {
    if (!text) {
        return nullptr;
    }
    const char wanted = static_cast<char>(c);
    const char* found = nullptr;
    // The terminator is compared too, so a search for '\0' finds the end of the text.
    do {
        if (*text == wanted) {
            found = text;
        }
    } while (*text++);
    return const_cast<char*>(found);
}

char* StringCopyBounded(char* destination, std::size_t capacity, const char* source) {
    if (!destination || capacity == 0) {
        return destination;
    }
    std::size_t n = 0;
    if (source) {
        // The capacity includes the terminator: with capacity 4, "abcdef" becomes "abc". A null
        // source gives an empty text.
        while (n + 1 < capacity && source[n]) {
            destination[n] = source[n];
            ++n;
        }
    }
    destination[n] = '\0';
    return destination;
}

// Fills the table: the C library's functions and the engine's own five.
void FillStringFunctions(EngineStringFunctions* table) {
    table->print = std::sprintf;
    table->printList = std::vsprintf;
    table->copy = std::strcpy;
    table->copyCounted = std::strncpy;
    table->append = std::strcat;
    table->appendCounted = std::strncat;
    table->findLastChar = StringFindLastChar;
    table->findChar = StringFindChar;
    table->findText = std::strstr;
    table->compare = std::strcmp;
    table->compareCounted = std::strncmp;
    table->compareNoCase = StringCompareNoCase;
    table->length = std::strlen;
    table->toUpper = StringToUpper;
    table->toLower = StringToLower;
    // strtok keeps its position between calls, so two texts cannot be split in turns.
    table->tokenise = std::strtok;
    table->scan = std::sscanf;
}

}  // namespace varnok::engine
