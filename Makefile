# The project's commands. `make test` and `make demo` install what is missing first.
.PHONY: setup test build fuzz bench demo clean

JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz

setup:
	@bash scripts/setup.sh

# The settings of the DOS and PC stand-ins in the caller's environment (a
# DOS_DRIVE_C kept for mergemsg, say): the tests set the ones they need, and
# one left over would point their programs at other folders.
STAND_IN_SETTINGS = $$(env | sed -n 's/^\(\(DOS\|PC\)_[A-Za-z0-9_]*\)=.*/-u \1/p') -u COMSPEC

# The test build: AddressSanitizer and UndefinedBehaviorSanitizer, every test through ctest.
test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQELVO_SANITIZE=ON -DQELVO_BUILD_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && env $(STAND_IN_SETTINGS) ctest --output-on-failure -j $(JOBS)

# An optimised build without sanitizers and without the tests, for the demo and the benchmarks.
build: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELVO_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The libFuzzer targets, built with clang. Run one with FUZZ_SECONDS=600 scripts/fuzz.sh NAME.
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELVO_FUZZ=ON -DQELVO_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

bench: build
	@bash scripts/bench.sh $(RELEASE_DIR)

demo: build
	@bash scripts/demo.sh $(RELEASE_DIR) $(DEMO_ARGS)

clean:
	rm -rf build
