// Super strength: the strength switch and the melee combo.
//
// Index
//   State
//   Strength switch
//   Punch
//   Melee combo section

#include "strength/combat.h"

#include <climits>
#include <cstring>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "host/text.h"
#include "strength/grab.h"
#include "ui/fx.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "ui/sounds.h"
#include "world/aim.h"
#include "world/anim.h"
#include "world/world.h"

// ---- State -------------------------------------------------------------------------------------

bool gCombat = false;
int gCombo = 0;
int gComboLastHit = 0;
int gPunchAt = 0;

// ---- Strength switch ---------------------------------------------------------------------------

void StrengthSwitch(const Frame& f) {
    if (!KeyJP(KEY_COMBAT)) return;
    gCombat = !gCombat;
    ShowMsg(gCombat ? "SUPER STRENGTH: ON" : "SUPER STRENGTH: OFF", f.now, 1500);
    if (gCombat && CombatDict[0]) invokeV(N_REQUEST_ANIM_DICT, (const char*)CombatDict);
}

void ReleaseCombo(const Frame& f) {
    gCombo = 0;
}

// ---- Punch -------------------------------------------------------------------------------------

// The clip of the chain step that gCombo selects; *finisher says whether it is the N-th.
static const char* ChainClip(bool* finisher) {
    int n = ComboFinisherEvery > 0 ? ComboFinisherEvery : 1;
    int r = gCombo % n;
    *finisher = ComboFinisherEvery > 0 && r == n - 1;
    const char* clip = *finisher ? FinisherAnim : r == 0 ? ComboAnim1 : r == 1 ? ComboAnim2 : ComboAnim3;
    return CombatAnim[0] ? CombatAnim : clip;
}

// Dash: the player flies at the target ped ahead when it is more than 1.7 m away.
static void Dash(const Frame& f) {
    int t = FindMeleeTarget(f.playerPed, gPlayerPos, gCamFwd, ComboLockRange);
    if (!t) return;
    V3 d = Sub(EntityPos(t), gPlayerPos);
    float l = Len(d);
    if (!(l > 1.7f)) return;
    V3 u = Scale(d, 1.0f / l);
    float s = ComboDashSpeed;
    SetVelocity(f.playerPed, {u.x * s, u.y * s, u.z * s * 0.4f + 2.0f});
}

// What a landed hit does to the entity struck, by its kind; returns the number shown.
static int HitEffect(const Frame& f, int x, int kind, V3 p, bool finisher, const char* clip) {
    if (kind == ENTITY_VEHICLE) {
        float g = finisher ? CarPunchForce * 1.8f : CarPunchForce;
        V3 u = NormOrZero(Add(gCamFwd, {0, 0, 0.35f}));
        V3 force = {u.x * g, u.y * g, (u.z + 0.3f) * g};
        if (Finite(force)) PushEntity(x, force);
        Impact(p, 1.2f);
        return finisher ? FinisherDamage / 2 : 150;
    }
    if (kind == ENTITY_PED && finisher) {
        RagdollPed(x, 4000);
        V3 force = Scale(NormOrZero(Add(gCamFwd, {0, 0, 0.8f})), FinisherForce);
        if (Finite(force)) PushEntity(x, force);
        DamagePed(x, FinisherDamage, f.playerPed);
        Impact(p, 2.0f);
        Shake("MEDIUM_EXPLOSION_SHAKE", 0.5f);
        SfxPlay(SFX_COMBO_FINISHER);
        return FinisherDamage / 2;
    }
    if (kind == ENTITY_PED) {
        if (MeleeAnimsOn) {
            char vic[72];
            VicAnimName(clip, vic, sizeof vic);
            invokeV(N_CLEAR_TASKS, x, 1, 1);
            PlayAnimOn(x, CombatDict, vic, 0);
        }
        // The lift is a fixed 60, whatever the jab's force.
        V3 h = NormOrZero(gCamFwd);
        V3 force = {h.x * JabForce, h.y * JabForce, 60.0f};
        if (Finite(force)) PushEntity(x, force);
        DamagePed(x, JabDamage, f.playerPed);
        Impact(p, 1.0f);
        return JabDamage;
    }
    return finisher ? FinisherDamage / 2 : JabDamage;
}

static void Punch(const Frame& f) {
    gPunchAt = AddMs(f.now, PunchCD);
    Dash(f);

    bool finisher = false;
    const char* clip = ChainClip(&finisher);
    if (!f.airborne && MeleeAnimsOn) PlayAnimOn(f.playerPed, CombatDict, clip, 0);

    // The probe starts at the hand where the player stands in this frame, dash or not.
    V3 h = BonePos(f.playerPed);
    V3 e = Add(h, Scale(gCamFwd, PunchRange));
    V3 p = {0, 0, 0};
    int x = 0;
    if (!BeamHit(h, e, f.playerPed, p, x) || x == 0) return; // a miss: the chain waits

    int kind = EntityKind(x);
    if (gCombo < INT_MAX) ++gCombo;
    gComboLastHit = f.now;
    int shown = HitEffect(f, x, kind, p, finisher, clip);
    if (Finite(p)) PushDamageNumber(p, shown, f.now);
}

// ---- Melee combo section -----------------------------------------------------------------------

void MeleeCombo(const Frame& f) {
    if (!gCombat) return;
    bool attack = AttackHeld();
    if (attack && gGrabbed != 0)
        ThrowGrabbed(f.playerPed, gCamFwd, f.now); // a throw costs no punch
    else if (attack && DiffMs(f.now, gPunchAt) >= 0)
        Punch(f);

    if (DiffMs(f.now, gComboLastHit) > ComboWindowMs) gCombo = 0;
    if (!f.airborne) gMode = "SUPER STRENGTH";
}
