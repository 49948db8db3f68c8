# The two commands of the README: `make run` starts Corvane, `make test`
# builds everything and runs every test. Both install what is missing first.

BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test build build-tests install package sanitize fuzz screenshots bootstrap bootstrap-run bootstrap-package clean

# What building and running need (make run, make build); that with what
# building the package needs (make package); and that with what only the
# tests need (make test and the rest).
bootstrap-run:
	@bash tools/bootstrap.sh run

bootstrap-package:
	@bash tools/bootstrap.sh package

bootstrap:
	@bash tools/bootstrap.sh test

# A first configure builds the program and its tools alone; make test turns
# the tests on in the same folder, and they stay on.
$(BUILD)/build.ninja: | bootstrap-run
	cmake -S . -B $(BUILD) -G Ninja -DCORVANE_TESTS=OFF

build: bootstrap-run $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./Corvane

build-tests: bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCORVANE_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build-tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The installed layout under PREFIX (DESTDIR is honoured): bin/corvane and
# its tools, lib/corvane/, share/corvane/, the menu entry, icons, metainfo
# and manual pages.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# $(BUILD)/corvane_<version>_<arch>.deb, for apt install ./corvane_….deb.
package: bootstrap-package build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/corvane_*.deb

# The non-GUI code again, under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: bootstrap
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -LE gui

# The libFuzzer targets of fuzz/, built with clang, libFuzzer and the
# sanitizers in $(FUZZ_BUILD)/, each run for FUZZ_SECONDS on a copy of its
# seed corpus; fails when any of them finds a fault.
fuzz: bootstrap
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCORVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# A sample dialog dressed by the skin, active and inactive, the main window
# with three plug-ins, its server active and inactive, taken from a virtual X
# server, the configuration dialogs, the message sender, and the phone view
# of the HTTPS pages in headless Chromium at 360 pixels; PNG files in
# $(BUILD)/screenshots/.
screenshots: build-tests
	ctest --test-dir $(BUILD) -R '^(skin\.SkinScreenshot|desktop\.MainWindowScreenshot|dialogs\.OptionsScreenshot|dialogs\.EditorScreenshot|dialogs\.MessageSenderScreenshot|browser\.BrowserTest\.PhoneViewScreenshot)' --output-on-failure
	@ls $(BUILD)/screenshots/skinned_dialog_*.png $(BUILD)/screenshots/main_window_*.png $(BUILD)/screenshots/options_*.png $(BUILD)/screenshots/*_editor_*.png $(BUILD)/screenshots/message_sender.png $(BUILD)/screenshots/phone_*.png

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
