// The diagnostic report "VantorexRDR_diag.txt".
#pragma once

// Writes the report into the game folder, or the working directory when that fails.
// True when it was written whole.
bool WriteDiag();
