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
  mkdir -p "$dir"/{host,config,ui,flight,heat,senses,hud}
  printf '#pragma once\n' >"$dir/host/hook.h"
  printf '#include "host/hook.h"\n' >"$dir/config/settings.h"
  printf '#include "config/settings.h"\n' >"$dir/ui/draw.h"
  printf '#pragma once\n' >"$dir/flight/internal.h"
  printf '#include "flight/internal.h"\n#include "ui/draw.h"\n' >"$dir/flight/flight.cpp"
  printf '#pragma once\n' >"$dir/flight/flight.h"
  printf '#pragma once\n' >"$dir/heat/aim.h"
  printf '#pragma once\n' >"$dir/heat/heatvision.h"
  printf '#pragma once\n' >"$dir/senses/lock.h"
  printf '#include "flight/flight.h"\n' >"$dir/hud/hud.cpp"
  printf '#include "flight/flight.h"\n#include "heat/aim.h"\n#include "hud/hud.cpp"\n' >"$dir/host/driver.cpp"
  local add
  for add in "$@"; do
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
expect host-includes-driver fail "host/hook.h:2 includes host/driver.cpp: driver (driver) is above host" \
  "host/hook.h:host/driver.cpp"
expect internal fail "heat/aim.h:2 includes flight/internal.h, the internal header of flight" \
  "heat/aim.h:flight/internal.h"
expect cycle fail "include cycle between folders: flight -> heat" \
  "flight/flight.h:heat/heatvision.h" "heat/heatvision.h:flight/flight.h"
expect aim-shared pass "no folder cycles" \
  "heat/heatvision.h:senses/lock.h" "senses/lock.h:heat/aim.h"
expect cycle-through-heat fail "include cycle between folders: heat -> senses" \
  "heat/heatvision.h:senses/lock.h" "senses/lock.h:heat/heatvision.h"
expect power-includes-hud fail "flight/flight.h:2 includes hud/hud.cpp: hud (hud) is above flight (powers)" \
  "flight/flight.h:hud/hud.cpp"
expect outside fail "includes sim/sim.h, which is not a file of the source tree" \
  "ui/draw.h:sim/sim.h"
exit $status
