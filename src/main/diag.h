// The diagnostic report "VantorexRDR_diag.txt".
#pragma once

// Writes the report into the game folder, or the working directory when that fails.
// Returns fclose's result, or 0 when no file could be opened.
int WriteDiag();
