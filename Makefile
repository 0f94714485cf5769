# The project's commands; `make help` lists them. Each first installs the
# Debian packages it needs that are missing (scripts/setup.sh TARGET).
.DEFAULT_GOAL := build
.PHONY: help build test fuzz bench demo install package clean

JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz
PREFIX ?= /usr/local
DESTDIR ?=

help:
	@echo "make               the release build, in $(RELEASE_DIR) (the same as make build)"
	@echo "make test          the test build (AddressSanitizer, UBSan) in $(TEST_DIR), and every test"
	@echo "make demo          the release build, then the installer on the bundled sample"
	@echo "make install       the release build installed under PREFIX=$(PREFIX), below DESTDIR= when given"
	@echo "make package       the release build as a Debian package, in $(RELEASE_DIR)/package"
	@echo "make fuzz          the libFuzzer targets, built with clang in $(FUZZ_DIR); run one with scripts/fuzz.sh NAME"
	@echo "make bench         the release build, then every benchmark"
	@echo "make clean         removes build/ but for the fuzz corpus, build/fuzz-corpus"
	@echo "make help          this list"

# The settings of the DOS and PC stand-ins in the caller's environment (a
# DOS_DRIVE_C kept for mergemsg, say): the tests set the ones they need, and
# one left over would point their programs at other folders.
STAND_IN_SETTINGS = $$(env | sed -n 's/^\(\(DOS\|PC\)_[A-Za-z0-9_]*\)=.*/-u \1/p') -u COMSPEC

# An optimised build without sanitizers and without the tests, for the demo,
# the installation, the package and the benchmarks.
define release_build
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELVO_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)
endef

build:
	@bash scripts/setup.sh demo
	$(release_build)

# The test build: AddressSanitizer and UndefinedBehaviorSanitizer, every test through ctest.
test:
	@bash scripts/setup.sh test
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQELVO_SANITIZE=ON -DQELVO_BUILD_TESTS=ON -DQELVO_WARNINGS_AS_ERRORS=ON \
	  -DQELVO_PORTABLE_SCANS=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && env $(STAND_IN_SETTINGS) ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets, built with clang. Run one with FUZZ_SECONDS=600 scripts/fuzz.sh NAME.
fuzz:
	@bash scripts/setup.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELVO_FUZZ=ON -DQELVO_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

bench:
	@bash scripts/setup.sh bench
	$(release_build)
	@bash scripts/bench.sh $(RELEASE_DIR)

demo: build
	@bash scripts/demo.sh $(RELEASE_DIR) $(DEMO_ARGS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

package:
	@bash scripts/setup.sh package
	$(release_build)
	cd $(RELEASE_DIR) && cpack

# The fuzz corpus grows over many runs: it stays.
clean:
	@if [ -d build ]; then find build -mindepth 1 -maxdepth 1 ! -name fuzz-corpus -exec rm -rf {} +; fi
