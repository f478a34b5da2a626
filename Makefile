# make run   — install what is missing, build, start Talvo (ARGS=... passes options)
# make test  — install what is missing, build with AddressSanitizer and UBSan, run every test
#              (a test still running after 300 s fails by name instead of stalling the run)
# make bench — release build of bench/ and a run of every benchmark
# make release-check — compile every target, bench/ included, as `make bench` does
# make fuzz  — clang build of the libFuzzer targets in fuzz/
# make fuzz-check — the same targets compiled and linked only, as CI checks them
# make tsan  — ThreadSanitizer build of kelp_tests in build/tsan, running the live-value tests
ARGS ?=
JOBS ?= $(shell nproc)
# Most tests wait on display servers, compositors and sockets more than they
# compute, so a machine with fewer than four cores still runs four at once: the
# suite passes with twice as many busy processes as cores.
TEST_JOBS ?= $(shell n=$$(nproc); [ $$n -lt 4 ] && echo 4 || echo $$n)
CMAKE_GEN := -G Ninja

.PHONY: deps run test bench release-check fuzz fuzz-check tsan clean

deps:
	@bash scripts/install-deps

run: deps
	@cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build/release --target talvo -j $(JOBS)
	./build/release/src/talvo $(ARGS)

# The test build compiles the libraries in batches, keeps line tables only (what
# the sanitizers' reports need) and links with lld: a cold build is CI's
# longest step, and full debug information tripled the objects and the links.
FAST_BUILD := -DTALVO_UNITY=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld

# CTest starts the longest tests first when it knows their costs, which it
# learns only from an earlier run in the same folder; a fresh clone would start
# them in declaration order, the slowest programs last, and wait for them at the
# end. A build folder with no costs of its own starts from the recorded ones
# (refresh scripts/test-costs.txt from Testing/Temporary/CTestCostData.txt
# when the suite changes much; a test missing from it gets the default cost).
SEED_TEST_COSTS := mkdir -p build/test/Testing/Temporary && \
  { [ -f build/test/Testing/Temporary/CTestCostData.txt ] || \
    cp scripts/test-costs.txt build/test/Testing/Temporary/CTestCostData.txt; }

test: deps
	@cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTALVO_SANITIZE=ON $(FAST_BUILD) \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 > /dev/null
	@cmake --build build/test -j $(JOBS)
	@$(SEED_TEST_COSTS)
	cd build/test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --timeout 300 -j $(TEST_JOBS)

bench: deps
	@cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTALVO_BENCH=ON > /dev/null
	@cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; (cd bench && ../$$b) || exit 1; done

# Optimisation turns on warnings that the sanitizer build never sees (g++ 12's
# use-after-free and array-bounds analyses), so CI compiles every target the
# way `make bench` does, in a folder of its own.
release-check: deps
	@cmake -S . -B build/release-check $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTALVO_BENCH=ON $(FAST_BUILD) > /dev/null
	@cmake --build build/release-check -j $(JOBS)

# The fuzz targets compile in batches and link with lld, as the test build does.
fuzz: deps
	@cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_FUZZ=ON $(FAST_BUILD) \
	  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 > /dev/null
	@cmake --build build/fuzz --target fuzzers -j $(JOBS)
	@echo "fuzz targets are in build/fuzz/fuzz/"

# CI checks that the fuzz targets compile and link with clang (running them is
# left to a developer): the libraries are built without optimisation, debug
# information or coverage instrumentation, which a fuzzing run needs and the
# check does not, so it costs a fraction of `make fuzz`.
fuzz-check: deps
	@cmake -S . -B build/fuzz-check $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
	  -DCMAKE_C_FLAGS_DEBUG=-g0 -DTALVO_FUZZ=ON -DTALVO_FUZZ_INSTRUMENT=OFF $(FAST_BUILD) \
	  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 > /dev/null
	@cmake --build build/fuzz-check --target fuzzers -j $(JOBS)

# Live values are written on other threads; the race detector watches their
# wake-up path while writers hammer the cells.
tsan: deps
	@cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTALVO_TSAN=ON \
	  "-DTALVO_COMPONENTS=libs/kelp;libs/kelp-records;libs/kelp-draw;libs/kelp-pixels;libs/kelp-text;libs/kelp-gpu;libs/kelp-view;libs/kelp-commit;libs/kelp-interaction;libs/kelp-paint;libs/kelp-platform;libs/kelp-layout;libs/kelp-motion;libs/box-layout;libs/dbus" > /dev/null
	@cmake --build build/tsan --target kelp_records_tests kelp_tests -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./build/tsan/libs/kelp-records/kelp_records_tests \
	  --gtest_filter='Live*'
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./build/tsan/libs/kelp/kelp_tests \
	  --gtest_filter='Live*:WakeHandle*'

clean:
	rm -rf build
