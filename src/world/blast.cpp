#include "world/blast.h"

#include <cmath>

#include "host/safe.h"
#include "ui/numbers.h"
#include "world/world.h"

void RadialBlast(const BlastRow& row, int playerPed, V3 c, float R, float F, int damage, int spared,
                 int now) {
    if (!std::isfinite(R)) return;
    int peds[1024];
    int cap = row.maxPeds < 1024 ? row.maxPeds : 1024;
    int n = FindPeds(playerPed, peds, cap, true);
    // Beyond R for certain: the squared distance past R squared by more than its rounding.
    const float beyond = R * R * 1.00001f;
    for (int i = 0; i < n; ++i) {
        int p = peds[i];
        if (spared != 0 && p == spared) continue;
        V3 pos = EntityPos(p);
        V3 d = Sub(pos, c);
        if (Dot(d, d) > beyond) continue;
        float D = Len(d);
        if (!(D >= 0.1f && D <= R)) continue;
        float k = (R - D) / R; // 1 at the centre, 0 at the edge
        V3 push;
        if (row.flat) {
            V3 g = {d.x / D, d.y / D, 0}; // horizontal part of the unit vector from the centre
            push = {g.x * F * k, g.y * F * k, row.lift * k};
        } else {
            V3 u = Scale(d, 1.0f / D); // NormOrZero(d): D is its length, and at least 0.1
            push = {u.x * F * k, u.y * F * k, (u.z + row.lift) * F * k};
        }
        RagdollPed(p, row.ragdollMs);
        if (Finite(push)) PushEntity(p, push);
        if (!row.damages) continue;
        int amount = AddSat(ToInt((double)damage * (double)k), row.damageAdd);
        DamagePed(p, amount, playerPed);
        PushDamageNumber(pos, amount / 4, now);
    }
}
