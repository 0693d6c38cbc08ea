#pragma once
// The rules by which the human player's typed names fill the first-name and
// surname fields of his user record (fields of 65 bytes). The user record
// calls these from its name setters.

#include <cstddef>

namespace varnok {

inline constexpr std::size_t kUserNameFieldSize = 65;
// The longest name a field takes; longer texts are refused.
inline constexpr std::size_t kUserNameMaxLength = 63;

using UserNameField = char[kUserNameFieldSize];

// A text of 1 to 63 characters is copied with its terminator; an empty text,
// or one of 64 characters or more, leaves the field empty. A null text
// changes nothing.
void SetUserNameField(UserNameField& field, const char* text);

// The name field of the profile screen, one text for both names. A null text
// empties both; an empty text or one of 64 characters or more changes
// nothing. Otherwise the text is cut at its first blank: when a character
// other than a blank follows somewhere after it, the first name is the part
// before the blank (empty when the text begins with one) and the surname
// everything after it; when there is no blank, or only blanks follow the
// first one, the first name is a single blank and the surname the part
// before the first blank (the whole text when there is none).
void SetUserFullName(UserNameField& firstName, UserNameField& surname, const char* text);

}  // namespace varnok
