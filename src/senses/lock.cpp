// Target lock: every frame the nearest living peds ahead of the player become candidates;
// the right mouse button engages or releases the lock on the nearest, the cycle key steps
// through them, and a reticle marks the aim or the locked ped.
//
// Index
//   State
//   Candidates
//   Lock state
//   Reticle

#include "senses/lock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "ui/draw.h"
#include "world/world.h"

// ---- State -------------------------------------------------------------------------------

int gCand[kCandMax];
int gCandN = 0;
bool gLockEngaged = false;
int gTarget = 0;
bool gHasTarget = false;

static const int kPedList = 1024; // handles asked of the host per frame
static const int kWorking = 64;   // peds considered per frame

// ---- Candidates --------------------------------------------------------------------------

struct Cand {
    int ped;
    float d; // distance from the player, m
};

// The candidates, nearest first, are the first kCandMax places of an exchange sort of the
// working list: pass i swaps into place i every later element nearer than the one there. Its
// passes after the kept places reorder only the places beyond, so they are left out.
static void NearestByExchange(Cand* work, int w) {
    for (int i = 0; i < w && i < kCandMax; ++i)
        for (int j = i + 1; j < w; ++j)
            if (work[i].d > work[j].d) {
                Cand t = work[i];
                work[i] = work[j];
                work[j] = t;
            }
    gCandN = w < kCandMax ? w : kCandMax;
    for (int i = 0; i < gCandN; ++i)
        gCand[i] = work[i].ped;
}

// The same places without the exchange sort's passes. Place i of the sort holds the nearest of
// what the earlier places left; when the kCandMax nearest distances differ from each other
// and from every other distance, each is the only element that can be there, and keeping the
// nearest kCandMax by insertion finds them in one pass. A tie among them (where the sort's
// order of equal distances would decide) returns false, and the sort is used.
static bool NearestByInsertion(const Cand* work, int w) {
    Cand best[kCandMax];
    int n = 0;
    for (int i = 0; i < w; ++i) {
        const float d = work[i].d;
        const bool full = n == kCandMax;
        if (full && !(d < best[n - 1].d)) {
            if (d == best[n - 1].d) return false;
            continue;
        }
        const float dropped = full ? best[n - 1].d : 0.0f; // the farthest kept, pushed out
        int at = full ? n - 1 : n++;
        while (at > 0 && best[at - 1].d > d) {
            best[at] = best[at - 1];
            --at;
        }
        if (at > 0 && best[at - 1].d == d) return false;
        best[at] = work[i];
        if (full && dropped == best[n - 1].d) return false;
    }
    gCandN = n;
    for (int i = 0; i < n; ++i)
        gCand[i] = best[i].ped;
    return true;
}

static void BuildCandidates(const Frame& f) {
    static int peds[kPedList];
    static Cand work[kWorking];
    int n = FindPeds(f.playerPed, peds, kPedList);
    int w = 0;
    // Squared distances certainly inside LockRange: rounding moves the square root by far
    // less than the 0.001 % taken off. None when LockRange is not a positive number.
    const float inRange = LockRange > 0.0f ? LockRange * LockRange * 0.99999f : 0.0f;
    for (int i = 0; i < n && w < kWorking; ++i) {
        V3 off = Sub(EntityPos(peds[i]), gPlayerPos);
        // The candidate tests: at least 0.5 m away and nearer than LockRange, and ahead of the
        // camera, the horizontal direction's product with the view at least 0.1. p, the same
        // product times the distance d, tells them apart without the root or a division: below
        // zero it is behind, and where p and the squared distance are clearly inside all three
        // bounds (the margins are far beyond rounding, which moves p / d by less than 1e-6) the
        // ped is a candidate. Only near a bound is each test made exactly as written.
        float p = off.x * gCamFwd.x + off.y * gCamFwd.y;
        if (p < 0.0f) continue; // behind
        float d2 = Dot(off, off);
        float d = sqrtf(d2); // Len(off)
        bool sure = d2 >= 0.2501f && d2 < inRange && p * p >= 0.010021f * d2;
        if (!sure) {
            // Accepting comparisons: a distance that is not a number is never a candidate.
            if (!(d >= 0.5f && d < LockRange)) continue;
            if (!(p >= 0.1001f * d)) {
                if (p < 0.0999f * d) continue;
                float ux = off.x / d, uy = off.y / d;
                if (!(ux * gCamFwd.x + uy * gCamFwd.y >= 0.1f)) continue;
            }
        }
        work[w++] = {peds[i], d};
    }
    if (!NearestByInsertion(work, w)) NearestByExchange(work, w);
}

// ---- Lock state --------------------------------------------------------------------------

static int Nearest() {
    return gCandN > 0 ? gCand[0] : 0;
}

