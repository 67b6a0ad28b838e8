// Thunderclap: the clap clip, the blast timed by the clip's phase (or by a timer when the clip
// cannot be followed), the shock wave that ragdolls, pushes and damages the peds around the
// player, and the expanding ring drawn on the ground afterwards.
//
// Index
//   State
//   The clap clip
//   The blast
//   The clap section
//   Shock-wave drawing

#include "strength/clap.h"

#include <cmath>
#include <cstdint>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "host/text.h"
#include "strength/internal.h"
#include "ui/draw.h"
#include "ui/fx.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "world/anim.h"
#include "world/blast.h"
#include "world/world.h"

// ---- State -------------------------------------------------------------------------------

int gNextClap = 0;           // earliest time of the next clap, ms
int gClapPressedAt = 0;      // time of the last accepted press, ms
int gClapBlastAt = 0;        // latest time of the pending blast, ms
bool gClapPending = false;   // a blast is pending (a stamp of 0 is a valid time)
int gShockUntil = 0;         // end of the shock-wave drawing, ms
bool gShockSet = false;      // a shock wave has been set off (any stamp, 0 too, is a time)
V3 gShockPos = {0, 0, 0};    // centre of the shock wave
float gShockRadius = 10.0f;  // radius of the shock-wave drawing, m
const int kMaxShockFx = 160; // dust puffs per clap at most
// The clip a clap started, followed until its blast, whatever the settings file says meanwhile.
static char gClapDict[sizeof ClapAnimDict];
static char gClapClip[sizeof ClapAnim];

// ---- The clap clip ----------------------------------------------------------------------

static void PlayClap(int playerPed) {
    PlayAnimDur(playerPed, gClapDict, gClapClip, ClapAnimMs, 48);
}

// ---- The blast ---------------------------------------------------------------------------

// A ring of ShockFxCount puffs, 2.2 m out, when the particle asset is loaded. The asset is
// selected before every puff: the selection holds for the next effect only.
static void DustRing(V3 c) {
    int asset = invoke<int>(N_HASH_NAME, (const char*)ShockFxAsset);
    invokeV(N_REQUEST_PTFX, asset);
    if (!invoke<int>(N_PTFX_LOADED, asset)) return;
    int n = ShockFxCount < 0 ? 0 : (ShockFxCount > kMaxShockFx ? kMaxShockFx : ShockFxCount);
    for (int i = 0; i < n; ++i) {
        float a = (float)i * 6.2831853f / (float)n;
        invokeV(N_USE_PTFX_ASSET, (const char*)ShockFxAsset);
        invokeV(N_PTFX_AT, (const char*)ShockFxName, c.x + 2.2f * cosf(a), c.y + 2.2f * sinf(a), c.z + 0.1f,
                0.0f, 0.0f, 0.0f, 1.6f, 0, 0, 0);
    }
}

void Thunderclap(int playerPed, V3 c, int now) {
    if (!Finite(c)) return;
    SoundFE(ClapSound, ClapSoundSet);
    Explosion(c, SlamExplosionType, 0.0f, 1, 1, 0.9f);
    Shake("LARGE_EXPLOSION_SHAKE", 1.0f);
    Sphere({c.x, c.y, c.z + 1.2f}, 0.9f, 255, 255, 255, 120);
    gShockPos = c;
    gShockUntil = AddMs(now, ShockDurMs);
    gShockSet = true;
    gShockRadius = ClapRadius;
    DustRing(c);

    RadialBlast(kClapBlast, playerPed, c, ClapRadius, ClapForce, ClapDamage, 0, now);
}

// ---- The clap section --------------------------------------------------------------------

static void Blast(const Frame& f) {
    gClapPending = false;
    gClapBlastAt = 0;
    gNextClap = AddMs(f.now, ClapCD);
    SfxPlay(SFX_CLAP_SNAP);
    SfxPlay(SFX_THUNDERCLAP);
    Thunderclap(f.playerPed, gPlayerPos, f.now);
}

