# make run  : set up, build, open the protocol preview with the example data file
# make test : set up, build, run every test
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# ccache hashes paths below the checkout relative to it, and leaves the
# build folder's own path out of the hash of objects with debug information,
# so a fresh clone in another folder reuses what an earlier checkout compiled
# (the debug information then names the folder of the first compilation).
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

FUZZ_BUILD ?= build-fuzz
# -O1 and line tables only: half the compile time of -O2 -g on a shared
# machine, stack traces still name the lines; assertions stay on.
FUZZ_CXXFLAGS ?= -O1 -gline-tables-only

.PHONY: run test test-asan test-tsan fuzz fuzz-run setup setup-test configure build package clean profile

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

# The tests of the code that runs threads (the prepared-pages store's read-ahead,
# the PDF writer's deflating, the program's exports), built with ThreadSanitizer;
# a test whose process reports a race fails. tests/tsan.supp names what is left
# out of Debian's uninstrumented libraries.
# - ThreadSanitizer cannot map its shadow memory on kernels that randomise more
#   than 28 bits of mmap addresses: there the tests run with randomisation off.
# - When a test process starts a program through QProcess, the sanitizer's own
#   fork handling runs in memory the child still shares with the test: it
#   takes the test for the child of a threaded fork (die_after_fork=0 keeps it
#   from ending the test at its next thread) and loses the locks the test
#   takes afterwards, so threads the test runs after that look racy when they
#   are not. The tests that start programs first and run threads after are
#   left out (TSAN_EXCLUDE): the window tests under X (the X server and window
#   manager are started first) and two tests that print or convert through
#   outside programs before exporting again. Their exports run in-process in
#   the export and preview tests, which stay in.
TSAN_TARGETS = tests_engine tests_export tests_preview tests_app vantor-protocol
TSAN_LABELS  = ^(engine|export|preview|app)$$
TSAN_EXCLUDE = ^(MailUnderX|OpenDocumentUnderX|PreviewUnderX|PrintProtocol|TextProtocol)\.
TSAN_RUN     = $(shell test "$$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)" -gt 28 && echo setarch $$(uname -m) -R)
test-tsan: setup-test
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen \
		TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp second_deadlock_stack=1 die_after_fork=0" \
		$(TSAN_RUN) ctest --output-on-failure -j $(JOBS) -L '$(TSAN_LABELS)' -E '$(TSAN_EXCLUDE)'

# The libFuzzer targets, built with clang, AddressSanitizer and UBSan.
fuzz:
	@scripts/setup.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(FUZZ_CXXFLAGS)" -DVANTOR_FUZZ=ON -DSANITIZE=address,undefined $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Runs every fuzz target for FUZZ_SECONDS of processor time at the lowest
# priority and merges the inputs that reach new coverage into fuzz/corpus/
# (FUZZ_TARGETS picks some).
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

# Takes the profile the program is optimised with (profile/README.md) anew:
# an instrumented build of the program runs the training, its counts replace
# those in profile/, and the build is compiled again with them.
PROFILE_BUILD ?= build-profile
profile: setup
	cmake -S . -B $(PROFILE_BUILD) -G Ninja -DVANTOR_PROFILE_GENERATE=ON $(CMAKE_ARGS)
	cmake --build $(PROFILE_BUILD) -j $(JOBS) --target vantor-protocol
	scripts/train_profile.sh $(PROFILE_BUILD)/app/vantor-protocol profile
	@test ! -f $(BUILD)/build.ninja || cmake --build $(BUILD) -j $(JOBS) --clean-first

# A Debian package of the program (build/vantor-protocol_<version>_<arch>.deb).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(PROFILE_BUILD)
