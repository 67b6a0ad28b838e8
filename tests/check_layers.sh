#!/usr/bin/env bash
# Who may include what (ARCHITECTURE.md): scans the #include "..." lines under a source tree
# (default: src/) and fails on
#   - an include of a higher layer (host seam and maths, config, ui, the powers, the HUD, the driver),
#   - an include of another folder's internal header (FOLDER/internal.h),
#   - an include that is not a file of the tree, or a file in a folder of no layer,
#   - a cycle of includes between folders.
# Each problem is printed with the file and line that cause it.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
[ -d "$src" ] || { echo "FAIL: no source tree at $src"; exit 1; }
cd "$src"

list=$(mktemp)
trap 'rm -f "$list"' EXIT
find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sed 's|^\./||' | sort >"$list"

# "FILE LINE INCLUDED" for every include of a project header.
{ xargs grep -nH '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' <"$list" || true; } |
  sed -E 's/^([^:]*):([0-9]+):[^"]*"([^"]*)".*/\1 \2 \3/' |
awk -v files="$list" '
  # The node of a file: its folder, except the driver and the boot code, which sit on top,
  # the eye and aim geometry, which every aimed power shares (heat vision, freeze breath,
  # x-ray, the strength powers), and the frozen-ped list, which the grab frees a ped from while
  # the breath reads what the grab holds: nodes of their own among the powers, so that using
  # them makes no cycle through the rest of their folders.
  function node(p) {
    if (p ~ /^host\/(driver|entry)\./) return "driver"
    if (p ~ /^heat\/aim\./) return "aim"
    if (p ~ /^freeze\/frozen\./) return "frozen"
    sub(/\/.*/, "", p)
    return p
  }
  function layer(n) { return (n in rank) ? rank[n] : -1 }
  BEGIN {
    rank["host"] = 0
    rank["config"] = 1
    rank["ui"] = 2
    rank["flight"] = 3; rank["heat"] = 3; rank["freeze"] = 3; rank["strength"] = 3; rank["senses"] = 3
    rank["aim"] = 3; rank["frozen"] = 3
    rank["hud"] = 4
    rank["driver"] = 5
    name[0] = "host seam and maths"; name[1] = "config"; name[2] = "ui"; name[3] = "powers"
    name[4] = "hud"; name[5] = "driver"
    while ((getline f < files) > 0) {
      exists[f] = 1
      if (f !~ /\//) { printf "FAIL: %s is in no folder\n", f; bad = 1; continue }
      if (layer(node(f)) < 0) { printf "FAIL: %s is in folder %s, which has no layer\n", f, node(f); bad = 1 }
    }
  }
  {
    file = $1; line = $2; inc = $3; from = node(file); to = node(inc)
    where = file ":" line
    if (!(inc in exists)) { printf "FAIL: %s includes %s, which is not a file of the source tree\n", where, inc; bad = 1; next }
    if (layer(from) < 0 || layer(to) < 0) next
    if (layer(to) > layer(from)) {
      printf "FAIL: %s includes %s: %s (%s) is above %s (%s)\n", where, inc, to, name[layer(to)], from, name[layer(from)]
      bad = 1
    }
    if (inc ~ /\/internal\.h$/ && to != from) {
      printf "FAIL: %s includes %s, the internal header of %s\n", where, inc, to
      bad = 1
    }
    if (to != from && !((from, to) in edge)) { edge[from, to] = where; nodes[from] = 1; nodes[to] = 1 }
  }
  END {
    # Reachability between folders; a folder that reaches itself is on a cycle.
    for (k in edge) { split(k, p, SUBSEP); reach[p[1], p[2]] = 1 }
    do {
      grew = 0
      for (a in nodes) for (b in nodes) if ((a, b) in reach) for (c in nodes)
        if (((b, c) in reach) && !((a, c) in reach)) { reach[a, c] = 1; grew = 1 }
    } while (grew)
    for (k in edge) {
      split(k, p, SUBSEP)
      if ((p[2], p[1]) in reach) {
        printf "FAIL: include cycle between folders: %s -> %s (%s) and back\n", p[1], p[2], edge[k]
        bad = 1
      }
    }
    if (!bad) print "layers: every include goes down or stays in its folder, no folder cycles"
    exit bad ? 1 : 0
  }'
