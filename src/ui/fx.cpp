/*
 * Hard-hit feedback: Impact hashes the configured particle asset, requests it and plays the effect
 * only once it is loaded, else draws a sphere marker; Shake scales CamShake per call.
 */
#include "ui/fx.h"

#include "config/settings.h"
#include "host/hook.h"
#include "host/natives.h"
#include "ui/draw.h"

void Impact(V3 p, float scale) {
    if (!Finite(p)) return; // a point the host could not give
    if (ImpactFxAsset[0]) {
        int asset = invoke<int>(N_HASH_NAME, (const char*)ImpactFxAsset);
        invokeV(N_REQUEST_PTFX, asset);
        if (!invoke<int>(N_PTFX_LOADED, asset)) return;
        invokeV(N_USE_PTFX_ASSET, (const char*)ImpactFxAsset);
        invokeV(N_PTFX_AT, (const char*)ImpactFxName, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, scale, 0, 0, 0);
        return;
    }
    Sphere(p, scale * 0.5f, 255, 240, 200, 220);
}

void Shake(const char* name, float scale) {
    // A zero, negative or NaN CamShake fails this test and shakes nothing.
    if (CamShake > 0.0f) invokeV(N_SHAKE_CAM, name, CamShake * scale);
}
