// Heap allocation counting for the tests: glibc lets a program replace malloc, and the plugin's
// allocations (through malloc or operator new) then pass through here. The simulated host
// counts only those made by plugin code while a frame runs.

#include <cstddef>

#include "sim/sim.h"

#if defined(VX_ALLOC_HOOK)
bool gAllocHookInstalled = true;

extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t n);

void* malloc(size_t n) {
    sim::NoteAlloc();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    sim::NoteAlloc();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    sim::NoteAlloc();
    return __libc_realloc(p, n);
}
}
#else
bool gAllocHookInstalled = false;
#endif
