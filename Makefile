# Korvelant Capture: `make run` and `make test` set up everything on a fresh Debian machine.
BUILD_DIR ?= build
JOBS ?= 2
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_SECONDS ?= 60

PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench fuzz tsan format format-check clean install deb

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/bin/korvelant-capture $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS) --timeout 600

# Installs the program, its launcher entry, icons, AppStream metadata and manual page under
# PREFIX; DESTDIR stages the files elsewhere, as packagers do.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package of the program, in the build folder (korvelant-capture_VERSION_ARCH.deb).
deb: build
	cd $(BUILD_DIR) && cpack -G DEB

bench: build
	bash bench/run_all.sh $(BUILD_DIR)

# libFuzzer targets, built with clang in their own tree; FUZZ_SECONDS per target.
fuzz: deps
	@if [ ! -f build-fuzz/CMakeCache.txt ]; then \
	  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DKVC_FUZZ=ON -DKVC_TESTS=OFF -DKVC_BENCH=OFF; fi
	cmake --build build-fuzz -j$(JOBS) --target fuzz_component_stream fuzz_pcx fuzz_tga fuzz_reduced_jpeg \
	  fuzz_split_jpeg fuzz_jpeg2000 fuzz_screen_deflate fuzz_png_writer
	mkdir -p fuzz/corpus-work fuzz/corpus-work-pcx fuzz/corpus-work-tga fuzz/corpus-work-jpeg \
	  fuzz/corpus-work-split fuzz/corpus-work-jp2 fuzz/corpus-work-deflate fuzz/corpus-work-png
	build-fuzz/fuzz/fuzz_component_stream -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  fuzz/corpus-work fuzz/corpus
	build-fuzz/fuzz/fuzz_pcx -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -rss_limit_mb=2048 \
	  fuzz/corpus-work-pcx fuzz/corpus-pcx
	build-fuzz/fuzz/fuzz_tga -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -rss_limit_mb=2048 \
	  fuzz/corpus-work-tga fuzz/corpus-tga
	build-fuzz/fuzz/fuzz_reduced_jpeg -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  -rss_limit_mb=2048 fuzz/corpus-work-jpeg fuzz/corpus-jpeg
	build-fuzz/fuzz/fuzz_split_jpeg -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  -rss_limit_mb=2048 fuzz/corpus-work-split fuzz/corpus-split
	build-fuzz/fuzz/fuzz_jpeg2000 -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  -rss_limit_mb=2048 fuzz/corpus-work-jp2 fuzz/corpus-jp2
	build-fuzz/fuzz/fuzz_screen_deflate -max_total_time=$(FUZZ_SECONDS) -max_len=262144 \
	  -rss_limit_mb=2048 fuzz/corpus-work-deflate fuzz/corpus-deflate
	build-fuzz/fuzz/fuzz_png_writer -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  -rss_limit_mb=2048 fuzz/corpus-work-png fuzz/corpus-png

# The tests of the work shared between threads (the magnifier's enlargement, the viewer's
# whole decode, the reduced JPEG decode split between two threads, the PNG writer's strips),
# built and run under ThreadSanitizer in their own tree.
tsan: deps
	@if [ ! -f build-tsan/CMakeCache.txt ]; then \
	  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVC_TSAN=ON \
	    -DKVC_BENCH=OFF; fi
	cmake --build build-tsan -j$(JOBS) --target capture_tests editor_tests imaging_tests
	QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  build-tsan/tests/capture_tests --gtest_filter='Magnifier*'
	QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  build-tsan/tests/editor_tests --gtest_filter='ViewerOpening*:ViewerLensWindow*'
	QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  build-tsan/tests/imaging_tests --gtest_filter='SplitJpeg*:ReducedJpeg*:PngWriter*'

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails on any source file that clang-format would change (CI runs it before the tests).
format-check: deps
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) build-fuzz build-tsan
