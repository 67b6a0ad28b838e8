// Heap allocations of the plugin, counted by the simulated host (sim::NoteAlloc counts those
// made by plugin code while a frame runs). Under AddressSanitizer the sanitizer owns malloc,
// so its allocation hook does the counting; otherwise this program replaces malloc, as the
// test program does.

#include <cstddef>

#include <cstdlib>

#include "sim/sim.h"
#include "sim/simhost.h"

#if defined(__SANITIZE_ADDRESS__)
#define VX_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_SOAK_ASAN 1
#endif
#endif

#if defined(VX_SOAK_ASAN)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, size_t) {
    sim::NoteAlloc();
}
void OnFree(const volatile void*) {}
const int kInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace

bool AllocCountingWorks() {
    return kInstalled != 0;
}
#else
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

bool AllocCountingWorks() {
    return true;
}
#endif

bool AllocCounterCounts() {
    if (!AllocCountingWorks()) return false;
    void* (*volatile allocate)(size_t) = malloc; // called as such, not left out by the compiler
    sim::CountPluginAllocs(true);
    void* outside = allocate(16); // the host's: not counted
    sim::SetInPluginFrame(true);
    void* inside = allocate(16);
    sim::SetInPluginFrame(false);
    long n = sim::PluginAllocs();
    sim::CountPluginAllocs(false);
    free(outside);
    free(inside);
    return n == 1;
}
