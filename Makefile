# The README's commands. Everything installs what it needs first.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test check bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-game $(BUILD)/ludo

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Sanitizer builds: every test under ASan+UBSan, the threaded tests under TSan.
check: deps
	@cmake -S . -B build-asan -DLUDO_SANITIZE=address >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE nosan
	@cmake -S . -B build-tsan -DLUDO_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && ctest --output-on-failure -j $(JOBS) -L threaded

bench: build
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan
