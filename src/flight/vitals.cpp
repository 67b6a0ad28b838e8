// The player's vitals while the powers are on.

#include <algorithm>

#include "config/settings.h"
#include "flight/internal.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"

void PlayerVitals(const Frame& f) {
    // Health points owed but not yet granted. Granted in whole points once at least one is
    // owed; the fraction above the whole points is dropped, so at 12 per second and 0.016 s
    // frames the real rate is one point per six frames.
    static float regenAcc = 0;
    if (RegenPerSec > 0) {
        regenAcc += gDt * (float)RegenPerSec;
        if (regenAcc >= 1.0f) {
            int h = invoke<int>(N_GET_HEALTH, f.playerPed);
            if (h < MaxHealth) {
                int healed = AddSat(h, ToInt(regenAcc));
                invokeV(N_SET_HEALTH, f.playerPed, std::min(healed, MaxHealth), 0);
            }
            regenAcc = 0;
        }
    }
    invokeV(N_SET_INVINCIBLE, f.playerPed, Invincible);
    invokeV(N_SET_CAN_RAGDOLL, f.playerPed, 0);
    invokeV(N_SET_MAX_HEALTH, f.playerPed, MaxHealth);
    if (!gHealthSet) {
        invokeV(N_SET_HEALTH, f.playerPed, MaxHealth, 0);
        gHealthSet = true;
    }
}

void ArmHealthFill() {
    gHealthSet = false;
}

void ReleaseVitals(const Frame& f) {
    int peds[2];
    for (int i = 0, n = ReleasedPeds(f, peds); i < n; ++i) {
        invokeV(N_SET_INVINCIBLE, peds[i], 0);
        invokeV(N_SET_CAN_RAGDOLL, peds[i], 1);
    }
}
