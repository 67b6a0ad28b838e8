// The view of the plugin for a program that links the plugin's sources in (the session
// fuzzer): its globals by name.

#include "flight/internal.h"
#include "host/frame.h"
#include "senses/lock.h"
#include "senses/xray.h"
#include "soak/check.h"
#include "strength/combat.h"
#include "strength/grab.h"
#include "ui/numbers.h"
#include "world/aim.h"

namespace soak {

PluginView LinkedPlugin() {
    PluginView v;
    v.super = &gSuper;
    v.grabbed = &gGrabbed;
    v.froz = gFroz;
    v.numIdx = &gNumIdx;
    v.candN = &gCandN;
    v.pose = &gPose;
    v.stack = &gStack;
    v.combo = &gCombo;
    v.xray = &gXray;
    v.headBone = &gHeadBoneId;
    return v;
}

} // namespace soak
