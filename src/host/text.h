// Bounded text helpers: every copy and format of the plugin goes through these, so no
// buffer can overflow and every result is terminated.
#pragma once

#include <cstddef>

// Copies at most size - 1 characters of src into dst and terminates it. size 0 does nothing.
void CopyText(char* dst, size_t size, const char* src);

// snprintf into dst, always terminated; a longer result is cut. Returns dst.
char* FmtText(char* dst, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

template <size_t N> inline void CopyText(char (&dst)[N], const char* src) {
    CopyText(dst, N, src);
}
