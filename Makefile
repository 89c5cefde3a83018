# Top-level entry points. `make test` and `make run` do all the set-up a fresh machine needs.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench bench-server format clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds everything, starts the services the tests need (scripts/test-services.sh) and runs every test.
test: build
	@bash scripts/run-tests.sh $(BUILD_DIR)

# Starts a local account server on an embedded SQLite database, then the game in a window.
run: build
	@bash scripts/run-game.sh $(BUILD_DIR) $(ARGS)

bench: build
	@bash scripts/run-bench.sh $(BUILD_DIR)

bench-server: build
	@bash scripts/bench-server.sh $(BUILD_DIR)

# Headers go through standard input as C++ so that clang-format never takes one for Objective-C.
format:
	@git ls-files '*.cpp' '*.h' | while read -r f; do \
	  clang-format --assume-filename=file.cpp < "$$f" > "$$f.fmt" && mv "$$f.fmt" "$$f"; done

clean:
	@rm -rf $(BUILD_DIR)
