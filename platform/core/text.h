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

// The text with every control byte (0x00..0x1F and 0x7F) as \xNN and the rest
// as it is, for quoting a value the user gave in a one-line message: a
// newline in the value must not break the message in two.
std::string withControlsEscaped(std::string_view text);

// A text of the platform's 2-byte characters (UTF-16) in Windows-1250, for
// the W forms: a character it has no byte for becomes '?'. It ends at the
// first zero.
std::string cp1250FromUtf16(const char16_t* text);

}  // namespace platform
