// TextPieces, the format-free text builder of the per-frame texts, against snprintf: the same
// characters, cut at the same place, for every piece.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "host/text.h"

namespace {

const int64_t kMax = std::numeric_limits<int64_t>::max();
const int64_t kMin = std::numeric_limits<int64_t>::min();

std::string Seconds(int64_t ms) {
    char b[48];
    TextPieces(b).Seconds(ms);
    return b;
}

std::string PrintfSeconds(int64_t ms) {
    char b[48];
    snprintf(b, sizeof b, "%.1f", (double)ms / 1000.0);
    return b;
}

TEST(TextPieces, IntsAsPrintfWritesThem) {
    const int64_t values[] = {
        0,    1,   -1, 9, 10, -10, 99, 100, 12345, -98765, INT32_MAX, INT32_MIN, (int64_t)INT32_MAX + 1,
        kMax, kMin};
    for (int64_t v : values) {
        char ours[32], theirs[32];
        TextPieces(ours).Int(v);
        snprintf(theirs, sizeof theirs, "%" PRId64, v);
        EXPECT_STREQ(ours, theirs);
    }
}

TEST(TextPieces, NullTextAsGlibcPrintsIt) {
    char ours[16], theirs[16];
    const char* none = nullptr;
    TextPieces(ours).Str("a").Str(none);
    FmtText(theirs, sizeof theirs, "a%s", none);
    EXPECT_STREQ(ours, theirs);
}

// Every buffer size from none to more than enough, the bytes after the cut untouched.
TEST(TextPieces, CutWhereFmtTextCuts) {
    for (size_t size = 0; size <= 24; ++size) {
        char ours[32], theirs[32];
        memset(ours, '#', sizeof ours);
        memset(theirs, '#', sizeof theirs);
        TextPieces(ours, size).Str("SPEED: ").Int(-1234567).Str("% ").Seconds(1349);
        FmtText(theirs, size, "SPEED: %d%% %.1f", -1234567, 1.349);
        EXPECT_EQ(0, memcmp(ours, theirs, sizeof ours)) << "size " << size;
    }
}

// Every time the heat vision line can show in its first half hour, those before 0 too.
TEST(TextPieces, SecondsAsPrintfWritesThemToHalfAnHour) {
    int differ = 0;
    for (int64_t ms = -3000; ms <= 1800000 && differ < 5; ++ms)
        if (Seconds(ms) != PrintfSeconds(ms)) {
            ADD_FAILURE() << ms << " ms: " << Seconds(ms) << ", printf " << PrintfSeconds(ms);
            ++differ;
        }
}

// Beyond: the half-way points and their neighbours across the range of a time stamp
// difference, and values too large for the nearest tenth to be computed exactly.
TEST(TextPieces, SecondsAsPrintfWritesThemFarOut) {
    for (int64_t base = 1; base < (int64_t(1) << 34); base = base * 3 + 7)
        for (int64_t ms : {base * 100 + 49, base * 100 + 50, base * 100 + 51, -base * 100 - 50})
            EXPECT_EQ(Seconds(ms), PrintfSeconds(ms)) << ms;
    for (int64_t ms :
         {(int64_t(1) << 50) - 1, int64_t(1) << 50, (int64_t(1) << 53) + 1, kMax, kMin, kMin + 1})
        EXPECT_EQ(Seconds(ms), PrintfSeconds(ms)) << ms;
}

} // namespace
