// Thunderclap.
#pragma once

extern int gClapAnimUntil; // end of the clap clip, ms; no other clip is started before it
