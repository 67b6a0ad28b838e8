#!/usr/bin/env bash
# Every pin in scenarios/pins/ belongs to a scenario: a pin whose scenario was renamed or
# removed would pin nothing.
#   check_pins_orphans.sh SOURCE_DIR
set -u
status=0
for pin in "$1"/scenarios/pins/*.pin; do
    [ -e "$pin" ] || continue
    name=$(basename "$pin" .pin)
    if [ ! -f "$1/scenarios/$name.scn" ]; then
        echo "FAIL: scenarios/pins/$name.pin pins no scenario (no scenarios/$name.scn): run make approve"
        status=1
    fi
done
exit $status
