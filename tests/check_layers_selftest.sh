#!/usr/bin/env bash
# The layer check catches what it is there for: small source trees with one fault each must
# fail with the file, the line and the reason; a clean one must pass.
set -euo pipefail
check="$(dirname "$0")/check_layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# A tree of the real shape; $1 names the case, the rest are "FILE:INCLUDE" lines to add.
tree() {
  local dir="$tmp/$1"; shift
  mkdir -p "$dir"/{host,config,ui,world,flight,heat,senses,strength,hud,main}
  printf '#pragma once\n' >"$dir/host/hook.h"
  printf '#include "host/hook.h"\n' >"$dir/config/settings.h"
  printf '#include "config/settings.h"\n' >"$dir/ui/draw.h"
  printf '#include "ui/draw.h"\n' >"$dir/world/world.h"
  printf '#include "world/world.h"\n' >"$dir/world/aim.h"
  printf '#pragma once\n' >"$dir/flight/flight.h"
  printf '#include "flight/flight.h"\n' >"$dir/flight/internal.h"
  printf '#include "flight/internal.h"\n#include "ui/draw.h"\n' >"$dir/flight/movement.cpp"
  printf '#include "flight/internal.h"\n' >"$dir/flight/state.cpp"
  printf '#include "world/aim.h"\n' >"$dir/heat/heatvision.h"
  printf '#include "world/aim.h"\n' >"$dir/senses/lock.h"
  printf '#pragma once\n' >"$dir/strength/grab.h"
  printf '#include "strength/grab.h"\n' >"$dir/strength/grab.cpp"
  printf '#pragma once\n' >"$dir/strength/combat.h"
  printf '#include "strength/combat.h"\n#include "strength/grab.h"\n' >"$dir/strength/combat.cpp"
  printf '#include "flight/flight.h"\n#include "heat/heatvision.h"\n' >"$dir/hud/hud.cpp"
  printf '#pragma once\n' >"$dir/hud/hud.h"
  printf '#include "flight/flight.h"\n#include "hud/hud.h"\n' >"$dir/main/driver.cpp"
  local add
  for add in "$@"; do
    mkdir -p "$(dirname "$dir/${add%%:*}")"
    printf '#include "%s"\n' "${add#*:}" >>"$dir/${add%%:*}"
  done
  echo "$dir"
}

expect() { # expect NAME pass|fail MESSAGE-PART [FILE:INCLUDE...]
  local name="$1" want="$2" part="$3"; shift 3
  local dir out rc=0
  dir=$(tree "$name" "$@")
  out=$("$check" "$dir" 2>&1) || rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL: $name: the check failed a clean tree:"; echo "$out"; status=1
  elif [ "$want" = fail ] && [ $rc -eq 0 ]; then
    echo "FAIL: $name: the check passed a faulty tree"; status=1
  elif ! grep -qF -- "$part" <<<"$out"; then
    echo "FAIL: $name: expected '$part' in:"; echo "$out"; status=1
  else
    echo "ok: $name"
  fi
}

expect clean pass "every include goes down"
expect upward fail "ui/draw.h:2 includes flight/flight.h: flight (powers) is above ui (ui)" \
  "ui/draw.h:flight/flight.h"
expect world-above-ui fail "ui/draw.h:2 includes world/aim.h: world (world) is above ui (ui)" \
  "ui/draw.h:world/aim.h"
expect host-includes-main fail "host/hook.h:2 includes main/driver.cpp: main (main) is above host (host)" \
  "host/hook.h:main/driver.cpp"
expect power-includes-hud fail "flight/flight.h:2 includes hud/hud.h: hud (hud) is above flight (powers)" \
  "flight/flight.h:hud/hud.h"
expect internal fail "heat/heatvision.h:2 includes flight/internal.h, the internal header of flight" \
  "heat/heatvision.h:flight/internal.h"
expect powers-in-a-row pass "no folder cycles" \
  "heat/heatvision.h:senses/lock.h" "flight/flight.h:heat/heatvision.h"
expect cycle fail "include cycle between folders: flight -> heat" \
  "flight/flight.h:heat/heatvision.h" "heat/heatvision.h:flight/flight.h"
expect cycle-through-three fail "include cycle between folders: heat -> senses" \
  "heat/heatvision.h:senses/lock.h" "senses/lock.h:flight/flight.h" "flight/flight.h:heat/heatvision.h"
expect file-circle fail "include circle between files of one folder: strength/grab.h -> strength/combat.h (strength/grab.cpp:2)" \
  "strength/grab.cpp:strength/combat.h"
expect outside fail "includes sim/sim.h, which is not a file of the source tree" \
  "ui/draw.h:sim/sim.h"
expect no-layer fail "misc/x.h is in folder misc, which has no layer" "misc/x.h:host/hook.h"
exit $status
