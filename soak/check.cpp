// The invariants of a hostile run.
//
// Index
//   Views of the plugin
//   Well-formed calls
//   Invariants

#include "soak/check.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "flight/internal.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/platform.h"
#include "sim/natives.h"
#include "sim/plugin.h"
#include "senses/lock.h"
#include "senses/xray.h"
#include "strength/combat.h"
#include "strength/grab.h"
#include "ui/numbers.h"
#include "world/aim.h"

namespace soak {

// Indexed by pad key code minus VK_PAD_A; the two zero entries, for the triggers, make PadButton
// in soak.cpp send a trigger event instead of a button.
const uint16_t kPadBits[16] = {kXInputA,
                               kXInputB,
                               kXInputX,
                               kXInputY,
                               kXInputRightShoulder,
                               kXInputLeftShoulder,
                               0,
                               0,
                               kXInputDpadUp,
                               kXInputDpadDown,
                               kXInputDpadLeft,
                               kXInputDpadRight,
                               kXInputStart,
                               kXInputBack,
                               kXInputLeftThumb,
                               kXInputRightThumb};

// ---- Views of the plugin ---------------------------------------------------------------------

PluginView LoadedPlugin(std::string* missing) {
    PluginView v;
    missing->clear();
    // Records only the first missing symbol's name and passes the pointer through, so each field
    // is set in one line.
    auto need = [&](auto* p, const char* name) {
        if (!p && missing->empty()) *missing = name;
        return p;
    };
    v.super = need(VX_GLOBAL(gSuper), "gSuper");
    v.grabbed = need(VX_GLOBAL(gGrabbed), "gGrabbed");
    // froz is reached through one more pointer than the other fields; a missing symbol leaves it
    // null.
    auto* froz = need(VX_GLOBAL(gFroz), "gFroz");
    v.froz = froz ? *froz : nullptr;
    v.numIdx = need(VX_GLOBAL(gNumIdx), "gNumIdx");
    v.candN = need(VX_GLOBAL(gCandN), "gCandN");
    v.pose = need(VX_GLOBAL(gPose), "gPose");
    v.stack = need(VX_GLOBAL(gStack), "gStack");
    v.combo = need(VX_GLOBAL(gCombo), "gCombo");
    v.xray = need(VX_GLOBAL(gXray), "gXray");
    v.headBone = need(VX_GLOBAL(gHeadBoneId), "gHeadBoneId");
    // A view with any field missing is returned empty, so callers test *missing, not the fields.
    return missing->empty() ? v : PluginView();
}

// ---- Well-formed calls -----------------------------------------------------------------------

std::string CallProblem(const sim::NativeCall& c) {
    const NativeRow* row = FindNativeRow(c.hash);
    if (!row) return std::string(sim::NativeName(c.hash)) + ": no row in the native list";
    const uint64_t floats = row->floats;
    auto where = [&](size_t i) {
        return std::string(sim::NativeName(c.hash)) + " argument " + std::to_string(i);
    };
    // Argument i is a float when bit i of the row's floats mask is set; the mask has 64 bits, so
    // later arguments go unchecked. Mask 0b101 checks arguments 0 and 2.
    for (size_t i = 0; i < c.args.size() && i < 64; ++i) {
        if (floats >> i & 1) {
            float f = SlotFloat(c.args[i]);
            if (!std::isfinite(f)) return where(i) + " = " + std::to_string(f) + " (not a finite number)";
        }
        // A text argument of zero is a fault unless bit i of noneTexts lets that native take no
        // text.
        if (i < c.kinds.size() && c.kinds[i] == 's' && c.args[i] == 0 && !(c.noneTexts >> i & 1))
            return where(i) + ": a text at a null address";
    }
    return "";
}

// ---- Invariants ------------------------------------------------------------------------------

void Checker::Before() {
    // Read before the frame runs, so After judges the frame by the host's state as it entered it.
    hostileFrame_ = sim::W().chaos != 0;
}

std::string Checker::After(bool frameOk, const sim::FrameRec& f, long allocs) {
    ++frames_;
    // A refused frame is counted but checks nothing else; Always runs on every accepted frame,
    // powers on or off.
    if (!frameOk) return "the host refused the frame: " + sim::Failure();
    std::string bad = Always(f, allocs);
    if (!bad.empty()) return bad;
    // The world can only be held to the release while every answer has been true: a host
    // that claims a held ped is gone gets it left in the player's hands, a frozen one left
    // pinned, and that stays so after the host is truthful again.
    truthful_ = truthful_ && !hostileFrame_;
    // While the powers are on nothing more is required; after a power-off the plugin's own state
    // is checked on every frame, the world only while truthful_ holds.
    if (*v_.super) return "";
    bad = PoweredOff();
    if (!bad.empty() || !truthful_) return bad;
    // Counts only frames whose world was actually held to the release.
    ++releaseChecks_;
    return WorldReleased();
}

std::string Checker::Always(const sim::FrameRec& f, long allocs) {
    for (const sim::NativeCall& c : f.calls) {
        std::string bad = CallProblem(c);
        if (!bad.empty()) return "a native call that is not well formed: " + bad;
        // The clips of ours are those of every dictionary the plugin played one from, whatever
        // the settings name now.
        if (c.hash == N_PLAY_ANIM && c.argTexts.size() > 1 &&
            std::find(dicts_.begin(), dicts_.end(), c.argTexts[1]) == dicts_.end())
            dicts_.push_back(c.argTexts[1]);
    }
    // The first frame starts the plugin's thread, whose start the sanitizer's runtime allocates
    // for; the plugin allocates nothing, in that frame either (tests/test_allocation.cpp).
    if (allocs > 0 && f.index > 0)
        return std::to_string(allocs) + " heap allocation(s) by the plugin in this frame";
    // A free record must name no ped, and no ped may be in two active records; each active record
    // is compared with every one before it.
    for (int i = 0; i < kFrozenMax; ++i) {
        const Frozen& r = v_.froz[i];
        if (!r.active && r.ped != 0)
            return "free frozen-ped record " + std::to_string(i) + " names ped " + std::to_string(r.ped);
        for (int j = 0; j < i && r.active; ++j)
            if (v_.froz[j].active && v_.froz[j].ped == r.ped)
                return "ped " + std::to_string(r.ped) + " is frozen twice (records " + std::to_string(j) +
                       " and " + std::to_string(i) + ")";
    }
    // numIdx must be a valid index, while candN may equal kCandMax since it is a count.
    if (*v_.numIdx < 0 || *v_.numIdx >= kNumCount)
        return "damage-number index " + std::to_string(*v_.numIdx) + " out of 0.." +
               std::to_string(kNumCount - 1);
    if (*v_.candN < 0 || *v_.candN > kCandMax)
        return "candidate count " + std::to_string(*v_.candN) + " out of 0.." + std::to_string(kCandMax);
    if (*v_.pose < 0 || *v_.pose > 2) return "flight pose " + std::to_string(*v_.pose) + " out of 0..2";
    // Written as a negated range test so that NaN fails too.
    if (!(*v_.stack >= 0.0f && *v_.stack <= 4.0f))
        return "speed stack " + std::to_string(*v_.stack) + " out of 0..4";
    if (*v_.combo < 0) return "combo count " + std::to_string(*v_.combo) + " below 0";
    // Only -1 or the single bone id written here are accepted.
    if (*v_.headBone != -1 && *v_.headBone != 57278) return "head bone " + std::to_string(*v_.headBone);
    return "";
}

std::string Checker::PoweredOff() {
    // After a power-off nothing may stay held, frozen or x-rayed, and the combo count must be back
    // at 0.
    if (*v_.grabbed != 0) return "powers off, yet entity " + std::to_string(*v_.grabbed) + " is held";
    for (int i = 0; i < kFrozenMax; ++i)
        if (v_.froz[i].active) return "powers off, yet ped " + std::to_string(v_.froz[i].ped) + " is frozen";
    if (*v_.xray) return "powers off, yet x-ray is on";
    if (*v_.combo != 0) return "powers off, yet the combo chain stands at " + std::to_string(*v_.combo);
    return "";
}

// A clip that plays on for good: a loop from one of the plugin's dictionaries.
static bool OurLoop(const sim::Entity& e, const std::vector<std::string>& dicts) {
    // Matches on the dictionary only, so any looping clip from a dictionary the plugin ever used
    // counts, whatever its clip name.
    return !e.animClip.empty() && e.animLoop &&
           std::find(dicts.begin(), dicts.end(), e.animDict) != dicts.end();
}

std::string Checker::WorldReleased() {
    const sim::World& w = sim::W();
    for (const sim::Entity& e : w.entities) {
        // Vanished entities are skipped; the player is told apart by being entities[0], not by
        // handle.
        if (!e.exists) continue;
        std::string who = (&e == &w.entities[0] ? "the player " : "entity ") + std::to_string(e.handle);
        if (e.pinned) return "powers off, yet " + who + " is pinned";
        if (e.attachedTo != 0)
            return "powers off, yet " + who + " is attached to " + std::to_string(e.attachedTo);
        if (!e.collision) return "powers off, yet " + who + " has no collision";
        if (OurLoop(e, dicts_))
            return "powers off, yet " + who + " plays the clip " + e.animDict + "/" + e.animClip;
    }
    // Invincibility and the ragdoll switch are checked on the player alone.
    const sim::Entity& p = w.entities[0];
    if (p.invincible) return "powers off, yet the player is invincible";
    if (!p.canRagdoll) return "powers off, yet the player cannot ragdoll";
    return "";
}

} // namespace soak
