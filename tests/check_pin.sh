#!/usr/bin/env bash
# A scenario's recording against its pin, scenarios/pins/NAME.pin (sim/pins.h): the scenario is
# played and recorded, and the recording must be the approved one, every frame of it. When it is
# not, the report names the scenario, the frames that differ and the first line that differs,
# the approved recording's against this one's. The approved recording is the one this script
# kept the last time the scenario passed (APPROVED/NAME.rec), or else the one the sources of
# the commit that last wrote the pin play (scripts/approved-sim builds them once).
#   check_pin.sh SIM SCENARIO PIN WORKDIR APPROVED
set -euo pipefail
sim=$1 scn=$2 pin=$3 work=$4 approved=$5
name=$(basename "$scn" .scn)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work" "$approved"
rec=$work/$name.rec

if [ ! -f "$pin" ]; then
    echo "FAIL: scenarios/$name.scn has no pin ($pin): run make approve and commit the pin"
    exit 1
fi
if ! "$sim" "$scn" --quiet --out "$work/$name-out" --record "$rec" >"$work/$name.txt" 2>&1; then
    cat "$work/$name.txt"
    echo "FAIL: vantorex-sim could not play scenarios/$name.scn"
    exit 1
fi
if "$sim" --check-pin "$pin" "$rec" >"$work/$name-check.txt"; then
    cat "$work/$name-check.txt"
    # Kept, so that a later change that breaks it can show its first differing line at once.
    cp "$rec" "$approved/$name.rec.tmp" && mv "$approved/$name.rec.tmp" "$approved/$name.rec"
    exit 0
fi

echo "FAIL: the recording of scenarios/$name.scn is not the approved one"
have=
if [ -f "$approved/$name.rec" ] && "$sim" --check-pin "$pin" "$approved/$name.rec" >/dev/null; then
    have=$approved/$name.rec
elif other=$("$here/../scripts/approved-sim" "$pin" "$approved"); then
    # The approved sources play the scenario as they had it.
    if "$other" "$(dirname "$other")/../../scenarios/$name.scn" --quiet --out "$work/$name-approved-out" \
        --record "$approved/$name.rec" >"$work/$name-approved.txt" 2>&1 &&
        "$sim" --check-pin "$pin" "$approved/$name.rec" >/dev/null; then
        have=$approved/$name.rec
    else
        echo "(the approved sources did not play the pinned recording: $work/$name-approved.txt)"
    fi
fi
"$sim" --check-pin "$pin" "$rec" $have || true
echo "This run's recording: $rec${have:+; the approved one: $have}"
echo "A change meant to alter what the plugin does: make approve, and name scenarios/$name.scn and why in the commit message."
exit 1
