// Internal glue between the parts of the simulated host.
#pragma once

#include <string>

#include "host/platform.h"

namespace sim {
void ResetWin32();
void SetWin32Paths(const std::string& exeWin, const std::string& asiWin, const std::string& workWin);
void JoinBootThreads();
HMODULE PluginModule();
void* PluginHandle();
void NoteAlloc();
} // namespace sim
