#!/usr/bin/env bash
# Who may include what (ARCHITECTURE.md): scans the #include "..." lines under a source tree
# (default: src/) and fails on
#   - an include of a higher layer (host, config, ui, world, the powers, hud, main),
#   - an include of another folder's internal header (FOLDER/internal.h),
#   - an include that is not a file of the tree, or a file in a folder of no layer,
#   - a cycle of includes between folders,
#   - a circle of includes between the files of one folder (a .cpp counts as its own header).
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
  function folder(p) { sub(/\/.*/, "", p); return p }
  function layer(n) { return (n in rank) ? rank[n] : -1 }
  # A file of a folder: a .cpp stands for its header when there is one.
  function unit(p,  h) { h = p; sub(/\.cpp$/, ".h", h); return (h in exists) ? h : p }
  # Transitive closure of the edges e[a, b] over the nodes in n; true pairs go to r.
  function closure(e, n, r,  k, p, a, b, c, grew) {
    for (k in e) { split(k, p, SUBSEP); r[p[1], p[2]] = 1 }
    do {
      grew = 0
      for (a in n) for (b in n) if ((a, b) in r) for (c in n)
        if (((b, c) in r) && !((a, c) in r)) { r[a, c] = 1; grew = 1 }
    } while (grew)
  }
  BEGIN {
    split("host config ui world flight heat freeze strength senses hud main", order, " ")
    rank["host"] = 0; rank["config"] = 1; rank["ui"] = 2; rank["world"] = 3
    rank["flight"] = 4; rank["heat"] = 4; rank["freeze"] = 4; rank["strength"] = 4; rank["senses"] = 4
    rank["hud"] = 5; rank["main"] = 6
    name[0] = "host"; name[1] = "config"; name[2] = "ui"; name[3] = "world"; name[4] = "powers"
    name[5] = "hud"; name[6] = "main"
    while ((getline f < files) > 0) exists[f] = 1
    for (f in exists) {
      if (f !~ /\//) { printf "FAIL: %s is in no folder\n", f; bad = 1; continue }
      if (layer(folder(f)) < 0) { printf "FAIL: %s is in folder %s, which has no layer\n", f, folder(f); bad = 1 }
    }
  }
  {
    file = $1; line = $2; inc = $3; from = folder(file); to = folder(inc)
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
    if (to != from && !((from, to) in fedge)) { fedge[from, to] = where; fnodes[from] = 1; fnodes[to] = 1 }
    a = unit(file); b = unit(inc)
    if (to == from && a != b && !((a, b) in uedge)) { uedge[a, b] = where; unodes[a] = 1; unodes[b] = 1 }
  }
  # Every edge whose end reaches back to its start, printed as what.
  function circles(e, r, what,  k, p) {
    for (k in e) {
      split(k, p, SUBSEP)
      if ((p[2], p[1]) in r) { printf "FAIL: %s: %s -> %s (%s) and back\n", what, p[1], p[2], e[k]; bad = 1 }
    }
  }
  END {
    closure(fedge, fnodes, freach)
    circles(fedge, freach, "include cycle between folders")
    closure(uedge, unodes, ureach)
    circles(uedge, ureach, "include circle between files of one folder")
    if (!bad) print "layers: every include goes down or stays in its folder, no folder cycles, no file circles"
    exit bad ? 1 : 0
  }'
