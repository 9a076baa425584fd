# The two commands of the README, and a few more for developers.
#   make run    install what the build needs, build, start vorlindar
#   make test   install what the tests need, build, run every test
#   make install [PREFIX=/usr/local] [DESTDIR=...]   install both programs
#   make package  the Debian package, build/vorlindar_<version>_<arch>.deb
# Installing uses apt-get when run as root; otherwise the exact apt-get line is
# printed and make stops.

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ENSURE     := tools/ensure-packages

# What building the programs needs (the X11 front end included).
BUILD_PKGS := cmake make g++ pkg-config libtinfo-dev libx11-dev libxft-dev libfontconfig-dev fonts-liberation
# What the tests need on top of that.
TEST_PKGS  := libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xdotool xclip imagemagick \
              clang-14 libclang-rt-14-dev python3 time $(PACKAGE_PKGS) lintian desktop-file-utils \
              icoutils librsvg2-bin man-db
# What `make package` needs: dpkg-shlibdeps computes the package's dependencies.
PACKAGE_PKGS := dpkg-dev
PREFIX     ?= /usr/local
# The 32-bit Windows cross compiler, and what runs its programs in the tests.
WIN_PKGS   := g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
WINE_PKGS  := wine wine32:i386 xvfb xdotool
WIN_BUILD  ?= build-windows
# The web pages (Emscripten; the font is cut and compressed with fonttools and
# woff2) and what their browser tests need; npm comes
# with Node where Node is not Debian's own.
WEB_BUILD  ?= build-web
WEB_PORT   ?= 8000
WEB_PKGS   := emscripten fonts-liberation nodejs woff2 python3-fonttools
WEB_TEST_PKGS := chromium
# Emscripten's JavaScript tools find their modules here at -O1 and above.
WEB_ENV    := NODE_PATH=/usr/share/nodejs
# Hardening: a tree with AddressSanitizer and UndefinedBehaviorSanitizer, and
# one with the libFuzzer targets (clang). FUZZ_SECONDS is per target; the
# targets run at once.
SAN_BUILD    ?= build-hardening
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_CI_SECONDS ?= 20
FUZZ_FLAGS   := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1
# In the sanitizer tree: the unit tests and the console end-to-end tests. What
# runs no sanitized code of ours is the main tree's: the Windows cross build,
# Wine sessions and the conformance suite under Wine, the web pages (built by
# Emscripten), and the install and package checks.
SAN_CTEST_EXCLUDE := ^(windows_|wine_|conformance_|web_|install_|package_|build_without_test_packages)

.PHONY: all run test build configure install package deps-build deps-test deps-web bench bench-x11 bench-wine clean windows sanitize fuzz fuzz-ci fuzz-build web web-run

all: build

deps-build:
	@$(ENSURE) $(BUILD_PKGS)

deps-test: deps-build
	@$(ENSURE) $(TEST_PKGS)
	@$(ENSURE) $(WIN_PKGS) || echo "The Windows cross compiler could not be installed: the Windows tests will be skipped."
	@$(ENSURE) $(WINE_PKGS) || echo "Wine, Xvfb or xdotool could not be installed: the Wine tests will be skipped."
	@$(MAKE) --no-print-directory deps-web || echo "Emscripten, Node or npm could not be installed: the web tests will be skipped."
	@$(ENSURE) $(WEB_TEST_PKGS) || echo "Chromium could not be installed: the web tests will be skipped."

deps-web:
	@$(ENSURE) $(WEB_PKGS)
	@command -v npm >/dev/null || $(ENSURE) npm

# Tests and benchmarks are configured where their packages are found;
# `make test` asks for them (CONFIGURE_FLAGS), so a missing one fails loudly.
configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CONFIGURE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The game's exit code is the wParam of the last window message it took (13
# after quit, 27 after Escape), so only a death by signal counts as failure.
run: deps-build
	@$(MAKE) --no-print-directory build
	@./$(BUILD)/src/vorlindar; code=$$?; [ $$code -lt 128 ] || exit $$code

# The sanitizer tree and the bounded fuzz runs come first, so that the last
# lines printed are the main tree's test summary.
test: deps-test
	@$(MAKE) --no-print-directory build CONFIGURE_FLAGS="-DVORLINDAR_TESTS=ON -DVORLINDAR_BENCH=ON"
	@$(MAKE) --no-print-directory sanitize fuzz-ci
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: deps-build
	@$(MAKE) --no-print-directory build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: deps-build
	@$(ENSURE) $(PACKAGE_PKGS)
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && cpack -G DEB

# Any sanitizer report ends the program with an error and fails its test.
# The live console test runs the game under stdbuf, whose preloaded library
# comes before the ASan runtime: that order is harmless, so it is allowed.
sanitize: deps-test
	cmake --preset sanitizers -B $(SAN_BUILD) -DVORLINDAR_X11=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -E '$(SAN_CTEST_EXCLUDE)'

fuzz-build: deps-test
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DVORLINDAR_FUZZ=ON -DVORLINDAR_BENCH=OFF -DVORLINDAR_X11=OFF \
	  "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# The bounded run of `make test`, and the longer one for developers.
fuzz-ci: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_CI_SECONDS) $(FUZZ_BUILD)/fuzz-runs-ci

fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_BUILD)/fuzz-runs

bench: deps-test build
	./$(BUILD)/bench/vorlindar_bench

# The X11 front end under Xvfb: idle passes beside the other front ends', and
# start-up to a mapped window beside a trivial Xft client's.
bench-x11: deps-test build
	xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
	  './$(BUILD)/bench/vorlindar_bench --benchmark_filter=IdlePass && ./$(BUILD)/bench/x11_startup ./$(BUILD)/src/vorlindar'

# The console writer on Windows under Wine: one command at three box sizes,
# the old writer beside the one in use.
bench-wine: windows
	@$(ENSURE) $(WINE_PKGS)
	bench/windows/wine-bench.sh $(WIN_BUILD)

windows:
	@$(ENSURE) cmake make $(WIN_PKGS)
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(WIN_BUILD) -j $(JOBS)

# Both programs as web pages in $(WEB_BUILD): vorlindar.html and
# vorlindar-early.html beside the files they load.
web: deps-web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves them on 127.0.0.1 only.
web-run: web
	@tools/serve-web $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf $(BUILD)
