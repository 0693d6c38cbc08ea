/*
 * Fills the two name fields from typed text: the full-name setter cuts at the first blank and
 * hands each part to the single-field setter, which checks the length and copies.
 */
#include "people/user_name_entry.h"

#include <cstring>
#include <string>

namespace varnok {

void SetUserNameField(UserNameField& field, const char* text) {
    if (!text) return;
    std::size_t length = std::strlen(text);
    if (length == 0 || length > kUserNameMaxLength) {
        field[0] = '\0';
        return;
    }
    // At most 63 characters plus the terminator, 64 bytes in a field of 65.
    std::memcpy(field, text, length + 1);
}

void SetUserFullName(UserNameField& firstName, UserNameField& surname, const char* text) {
    if (!text) {
        firstName[0] = '\0';
        surname[0] = '\0';
        return;
    }
    std::size_t length = std::strlen(text);
    if (length == 0 || length > kUserNameMaxLength) return;

    const char* blank = std::strchr(text, ' ');
    bool wordFollows = blank && blank[std::strspn(blank, " ")] != '\0';
    if (wordFollows) {
        std::string before(text, static_cast<std::size_t>(blank - text));
        SetUserNameField(firstName, before.c_str());
        // Only the first blank is dropped: "A  B" with two blanks gives the surname " B".
        SetUserNameField(surname, blank + 1);
        return;
    }
    std::string before =
        blank ? std::string(text, static_cast<std::size_t>(blank - text)) : std::string(text);
    SetUserNameField(firstName, " ");
    SetUserNameField(surname, before.c_str());
}

}  // namespace varnok
