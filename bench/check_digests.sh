#!/usr/bin/env bash
# Every bench scenario asks the game what it was approved to ask: `vx_bench --digests` against
# bench/digests.pin (written by make approve). A scenario whose digest differs is named with
# both digests; the scenario files' pins (scenarios/pins/) show where a change shows in a frame.
#   check_digests.sh VX_BENCH PIN
set -u
bench=$1 pin=$2
now=$("$bench" --digests) || {
    echo "$now"
    echo "FAIL: vx_bench --digests failed"
    exit 1
}
if [ ! -f "$pin" ]; then
    echo "FAIL: no pin of the bench digests ($pin): run make approve and commit it"
    exit 1
fi
if [ "$now" = "$(cat "$pin")" ]; then
    echo "every bench scenario's digest is the pinned one ($(wc -l <"$pin") scenarios)"
    exit 0
fi
echo "FAIL: bench digests differ from $pin (a change meant: make approve, and name the scenarios in the commit)"
join -a1 -a2 -e '(none)' -o 0,1.2,2.2 <(sort "$pin") <(sort <<<"$now") |
    awk '$2 != $3 { printf "  %-12s approved %s, now %s\n", $1, $2, $3 }'
exit 1
