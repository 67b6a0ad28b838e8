#include "host/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void CopyText(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    if (!src) src = "";
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

char* FmtText(char* dst, size_t size, const char* fmt, ...) {
    if (size == 0) return dst;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(dst, size, fmt, ap);
    va_end(ap);
    if (n < 0) dst[0] = 0;
    return dst;
}

// ---- TextPieces -------------------------------------------------------------------------------

// A buffer of size 0 takes nothing: p_ == end_ + 1 marks it.
TextPieces::TextPieces(char* dst, size_t size) : p_(dst), end_(size ? dst + size - 1 : dst - 1) {
    if (size) *p_ = 0;
}

TextPieces& TextPieces::Str(const char* s) {
    if (!s) s = "(null)";
    if (p_ > end_) return *this; // a buffer of size 0
    size_t n = strnlen(s, (size_t)(end_ - p_));
    memcpy(p_, s, n);
    p_ += n;
    *p_ = 0;
    return *this;
}

TextPieces& TextPieces::Int(int64_t v) {
    char digits[24];
    char* d = digits + sizeof digits;
    *--d = 0;
    // Negated as unsigned, so that the most negative value has its digits too.
    uint64_t u = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
    do {
        *--d = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) *--d = '-';
    return Str(d);
}

TextPieces& TextPieces::Seconds(int64_t ms) {
    // The nearest tenth is certain unless ms / 1000 lies half-way between two tenths (ms ends
    // in 50), where the double's rounding and printf's rounding of ties decide, or ms is so
    // large that the double is not exactly ms / 1000 to a thousandth: printf decides those.
    const int64_t kExact = int64_t(1) << 50;
    if (ms % 100 == 50 || ms % 100 == -50 || ms >= kExact || ms <= -kExact) {
        char s[40];
        snprintf(s, sizeof s, "%.1f", (double)ms / 1000.0);
        return Str(s);
    }
    // The tenths, rounded to the nearest; a value that rounds to zero keeps its sign ("-0.0").
    uint64_t t = ((ms < 0 ? 0 - (uint64_t)ms : (uint64_t)ms) + 50) / 100;
    if (ms < 0) Str("-");
    char tail[3] = {'.', (char)('0' + t % 10), 0};
    return Int((int64_t)(t / 10)).Str(tail);
}
