#!/usr/bin/env bash
# check_bench.sh VX_BENCH: a short run of every frame benchmark, so that none can rot. Each
# scenario is recorded, checked against what it claims, served to the plugin and replayed by
# the floor with every call compared, run for a few frames without allocating, and must appear
# in the summary with its figures; each family's growth rounds likewise. No time is asserted.
set -u
bench=$1
names=$("$bench" --benchmark_list_tests) || { echo "check_bench: cannot list the benchmarks"; exit 1; }
out=$("$bench" --benchmark_min_time=0.0001 2>&1)
status=$?
echo "$out"
if [ $status -ne 0 ]; then
    echo "check_bench: vx_bench exited with $status"
    exit 1
fi
missing=0
for name in $names; do
    scenario=${name%/manual_time}
    # A growth benchmark's figures are its family's row of the growth table, with its runs.
    case $scenario in
        growth/*) pattern="^${scenario#growth/} +[1-9][0-9]* +[0-9.]+ " ;;
        *) pattern="^$scenario +[0-9]+ +[0-9.]+ " ;;
    esac
    if ! grep -Eq "$pattern" <<<"$out"; then
        echo "check_bench: no figures for $scenario"
        missing=1
    fi
done
exit $missing
