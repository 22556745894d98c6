# make run  : set up, build, open the protocol preview with the example data file
# make test : set up, build, run every test
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

FUZZ_BUILD ?= build-fuzz
# -O1 and line tables only: half the compile time of -O2 -g on a shared
# machine, stack traces still name the lines; assertions stay on.
FUZZ_CXXFLAGS ?= -O1 -gline-tables-only

.PHONY: run test test-asan fuzz fuzz-run setup setup-test configure build package clean

# Without a display (a server, CI) there is no window to open the preview in:
# the protocol is exported to PDF instead.
run: build
ifneq ($(DISPLAY)$(WAYLAND_DISPLAY),)
	$(BUILD)/app/vantor-protocol examples/VantorProtocol.ini
else
	$(BUILD)/app/vantor-protocol examples/VantorProtocol.ini --export pdf --output $(BUILD)/protocol.pdf
	@echo "make run: no display to open the preview on; the protocol was exported to $(BUILD)/protocol.pdf"
endif

test: setup-test build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The same suite built with AddressSanitizer and UBSan.
test-asan: setup-test
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets, built with clang, AddressSanitizer and UBSan.
fuzz:
	@scripts/setup.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(FUZZ_CXXFLAGS)" -DVANTOR_FUZZ=ON -DSANITIZE=address,undefined $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Runs every fuzz target for FUZZ_SECONDS at the lowest priority and merges
# the inputs that reach new coverage into fuzz/corpus/ (FUZZ_TARGETS picks some).
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=
fuzz-run: fuzz
	scripts/fuzz_run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

setup:
	@scripts/setup.sh

setup-test:
	@scripts/setup.sh test

configure: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A Debian package of the program (build/vantor-protocol_<version>_<arch>.deb).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
