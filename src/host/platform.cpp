#include "host/platform.h"

#include "host/text.h"

FILE* OpenPath(const char* path, const char* mode) {
#if defined(_WIN32)
    return fopen(path, mode);
#else
    char p[600];
    CopyText(p, sizeof p, path);
    for (char* c = p; *c; ++c)
        if (*c == '\\') *c = '/';
    return fopen(p, mode);
#endif
}