static void UpdateLock() {
    if (KeyJP(VK_MOUSE_RIGHT)) {
        gLockEngaged = !gLockEngaged;
        gTarget = gLockEngaged ? Nearest() : 0;
    }
    if (!gLockEngaged) {
        gHasTarget = false;
        gTarget = 0;
        return; // the cycle key is not read while the lock is off
    }
    // A locked ped stays while it exists, lives and is within LockRange (exactly at it too).
    if (gTarget == 0 || !EntityExists(gTarget) || EntityDead(gTarget) ||
        !(Len(Sub(EntityPos(gTarget), gPlayerPos)) <= LockRange))
        gTarget = Nearest();
    if (KeyJP(KEY_CYCLE) && gCandN > 0) {
        int index = -1;
        for (int i = 0; i < gCandN; ++i)
            if (gCand[i] == gTarget) index = i;
        gTarget = gCand[(index + 1) % gCandN];
    }
    gHasTarget = gTarget != 0;
}

// ---- Reticle -----------------------------------------------------------------------------

static void Reticle() {
    float x = 0.5f, y = 0.5f;
    bool locked = gHasTarget;
    if (locked) {
        V3 p = Add(EntityPos(gTarget), {0.0f, 0.0f, 0.2f});
        float sx = 0.0f, sy = 0.0f;
        if (Finite(p) && invoke<int>(N_WORLD_TO_SCREEN, p.x, p.y, p.z, &sx, &sy)) {
            x = ClampNum(sx, 0.04f, 0.96f);
            y = ClampNum(sy, 0.05f, 0.95f);
        }
    }
    int rw = 1920, rh = 1080;
    invokeV(N_SCREEN_RESOLUTION, &rw, &rh);
    float a = rh > 0 ? (float)rw / (float)rh : 1.7777f;
    const char* dict = FlipDict;
    invokeV(N_REQUEST_TXD, dict, 0);
    bool loaded = invoke<int>(N_TXD_LOADED, dict) != 0;
    int t = invoke<int>(N_GAME_TIMER);

    if (loaded) {
        float w = ReticleScreen * 4.9f;
        float rot = locked ? (float)PosMod(t / 18, 360) : 0.0f; // one degree per 18 ms
        int r = 255, g = locked ? 60 : 210, b = locked ? 50 : 60;
        if (std::isfinite(w) && std::isfinite(w * a))
            invokeV(N_DRAW_SPRITE, dict, "reticle_000", x, y, w, w * a, rot, r, g, b, 235, 0);
        DrawRect(x, y, 0.00288f, 0.00288f * a, 255, 255, 255, 240);
        return;
    }

    // Drawn stand-in: a ring of dots with a running bright one, four ticks, a centre dot and,
    // when locked, four pulsing corner brackets.
    int r = 255, g = locked ? 55 : 210, b = locked ? 45 : 60;
    float R = ReticleScreen * 0.55f;
    int c = PosMod(t / 45, 24); // the bright slot, once round every 1080 ms
    for (int i = 0; i < 24; ++i) {
        if (i % 6 == 0) continue; // gaps at 0, 90, 180 and 270 degrees
        float th = (float)i * 0.2617994f;
        int alpha = i == c ? 255 : (i == (c + 23) % 24 ? 220 : 150);
        DrawRect(x + R * cosf(th), y + R * a * sinf(th), 0.0016f, 0.0016f * a, r, g, b, alpha);
    }
    DrawRect(x, y - 0.3f * R * a, 0.00128f, 0.27f * R * a, r, g, b, 235);
    DrawRect(x, y + 0.3f * R * a, 0.00128f, 0.27f * R * a, r, g, b, 235);
    DrawRect(x - 0.3f * R, y, 0.27f * R, 0.00128f * a, r, g, b, 235);
    DrawRect(x + 0.3f * R, y, 0.27f * R, 0.00128f * a, r, g, b, 235);
    DrawRect(x, y, 0.00288f, 0.00288f * a, 255, 255, 255, 245);
    if (!locked) return;
    float q = 1.5f * R * (1.0f + 0.05f * (float)sin(0.012 * t));
    float L = 0.45f * R;
    for (int s = -1; s <= 1; s += 2) {
        DrawRect(x + s * (q - L / 2), y - q * a, L, 0.0016f * a, 255, 55, 45, 255);
        DrawRect(x + s * q, y - (q - L / 2) * a, 0.0016f, L * a, 255, 55, 45, 255);
        DrawRect(x + s * (q - L / 2), y + q * a, L, 0.0016f * a, 255, 55, 45, 255);
        DrawRect(x + s * q, y + (q - L / 2) * a, 0.0016f, L * a, 255, 55, 45, 255);
    }
}

void TargetLock(const Frame& f) {
    BuildCandidates(f);
    UpdateLock();
    Reticle();
}
