// Which arguments of each native are 32-bit floats. Arguments travel as untyped 64-bit
// slots, so the hostile-host test needs this to find every float the plugin sends and check
// that none is NaN or infinite.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

// Bit i set: argument i is a float. *known is false for a hash without a row.
uint64_t FloatArgMask(uint64_t hash, bool* known = nullptr);

// Natives of the plugin's list or of the simulated host that have no row in the table, and
// rows that mark an argument beyond the native's argument count: both must be empty, so that
// no float escapes the check.
std::vector<uint64_t> NativesWithoutFloatRow();
std::vector<uint64_t> FloatRowsBeyondArgc();

} // namespace sim
