// The status panel: a column of text lines at the left of the screen that shows the state of
// every power. It reads the powers' state and changes nothing.
#pragma once

// Every powered frame with a player ped, vehicle and mount frames too.
void DrawHud(int playerPed);
