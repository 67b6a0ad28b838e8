// The chaos soak's invariants (soak/check.h): each broken one is named, and none is reported
// where the run is as it should be.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "cases.h"
#include "host/hook.h"
#include "host/natives.h"
#include "sim/sim.h"
#include "soak/check.h"
#include "ui/numbers.h"

namespace {

// The plugin's state as the checker sees it, held here.
struct State {
    // Defaults for a sound run: powers on, nothing held, every frozen record zeroed and no head
    // bone (-1); each case changes only the fields it needs.
    bool super = true;
    int grabbed = 0;
    Frozen froz[kFrozenMax] = {};
    int numIdx = 0, candN = 0, pose = 0, combo = 0, headBone = -1;
    float stack = 0;
    bool xray = false;

    // The checker gets pointers into this State, not copies, so a case's changes after the Checker
    // is built show at the next After; the State must outlive the Checker.
    soak::PluginView View() {
        soak::PluginView v;
        v.super = &super;
        v.grabbed = &grabbed;
        v.froz = froz;
        v.numIdx = &numIdx;
        v.candN = &candN;
        v.pose = &pose;
        v.stack = &stack;
        v.combo = &combo;
        v.xray = &xray;
        v.headBone = &headBone;
        return v;
    }
};

// Builds a recorded call from its hash, raw argument slots and kind letters; every other field
// keeps its default, so cases set noneTexts or argTexts themselves.
sim::NativeCall Call(uint64_t hash, std::vector<uint64_t> args, std::string kinds) {
    sim::NativeCall c;
    c.hash = hash;
    c.args = args;
    c.kinds = kinds;
    return c;
}

struct CheckCase {
    const char* what;
    // Changes the state, the world, the frame's calls or the allocations of the second frame.
    std::function<void(State&, sim::FrameRec&, long&)> change;
    // Matched as a prefix of the report, so a case need not spell out the whole message.
    std::string broken; // the start of the report; empty: every invariant holds
};
VX_CASE_PRINTER(CheckCase)

class SoakCheck : public ::testing::TestWithParam<CheckCase> {};

// Two frames: one with the powers on, then the case's frame.
TEST_P(SoakCheck, NamesTheBrokenInvariant) {
    // A fresh host makes the first added ped handle 2, which the cases name directly; the assert
    // guards that.
    sim::ResetHost();
    int ped = sim::W().AddPed({0, 5, 0});
    ASSERT_EQ(ped, 2);
    State st;
    soak::Checker check(st.View());
    sim::FrameRec first;
    check.Before();
    // The first frame is checked with 3 allocations and must still report nothing.
    ASSERT_EQ(check.After(true, first, 3), "")
        << "the first frame may allocate (the sanitizer starts the plugin's thread)";
    sim::FrameRec f;
    f.index = 1;
    long allocs = 0;
    // The case edits the state, the second frame's record and its allocation count before Before
    // and After run over them.
    GetParam().change(st, f, allocs);
    check.Before();
    std::string got = check.After(true, f, allocs);
    // An empty expectation needs an empty report; otherwise the report must start with the
    // expected text.
    if (GetParam().broken.empty())
        EXPECT_EQ(got, "");
    else
        EXPECT_EQ(got.rfind(GetParam().broken, 0), 0u) << got;
}

// Clears only the power flag; whatever a case leaves held, frozen or pinned after this is what the
// power-off invariants catch.
void Off(State& s) {
    s.super = false;
}

const CheckCase kCases[] = {
    {"all well", [](State&, sim::FrameRec&, long&) {}, ""},
    {"all well after a power-off", [](State& s, sim::FrameRec&, long&) { Off(s); }, ""},
    {"a float that is not a number",
     [](State&, sim::FrameRec& f, long&) {
         // The NaN sits in argument slot 2, which the expected report names.
         f.calls.push_back(
             Call(N_SET_VELOCITY, {2, FloatSlot(1), FloatSlot(std::nanf("")), FloatSlot(0)}, "iff"));
     },
     "a native call that is not well formed: set entity velocity argument 2 = nan"},
    {"a text at a null address",
     [](State&, sim::FrameRec& f, long&) { f.calls.push_back(Call(N_REQUEST_ANIM_DICT, {0}, "s")); },
     "a native call that is not well formed: request an animation dictionary argument 0: a text at a null"},
    {"no text where the native takes null for none",
     [](State&, sim::FrameRec& f, long&) {
         sim::NativeCall c = Call(N_RAGDOLL, {2, 1500, 1500, 0, 1, 1, 0}, "iiiiiis");
         // Bit 6 marks argument 6, the text slot holding 0, as one where null means none, so no
         // report is expected.
         c.noneTexts = uint64_t(1) << 6;
         f.calls.push_back(c);
     },
     ""},
    {"no text where null is none for another argument only",
     [](State&, sim::FrameRec& f, long&) {
         sim::NativeCall c = Call(N_PLAY_SOUND_FE, {0, 0, 1, 0}, "ssii");
         // Only argument 1 is marked; argument 0 is also null, so it is still reported.
         c.noneTexts = uint64_t(1) << 1;
         f.calls.push_back(c);
     },
     "a native call that is not well formed: play frontend sound argument 0: a text at a null"},
    {"an allocation", [](State&, sim::FrameRec&, long& a) { a = 1; },
     "1 heap allocation(s) by the plugin in this frame"},
    {"a ped frozen twice",
     [](State& s, sim::FrameRec&, long&) {
         // The same ped 2 in records 3 and 7 gives the duplicate report naming both indices.
         s.froz[3] = {2, 5000, 1};
         s.froz[7] = {2, 6000, 1};
     },
     "ped 2 is frozen twice (records 3 and 7)"},
    {"a free record naming a ped",
     [](State& s, sim::FrameRec&, long&) {
         // Ped 4 with the other two fields zero; the report calls record 1 free yet naming a ped.
         s.froz[1] = {4, 0, 0};
     },
     "free frozen-ped record 1 names ped 4"},
    {"a damage-number index past the ring", [](State& s, sim::FrameRec&, long&) { s.numIdx = kNumCount; },
     "damage-number index 24 out of 0..23"},
    {"a speed stack that is not a number", [](State& s, sim::FrameRec&, long&) { s.stack = std::nanf(""); },
     "speed stack"},
    {"held after the power-off",
     [](State& s, sim::FrameRec&, long&) {
         Off(s);
         s.grabbed = 2;
     },
     "powers off, yet entity 2 is held"},
    {"frozen after the power-off",
     [](State& s, sim::FrameRec&, long&) {
         Off(s);
         s.froz[0] = {2, 9000, 1};
     },
     "powers off, yet ped 2 is frozen"},
    {"pinned after the power-off",
     [](State& s, sim::FrameRec&, long&) {
         Off(s);
         sim::W().Find(2)->pinned = true;
     },
     "powers off, yet entity 2 is pinned"},
    {"attached after the power-off",
     [](State& s, sim::FrameRec&, long&) {
         Off(s);
         sim::W().Find(2)->attachedTo = 1;
     },
     "powers off, yet entity 2 is attached to 1"},
    {"a loop of ours after the power-off",
     [](State& s, sim::FrameRec& f, long&) {
         Off(s);
         sim::NativeCall c = Call(N_PLAY_ANIM, std::vector<uint64_t>(13, 0), "iss");
         c.args[0] = 2;
         // Slots 1 and 2 are non-null addresses; argTexts gives the texts read there, which the
         // report quotes as dict/clip.
         c.args[1] = c.args[2] = 1; // addresses; their texts as the handler read them
         c.argTexts = {"", "grapple", "choke_idle_vic"};
         f.calls.push_back(c);
         sim::Entity& e = *sim::W().Find(2);
         e.animDict = "grapple";
         e.animClip = "choke_idle_vic";
         e.animLoop = true;
     },
     "powers off, yet entity 2 plays the clip grapple/choke_idle_vic"},
    {"a loop of the game's own after the power-off",
     [](State& s, sim::FrameRec&, long&) {
         // Same looping state as the case before, but no call of ours played it in the frame, so
         // nothing is reported.
         Off(s);
         sim::Entity& e = *sim::W().Find(2);
         e.animDict = "ambient";
         e.animClip = "idle";
         e.animLoop = true;
     },
     ""},
    {"the player invincible after the power-off",
     [](State& s, sim::FrameRec&, long&) {
         Off(s);
         sim::W().Player().invincible = true;
     },
     "powers off, yet the player is invincible"},
    {"the player unable to ragdoll after the power-off",
     [](State& s, sim::FrameRec&, long&) {
         Off(s);
         sim::W().Player().canRagdoll = false;
     },
     "powers off, yet the player cannot ragdoll"},
    {"pinned after the power-off, but the host was hostile",
     [](State& s, sim::FrameRec&, long&) {
         Off(s);
         sim::W().Find(2)->pinned = true;
         // With chaos set on the world, a pin left after power-off is not reported.
         sim::W().chaos = 5;
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SoakCheck, ::testing::ValuesIn(kCases), VX_CASE_NAMES);

// A frame the host refused (an unknown native, a wrong argument count, a hang) fails the run.
TEST(SoakCheckHost, ARefusedFrameIsAFailure) {
    // Reset so this check starts on a fresh host, like the parameterised cases.
    sim::ResetHost();
    State st;
    soak::Checker check(st.View());
    check.Before();
    // After with false marks the frame as refused by the host; even with an empty record and no
    // allocations, the report starts with the refusal.
    EXPECT_EQ(check.After(false, sim::FrameRec(), 0).rfind("the host refused the frame", 0), 0u);
}

} // namespace
