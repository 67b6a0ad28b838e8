// Every native row of the plugin (host/natives.inc) has a handler in the simulated host, with
// the row's argument count.

#include <gtest/gtest.h>

#include "host/natives.h"
#include "sim/sim.h"

namespace {

TEST(NativeRows, EveryRowHasAHandlerWithTheRowsArgumentCount) {
    for (const NativeRow& row : kNativeRows) {
        int argc = sim::RegisteredArgc(row.hash);
        EXPECT_NE(argc, -1) << row.name << " has no handler in the simulated host";
        if (argc != -1) EXPECT_EQ(argc, row.argc) << row.name << ": the handler expects another count";
    }
}

} // namespace
