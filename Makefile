# The two commands of the README, and a few more for developers.
#   make run    install what the build needs, build, start vorlindar
#   make test   install what the tests need, build, run every test
# Installing uses apt-get when run as root; otherwise the exact apt-get line is
# printed and make stops.

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ENSURE     := tools/ensure-packages

# What building the programs needs (the X11 front end included).
BUILD_PKGS := cmake make g++ pkg-config libx11-dev libxft-dev libfontconfig-dev fonts-liberation
# What the tests need on top of that.
TEST_PKGS  := libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xdotool imagemagick
# The 32-bit Windows cross compiler, and what runs its programs in the tests.
WIN_PKGS   := g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
WINE_PKGS  := wine wine32:i386 xvfb xdotool
WIN_BUILD  ?= build-windows

.PHONY: all run test build configure deps-build deps-test bench clean windows

all: build

deps-build:
	@$(ENSURE) $(BUILD_PKGS)

deps-test: deps-build
	@$(ENSURE) $(TEST_PKGS)
	@$(ENSURE) $(WIN_PKGS) || echo "The Windows cross compiler could not be installed: the Windows tests will be skipped."
	@$(ENSURE) $(WINE_PKGS) || echo "Wine, Xvfb or xdotool could not be installed: the Wine tests will be skipped."

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: deps-build
	@$(MAKE) --no-print-directory build
	./$(BUILD)/src/vorlindar

test: deps-test
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps-test build
	./$(BUILD)/bench/vorlindar_bench

windows:
	@$(ENSURE) cmake make $(WIN_PKGS)
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(WIN_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD)
