// Bounded text helpers: every copy and format of the plugin goes through these, so no
// buffer can overflow and every result is terminated.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies at most size - 1 characters of src into dst and terminates it. size 0 does nothing.
void CopyText(char* dst, size_t size, const char* src);

// snprintf into dst, always terminated; a longer result is cut. Returns dst.
char* FmtText(char* dst, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

template <size_t N> inline void CopyText(char (&dst)[N], const char* src) {
    CopyText(dst, N, src);
}

// A text put together piece by piece, for the texts of every frame: the same characters as
// FmtText with the matching format ("%s", "%lld", "%.1f" of a time in seconds), cut at the
// same place, without parsing a format. The text is terminated after every piece.
class TextPieces {
  public:
    TextPieces(char* dst, size_t size);
    template <size_t N> explicit TextPieces(char (&dst)[N]) : TextPieces(dst, N) {}

    TextPieces& Str(const char* s); // as "%s"; null as glibc prints it, "(null)"
    TextPieces& Int(int64_t v);     // as "%lld"
    // ms / 1000.0 as "%.1f" prints it: the nearest tenth of a second.
    TextPieces& Seconds(int64_t ms);

  private:
    char* p_;   // where the next character goes
    char* end_; // the last character of the buffer, kept for the terminator
};
