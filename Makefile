# Top-level entry points. `make test` and `make run` do all the set-up a fresh machine needs.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run package bench bench-server cluster balance format clean web web-deps serve-web fuzz

all: build

deps:
	@bash scripts/install-deps.sh
	@bash scripts/disk-space.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds everything, starts the services the tests need (scripts/test-services.sh) and runs every test.
test: build
	@JOBS=$(JOBS) bash scripts/run-tests.sh $(BUILD_DIR)

# Starts a local account server on an embedded SQLite database, then the game in a window.
run: build
	@bash scripts/run-game.sh $(BUILD_DIR) $(ARGS)

# The Debian packages of the game and the account server, into $(BUILD_DIR)/packages/.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# The game in a browser: the libraries built from Debian's sources with emscripten (cached), then the web
# preset into build-web/www/.
web-deps: deps
	@JOBS=$(JOBS) bash scripts/build-web-deps.sh

# The libraries' lock is held shared while the build reads them (scripts/build-web-deps.sh).
web: web-deps
	@flock -s "$$(bash scripts/build-web-deps.sh --lock)" sh -c \
	  'cmake --preset web -DPV_WEB_DEPS_PREFIX="$$(bash scripts/build-web-deps.sh --prefix)" > /dev/null && \
	   cmake --build --preset web -j $(JOBS)'

# Serves build-web/www/ and the account server from one address, for a phone on the same network.
serve-web: web build
	@bash scripts/serve-web.sh $(BUILD_DIR)

bench: build
	@bash scripts/run-bench.sh $(BUILD_DIR)

# Plays 50 seeds of each mode with the autoplay and with a still bar; writes build/balance/balance.md and .png.
balance: build
	@python3 scripts/balance.py --build $(BUILD_DIR)

# Each fuzzing harness (fuzz/) for FUZZ_SECONDS (60), built with clang under ASan + UBSan in build/fuzz.
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) FUZZ_DIR=$(BUILD_DIR)/fuzz bash scripts/fuzz.sh run $(FUZZ_SECONDS)

bench-server: build
	@bash scripts/bench-server.sh $(BUILD_DIR)

# A local fleet of the account server: PostgreSQL, Redis, three instances and haproxy on loopback
# (scripts/cluster.sh; `bash scripts/cluster.sh status|down` to look at it and stop it).
cluster: build
	@PV_CLUSTER_BIN=$(BUILD_DIR)/bin bash scripts/cluster.sh up

# Headers go through standard input as C++ so that clang-format never takes one for Objective-C.
format:
	@git ls-files '*.cpp' '*.h' | while read -r f; do \
	  clang-format --assume-filename=file.cpp < "$$f" > "$$f.fmt" && mv "$$f.fmt" "$$f"; done

clean:
	@rm -rf $(BUILD_DIR) build-web
