// Every native row of the plugin (host/natives.inc) has a handler in the simulated host, with
// the row's argument count.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/natives.h"
#include "sim/sim.h"

namespace {

// Rows whose handler has not landed yet. The list shrinks to empty as the handlers land with
// the powers that call these natives.
const char* const kWithoutHandler[] = {
    "N_INPUT_HELD",  "N_DISABLED_INPUT_HELD", "N_SET_COLLISION",  "N_ATTACH",     "N_DETACH",
    "N_IS_ATTACHED", "N_PED_RELATED",         "N_RELEASE_HANDLE", "N_ANIM_PHASE", "N_ANIM_SPEED",
};

bool Listed(const char* name) {
    for (const char* n : kWithoutHandler)
        if (strcmp(n, name) == 0) return true;
    return false;
}

TEST(NativeRows, EveryRowHasAHandlerWithTheRowsArgumentCount) {
    for (const NativeRow& row : kNativeRows) {
        int argc = sim::RegisteredArgc(row.hash);
        if (Listed(row.name)) {
            EXPECT_EQ(argc, -1) << row.name << " has a handler now: take it off kWithoutHandler";
            continue;
        }
        EXPECT_NE(argc, -1) << row.name << " has no handler in the simulated host";
        if (argc != -1) EXPECT_EQ(argc, row.argc) << row.name << ": the handler expects another count";
    }
}

TEST(NativeRows, TheListOfRowsWithoutAHandlerNamesRows) {
    for (const char* name : kWithoutHandler) {
        bool found = false;
        for (const NativeRow& row : kNativeRows)
            found = found || strcmp(row.name, name) == 0;
        EXPECT_TRUE(found) << name << " is not a row of host/natives.inc";
    }
}

} // namespace
