#!/usr/bin/env bash
# check_replay.sh VX_SOAK OUT: a seed gives the same run twice, and the scenario the soak
# writes of an episode replays it exactly (the same recording hash, every invariant holding).
set -euo pipefail
soak=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
hash() { sed -n 's/.*recording hash \([0-9a-f]*\).*/\1/p' | head -1; }
a=$("$soak" --seed 7 --frames 1500 --episode-frames 1500 --save --out "$out/a" | hash)
b=$("$soak" --seed 7 --frames 1500 --episode-frames 1500 --save --out "$out/b" | hash)
r=$("$soak" --replay "$out/a/soak-7-0.scn" | hash)
echo "soak: $a, again: $b, replayed: $r"
[ -n "$a" ] && [ "$a" = "$b" ] || { echo "the same seed gave another run"; exit 1; }
[ "$a" = "$r" ] || { echo "the written episode replays another run"; exit 1; }
