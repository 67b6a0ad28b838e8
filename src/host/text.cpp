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
