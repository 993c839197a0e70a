# The README's commands. Everything installs what it needs first.
# CMAKE_FLAGS go to every configure: -DLUDO_WERROR=ON (as CI builds),
# -DLUDO_BUILD_TESTS=OFF (no GoogleTest), -DLUDO_WITH_JNI=OFF (no JDK).
BUILD ?= build
WEB_BUILD ?= build-web
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run install package test check long bench clean web web-deps web-serve web-test server online

all: build

# What scripts/install-deps installs: everything, tests' tools included,
# unless the target needs less (make run, make install, make package).
DEPS ?= all
deps:
	@scripts/install-deps $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# ludo-server alone (build/src/server/ludo-server; docs/server.md runs it).
server: DEPS = game
server: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ludo-server && echo $(BUILD)/src/server/ludo-server

# The game only: the tests and their tools come with `make test`.
run: DEPS = game
run: configure
	@scripts/run-game $(BUILD) $(JOBS)

# The game installed into PREFIX (bin/ludo, its fonts, menu entry, icons and
# metainfo under share/); DESTDIR=... stages it as a package would.
PREFIX ?= /usr/local
install: DEPS = game
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ludo ludo_desktop_icons
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The .deb (build-package/ludo_VERSION_ARCH.deb), from a release build of the
# game alone: `apt install ./build-package/ludo_*.deb` installs it with the
# libraries it needs.
PACKAGE_BUILD ?= build-package
package: DEPS = package
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DLUDO_BUILD_TESTS=OFF -DLUDO_WITH_JNI=OFF >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target ludo ludo_desktop_icons
	@cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null && ls $(CURDIR)/$(PACKAGE_BUILD)/ludo_*.deb

test: build web
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE long
	@scripts/web-test $(WEB_BUILD) $(BUILD)

# The long runs, not part of make test: 600 SIGKILLs of the program (about
# seven minutes on a quiet machine) and eight game hours of random play with
# drawing, the memory hour by hour (about ten minutes).
long: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L long

# Sanitizer builds: every test under ASan+UBSan with LeakSanitizer, the
# threaded tests under TSan. Any report fails its test: UBSan and TSan stop at
# the first one, ASan always does, LeakSanitizer fails the process at its exit.
# Tests that cannot run under a sanitizer are labelled nosan (with the reason
# beside the label). lsan.supp names the leaks of system libraries the game
# cannot free (the windowed program's D-Bus connection). Text is drawn on
# the drawing thread only: the system's FreeType and SDL2_ttf need no
# instrumented builds under TSan.
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# Then the fuzz targets of the script, settings, saved-match and online message readers (libFuzzer, clang,
# ASan+UBSan), each for a fixed number of inputs, starting from the corpus in
# tests/fuzz/corpus (what they find stays in the build's own corpus folder).
# About two minutes to build on eight cores and a minute and a half to run.
FUZZ_BUILD ?= build-fuzz
FUZZ_SCRIPT_RUNS ?= 20000
FUZZ_SETTINGS_RUNS ?= 200000
FUZZ_SAVED_MATCH_RUNS ?= 20000
FUZZ_ONLINE_MESSAGE_RUNS ?= 20000
SAN_SUPP   := $(CURDIR)/tests/robustness
check: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DLUDO_SANITIZE=address >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(SAN_SUPP)/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS) -LE "nosan|long"
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DLUDO_SANITIZE=thread >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@cd $(TSAN_BUILD) && \
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) -L threaded -LE "nosan|long"
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DLUDO_FUZZ=ON -DLUDO_WITH_JNI=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_script fuzz_settings fuzz_saved_match fuzz_online_message
	@mkdir -p $(FUZZ_BUILD)/corpus/script $(FUZZ_BUILD)/corpus/settings $(FUZZ_BUILD)/corpus/saved_match $(FUZZ_BUILD)/corpus/online_message
	@for t in script settings saved_match online_message; do \
	  runs=$(FUZZ_SCRIPT_RUNS); [ $$t = settings ] && runs=$(FUZZ_SETTINGS_RUNS); [ $$t = saved_match ] && runs=$(FUZZ_SAVED_MATCH_RUNS); \
	  [ $$t = online_message ] && runs=$(FUZZ_ONLINE_MESSAGE_RUNS); \
	  $(FUZZ_BUILD)/tests/fuzz/fuzz_$$t -runs=$$runs -max_len=4096 $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t \
	    > $(FUZZ_BUILD)/fuzz_$$t.log 2>&1 || { tail -40 $(FUZZ_BUILD)/fuzz_$$t.log; exit 1; }; \
	  echo "fuzz_$$t: $$(grep '^Done' $(FUZZ_BUILD)/fuzz_$$t.log)"; \
	done

bench: build web
	@WEB_BUILD=$(CURDIR)/$(WEB_BUILD) scripts/bench $(BUILD)

# The browser build: scripts/install-web-deps puts the toolchain, Chromium and
# the libraries built for WebAssembly in place (once; its last line is their
# prefix, and its failure stops here with its own error). The app icons are
# drawn by the native build's web_icons, the manifest's screenshots by its
# headless program. Built for size (-Os): a first visit downloads all of it.
web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target web_icons ludo
	@$(BUILD)/web_icons $(BUILD)/web-icons
	@scripts/web-screenshots $(BUILD)/ludo $(BUILD)/web-icons
	@prefix=$$(JOBS=$(JOBS) scripts/install-web-deps) && prefix=$$(printf '%s\n' "$$prefix" | tail -n 1) && \
	  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=MinSizeRel -DLUDO_BUILD_TESTS=OFF -DLUDO_WITH_JNI=OFF \
	    -DLUDO_WEB_PREFIX=$$prefix -DLUDO_WEB_ICONS=$(CURDIR)/$(BUILD)/web-icons >/dev/null && \
	  NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

web-deps:
	@JOBS=$(JOBS) scripts/install-web-deps >/dev/null

# Serves the browser build on 127.0.0.1 (PORT=8080 by default) and prints the address.
web-serve: web
	@scripts/web-serve $(WEB_BUILD)

# A room server and the browser build together on 127.0.0.1: open the page in two
# tabs (or one tab and `make run`) and play one room. Ctrl+C stops both.
online: server web
	@scripts/online $(BUILD) $(WEB_BUILD)

web-test: build web
	@scripts/web-test $(WEB_BUILD) $(BUILD)

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(PACKAGE_BUILD) build-asan build-tsan build-fuzz
