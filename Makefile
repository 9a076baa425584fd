# The two commands of the README, and a few more for developers.
#   make run    install what the build needs, build, start vorlindar
#   make test   install what the tests need, build, run every test
#   make install [PREFIX=/usr/local] [DESTDIR=...]   install both programs
#   make package  the Debian package, build-package/vorlindar_<version>_<arch>.deb
# Installing uses apt-get as root: `make run` and `make test` always do, the
# other targets only when started from a terminal (tools/ensure-packages);
# otherwise the exact apt-get line is printed and make stops.

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ENSURE     := tools/ensure-packages

# What building the programs needs (the X11 front end included).
BUILD_PKGS := cmake make g++ pkg-config libncurses-dev libx11-dev libxft-dev libfontconfig-dev fonts-liberation
# What `make package` needs: dpkg-shlibdeps computes the package's dependencies.
PACKAGE_PKGS := dpkg-dev
# What the tests need on top of those: the package checks run lintian and
# hardening-check (devscripts), the terminal screen test tmux.
TEST_PKGS  := libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xdotool xclip x11-utils imagemagick \
              clang-14 libclang-rt-14-dev python3 time $(PACKAGE_PKGS) lintian devscripts debhelper \
              desktop-file-utils appstream icoutils librsvg2-bin man-db tmux
PREFIX     ?= /usr/local
# The files `make install` installed, which `make uninstall` removes: written
# by make install alone (every install from the build tree, the tests' too,
# writes its install_manifest.txt).
INSTALLED  ?= $(BUILD)/vorlindar-installed.txt
# Reproducible packages: every time stamp in them is the last commit's; a
# source tarball has it in packaging/source-date-epoch (git archive writes it).
ifeq ($(origin SOURCE_DATE_EPOCH),undefined)
SOURCE_DATE_EPOCH := $(shell [ -e .git ] && git log -1 --format=%ct 2>/dev/null || grep -x '[0-9]*' packaging/source-date-epoch)
endif
export SOURCE_DATE_EPOCH
# `make package` builds in a tree of its own: the programs only, none of the
# test suites, and none of a developer's cache entries.
PACKAGE_BUILD ?= build-package
# The 32-bit Windows cross compiler, and what runs its programs in the tests.
WIN_PKGS   := g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
WINE_PKGS  := wine wine32:i386 xvfb xdotool
WIN_BUILD  ?= build-windows
# The Windows release (make windows-dist): a Release tree of its own; the
# installer is made by wixl (Debian: wixl; msiinfo, from msitools, reads it
# back in the tests).
WIN_DIST_BUILD ?= build-windows-dist
WIN_DIST_PKGS  := zip wixl msitools
DIST       ?= dist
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
# Emscripten), and the install, package and release checks.
SAN_CTEST_EXCLUDE := ^(windows_|wine_|conformance_|web_|install_|package_|release_|build_without_test_packages)

.PHONY: all run test build configure install uninstall package dist windows-dist debian-changelog deps-build deps-test deps-web bench bench-x11 bench-wine clean windows sanitize fuzz fuzz-ci fuzz-build web web-run

all: build

# The two commands of the README install what they need even with no
# terminal to ask on (CI runs `make test` as root that way).
run test: export VORLINDAR_INSTALL_PACKAGES = 1

deps-build:
	@$(ENSURE) $(BUILD_PKGS)

deps-test: deps-build
	@$(ENSURE) $(TEST_PKGS)
	@$(ENSURE) $(WIN_PKGS) || echo "The Windows cross compiler could not be installed: the Windows tests will be skipped."
	@$(ENSURE) $(WIN_DIST_PKGS) || echo "zip, wixl or msitools could not be installed: the Windows zip and installer tests will be skipped."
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
	DESTDIR="$(DESTDIR)" cmake -DBUILD=$(BUILD) -DLIST=$(INSTALLED) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" \
	  -P packaging/install-recorded.cmake

package: deps-build
	@$(ENSURE) $(PACKAGE_PKGS)
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORLINDAR_TESTS=OFF -DVORLINDAR_BENCH=OFF
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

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
	  -DVORLINDAR_HARDENING=OFF \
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

# The source release, dist/vorlindar-<version>.tar.gz: the last commit (or
# DIST_REF) as git archive packs it (uncommitted changes are not in it), in a
# folder vorlindar-<version>/, with its time in packaging/source-date-epoch.
# There is no build tree to ask for the version here (the release tests are
# given their build tree's): it is read from project() in CMakeLists.txt.
DIST_REF ?= HEAD
VERSION := $(shell sed -n '/^project/s/.*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist:
	mkdir -p $(DIST)
	git archive --format=tar.gz --prefix=vorlindar-$(VERSION)/ -o $(DIST)/vorlindar-$(VERSION).tar.gz $(DIST_REF)
	@echo $(DIST)/vorlindar-$(VERSION).tar.gz

# What `make install` put there (its list, INSTALLED), and the folders that
# leaves empty.
uninstall:
	@[ -f $(INSTALLED) ] || { echo "$(INSTALLED): nothing was installed from $(BUILD)" >&2; exit 1; }
	tools/uninstall $(INSTALLED)

# debian/changelog is made from NEWS: after a new entry there, run this.
debian-changelog:
	cmake -DSOURCE=. -DOUT=debian/changelog -P packaging/debian-changelog.cmake

# dist/vorlindar-<version>-win32.zip and dist/vorlindar-<version>.msi.
windows-dist:
	@$(ENSURE) cmake make $(WIN_PKGS) $(WIN_DIST_PKGS)
	cmake -S . -B $(WIN_DIST_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN_DIST_BUILD) -j $(JOBS) --target windows_dist
	mkdir -p $(DIST)
	cp $(WIN_DIST_BUILD)/dist/*.zip $(WIN_DIST_BUILD)/dist/*.msi $(DIST)/

# Both programs as web pages in $(WEB_BUILD): vorlindar.html and
# vorlindar-early.html beside the files they load.
web: deps-web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves them on 127.0.0.1 only.
web-run: web
	@tools/serve-web $(WEB_BUILD) $(WEB_PORT)

# Every tree the targets above and the presets make.
clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(WIN_BUILD) $(WIN_DIST_BUILD) $(WEB_BUILD) $(SAN_BUILD) \
	  $(FUZZ_BUILD) $(DIST) build-debug build-release build-sanitizers
