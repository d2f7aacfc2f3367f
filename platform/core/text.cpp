/*
 * Turns the programs' Windows-1250 bytes into UTF-8 and UTF-16 text back into those bytes, both
 * through one table, and makes byte strings fit for a trace line or a one-line message. The trace
 * forms build on quotedForTrace(), the message forms on escapedForLine(). The functions share no
 * changing state.
 */
#include "core/text.h"

#include <cstdio>

namespace platform {
namespace {

// Unicode code points of the Windows-1250 bytes 0x80..0xFF (U+FFFD where undefined).
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Three bytes are the most it makes, enough because the table's entries are 16-bit values. For
// 0x20AC the last branch gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string utf8FromCp1250(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char byte : text) {
        // Where char is signed, a byte from 0x80 up is negative and would pass the test for ASCII;
        // the cast gives 0x80..0xFF, so the index stays within 0..127.
        const auto b = static_cast<unsigned char>(byte);
        appendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(kCp1250High[b - 0x80]));
    }
    return out;
}

std::string textOrNumberForTrace(const char* text) {
    // The test comes before any read: such a number is no address, and reading from it would
    // crash.
    if (isNumberInTextsPlace(text)) return std::to_string(reinterpret_cast<std::uintptr_t>(text));
    return quotedForTrace(text);
}

std::string quotedForTrace(std::string_view text) {
    std::string out = "\"";
    for (char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        // The quote is escaped so that the next bare one ends the text, and the backslash so that
        // it starts nothing but an escape.
        if (b < 0x20 || b > 0x7E || b == '"' || b == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else {
            out += byte;
        }
    }
    out += '"';
    return out;
}

std::string escapedForLine(std::string_view text) {
    std::string out;
    for (char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x20 || b > 0x7E) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else {
            out += byte;
        }
    }
    return out;
}

std::string shortenedForLine(std::string_view text) {
    // The cut comes before the escaping, so the limit counts the caller's bytes and no escape is
    // split; 200 control bytes still make 800 characters.
    std::string out = escapedForLine(text.substr(0, kLongestValueInLine));
    if (text.size() > kLongestValueInLine) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string quotedForLine(std::string_view value) {
    std::string out(1, '\'');
    out += escapedForLine(value.substr(0, kLongestValueInLine));
    if (value.size() > kLongestValueInLine)
        out += "...' (" + std::to_string(value.size()) + " bytes)";
    else
        out += '\'';
    return out;
}

std::string cp1250FromUtf16(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        const char16_t c = *text;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        char byte = '?';
        // Undefined slots hold 0xFFFD, so a U+FFFD in the text must not match, or it would become
        // byte 0x81. 0x0141 is found at index 35 and becomes 0xA3; each half of a surrogate pair
        // is in no slot and gives its own '?'.
        for (int i = 0; i < 128; ++i)
            if (kCp1250High[i] == c && c != 0xFFFD) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        out += byte;
    }
    return out;
}

}  // namespace platform
