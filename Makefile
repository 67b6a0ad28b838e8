# The README's commands. Every target installs what is missing first (scripts/bootstrap).
#   make demo    build the plugin and play the default scenario in the simulated host;
#                writes out/replay.html
#   make test    build everything and run every test (sim, sanitizers, .asi, Wine, fuzz)
#   make test-e2e  the real .asi end to end under Wine, compared with the Linux build (part of make test)
#   make asi     the product: build/win64/VantorexRDR_vVERSION.asi (src/host/version.h)
#   make dist    the player package: dist/VantorexRDR_vVERSION.zip
#   make bench   frame cost per scenario against the native floor (optimised build)
#   make fuzz SECS=N   every libFuzzer target, an equal share each of N s of processor time
#   make soak FRAMES=N SEED=S   the chaos soak under the sanitizers
#   make approve the recordings of every scenario and the bench digests as they are now become
#                the approved ones (scenarios/pins/, bench/digests.pin); make test compares

JOBS ?= $(shell nproc)
# The version, from the one line that writes it.
VERSION := $(shell sed -n 's/^\#define VX_VERSION "\(.*\)"/\1/p' src/host/version.h)
ASI := build/win64/VantorexRDR_v$(VERSION).asi
ZIP := dist/VantorexRDR_v$(VERSION).zip

.PHONY: approve all bootstrap sim sim-asan asi demo test test-sim test-asan test-e2e test-fuzz fuzz soak dist bench clean

all: sim asi

bootstrap:
	@scripts/bootstrap

sim: bootstrap
	@cmake --preset sim -DVX_ASI=$(CURDIR)/$(ASI) -DVX_DIST=$(CURDIR)/$(ZIP) >/dev/null
	@cmake --build build/sim -j$(JOBS)

sim-asan: bootstrap
	@cmake --preset sim-asan >/dev/null
	@cmake --build build/sim-asan -j$(JOBS)

asi: bootstrap
	@cmake --preset win64 -DVX_SIM_PLAYER=$(CURDIR)/build/sim/vantorex-sim >/dev/null
	@cmake --build build/win64 -j$(JOBS)
	@echo "built $(ASI)"

approve: sim
	@scripts/approve

demo: sim
	@build/sim/vantorex-sim scenarios/demo.scn --out out --html replay.html

dist: asi sim
	@scripts/dist $(ASI) build/win64/tools/vantorex-ini.exe build/sim/tools/vantorex-ini build/sim/tools/vantorex-sfx

# dist too: one of the tests checks the package.
test-sim: asi sim dist
	@cd build/sim && ctest --output-on-failure -j1

test-asan: sim-asan
	@cd build/sim-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j1

# Every scenario under Wine, compared with the Linux build's recording of it (hence sim).
test-e2e: asi sim
	@cmake --build build/win64 --target vantorex-e2e -j$(JOBS)
	@cd build/win64/e2e && ctest --output-on-failure -j1

# make test runs every fuzzer briefly; `make fuzz` runs each of the five for 960 s, two at a
# time (48 minutes): SECS is the processor time of the run, shared equally among the targets.
SECS ?= 2400
test-fuzz: bootstrap
	@JOBS=$(JOBS) scripts/fuzz 20

fuzz: bootstrap
	@JOBS=$(JOBS) scripts/fuzz $(SECS)

# The chaos soak: FRAMES frames under the sanitizers from seed SEED, built optimised (the soak
# preset, build/soak; make test runs a short soak in the sim-asan build). A failure names the
# seed, episode and frame and writes out/soak-SEED-EPISODE.scn, which replays it.
FRAMES ?= 1000000
SEED ?= 1
soak: bootstrap
	@cmake --preset soak >/dev/null
	@cmake --build build/soak --target vx_soak -j$(JOBS)
	@ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=16:max_malloc_fill_size=0 build/soak/soak/vx_soak \
		--frames $(FRAMES) --seed $(SEED) --out out

test: test-sim test-asan test-e2e test-fuzz

# The frame benchmarks, built optimised in build/bench (the bench preset); about two minutes.
# Five runs of each scenario, their order shuffled so that the load of a shared machine falls
# on all alike. BENCH_ARGS are Google Benchmark's flags, e.g.
# make bench BENCH_ARGS="--benchmark_filter=xray --benchmark_repetitions=9".
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
              --benchmark_report_aggregates_only=true --benchmark_min_time=0.2
bench: bootstrap
	@cmake --preset bench >/dev/null
	@cmake --build build/bench --target vx_bench -j$(JOBS) -- --no-print-directory
	@build/bench/bench/vx_bench $(BENCH_ARGS)

clean:
	rm -rf build out dist
