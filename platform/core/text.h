// Texts as the programs hand them over: Windows-1250 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The same text in UTF-8, for window titles, message boxes and the terminal.
// Bytes that Windows-1250 leaves undefined become U+FFFD.
std::string utf8FromCp1250(std::string_view text);

// The text as the trace writes it: in double quotes, with every byte outside
// 0x20..0x7E, and the quote and backslash themselves, as \xNN.
std::string quotedForTrace(std::string_view text);

// A number below 0x10000 in a text's place (null included): a resource's
// number or a class atom (MAKEINTRESOURCE, MAKEINTATOM), never a text to
// read. Nothing lives at such an address on the platform.
inline bool isNumberInTextsPlace(const void* text) {
    return reinterpret_cast<std::uintptr_t>(text) <= 0xFFFF;
}

// A text in the trace: quoted as above, or such a number as the number.
std::string textOrNumberForTrace(const char* text);

// The text with every byte outside 0x20..0x7E as \xNN and the rest as it
// is, for a one-line message that quotes what the user gave: a newline in
// the value must not break the message in two, and bytes that are not
// UTF-8 must not reach a terminal or a page that reads it as UTF-8.
std::string escapedForLine(std::string_view text);

// The longest value a one-line message repeats whole.
inline constexpr std::size_t kLongestValueInLine = 200;

// A value the user gave as a one-line message quotes it: escaped as above,
// in single quotes ('640x'), and, past kLongestValueInLine bytes, its start
// and how long it was ('aaa...' (102400 bytes)).
std::string quotedForLine(std::string_view value);

// The same without the quotes, for a name (of a variable, say).
std::string shortenedForLine(std::string_view text);

// A text of the platform's 2-byte characters (UTF-16) in Windows-1250, for
// the W forms: a character it has no byte for becomes '?'. It ends at the
// first zero.
std::string cp1250FromUtf16(const char16_t* text);

}  // namespace platform
