// The plugin's version, written here once. The build reads it from this line too (the .asi's
// file name and the package's, CMakeLists.txt and the Makefile); the HUD, the diagnostic
// report, the tools and the hosts take the macro.
#pragma once

#define VX_VERSION "1.36"