void ThunderclapStep(const Frame& f) {
    // Requested every frame, so the clip is ready when the key is pressed.
    invokeV(N_REQUEST_ANIM_DICT, (const char*)ClapAnimDict);

    // A press during the wind-up starts the clap again: the cooldown only begins at the blast.
    if (KeyJP(KEY_CLAP) && f.now >= gNextClap) {
        CopyText(gClapDict, ClapAnimDict);
        CopyText(gClapClip, ClapAnim);
        PlayClap(f.playerPed);
        if (std::isfinite(ClapAnimSpeed))
            invokeV(N_ANIM_SPEED, f.playerPed, (const char*)gClapDict, (const char*)gClapClip, ClapAnimSpeed);
        gClapPressedAt = f.now;
        gClapAnimUntil = AddMs(f.now, (int64_t)ClapAnimMs + 350);
        gClapBlastAt = AddMs(f.now, ClapWindupMs);
        gClapPending = true;
        gMode = "THUNDERCLAP";
    }
    if (!gClapPending) return;

    float phase;
    if (invoke<int>(N_PLAYING_ANIM, f.playerPed, (const char*)gClapDict, (const char*)gClapClip, 3)) {
        phase = invoke<float>(N_ANIM_PHASE, f.playerPed, (const char*)gClapDict, (const char*)gClapClip);
    } else if (DiffMs(f.now, gClapPressedAt) <= 599) {
        PlayClap(f.playerPed); // the dictionary may still be loading: no blast test this frame
        return;
    } else {
        phase = -1.0f;
    }
    if ((phase >= 0.0f && phase >= ClapBlastPhase) || f.now >= gClapBlastAt) Blast(f);
}

// ---- Shock-wave drawing ------------------------------------------------------------------

// Animated frames of FlipDict over the last 300 ms, lying flat on the ground: drawn as wide
// as the ring and as tall as it looks from the camera's height.
static void ShockSprite(double rem, float R) {
    float p = Clamp01(1.0 - rem / 300.0);
    int frame = ToInt(((double)ShockN - 1.0) * p);
    char name[24];
    FmtText(name, sizeof name, "shock_%03d", frame);
    float w = (0.85f * p + 0.15f) * 2.0f * R;
    V3 d = Sub(gShockPos, gCamPos);
    float dh = LenXY(d);
    float e = atan2f(fabsf(d.z), dh > 0.01f ? dh : 0.01f);
    float flat = sinf(e) > 0.08f ? sinf(e) : 0.08f;
    int alpha = ToInt((1.0f - 0.5f * p) * 235.0f);
    if (!std::isfinite(w) || !std::isfinite(w * flat)) return;
    SpriteWorld(name, gShockPos, w, w * flat, alpha);
    PointLight(Add(gShockPos, {0, 0, 0.4f}), 150, 210, 255, w * 0.5f + 3.0f, 2.2f);
}

// Without the sprites: two cylinders growing outwards, fading, and a shrinking flash.
static void ShockMarkers(double rem, float R) {
    float q = ShockDurMs > 0 ? Clamp01(1.0 - rem / (double)ShockDurMs) : 1.0f;
    float outer = R * 1.6f * q + 0.8f;
    if (std::isfinite(outer))
        Cylinder(Add(gShockPos, {0, 0, 0.12f}), outer, 0.16f, 170, 215, 255, ToInt(105.0f * (1.0f - q)));
    // The inner ring grows 1.6 times as fast and is gone once q reaches 0.625.
    float q2 = 1.6f * q < 1.0f ? 1.6f * q : 1.0f;
    int a2 = ToInt(70.0f * (1.0f - q2));
    float inner = R * 1.6f * q2 + 0.5f;
    if (a2 > 0 && std::isfinite(inner))
        Cylinder(Add(gShockPos, {0, 0, 0.3f}), inner, 0.12f, 255, 255, 255, a2);
    Sphere(gShockPos, 0.8f * (1.0f - q) + 0.25f, 255, 255, 255, ToInt(140.0f * (1.0f - q)));
}

void DrawShockWave(const Frame& f) {
    if (!gShockSet || !(f.now < gShockUntil)) return;
    double rem = (double)DiffMs(gShockUntil, f.now);
    invokeV(N_REQUEST_TXD, (const char*)FlipDict, 0);
    if (invoke<int>(N_TXD_LOADED, (const char*)FlipDict))
        ShockSprite(rem, gShockRadius);
    else
        ShockMarkers(rem, gShockRadius);
}
