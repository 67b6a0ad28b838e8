// Text as a file saved in UTF-16 with its byte order mark, as Notepad saves "Unicode": the
// checker's problem files and the reload's tests write such files.
#pragma once

#include <string>

inline std::string Utf16(const std::u16string& text, bool littleEndian) {
    std::string out;
    for (char16_t u : u"\uFEFF" + text) {
        const char lo = (char)(u & 0xFF), hi = (char)(u >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}
