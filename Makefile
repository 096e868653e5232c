# make run   set-up, build, run the bundled demo game
# make test  set-up, build (with AddressSanitizer and UndefinedBehaviorSanitizer), run every test
# make bench build the benchmarks (optimised) into build/release/bench
# make fuzz  build the libFuzzer targets with clang into build/fuzz/fuzz

JOBS ?= $(shell nproc)
RELEASE := build/release
CHECK := build/check

# make install [PREFIX=/usr/local] [DESTDIR=...]; make uninstall with the same PREFIX and DESTDIR
# removes what that install put there.
PREFIX ?= /usr/local

.PHONY: setup build run test bench fuzz clean install uninstall

setup:
	./scripts/setup

$(RELEASE)/build.ninja:
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON

$(CHECK)/build.ninja:
	cmake -S . -B $(CHECK) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON

build: setup $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target kalvoret kalvoret-arc sample_plugins

# Headless, the demo keeps its player's files in a new out/demo-save each time: every run starts as
# on a new machine, so the screenshots of demo/headless-input.txt fall on the same moments.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(RELEASE)/kalvoret --plugin-dir $(RELEASE)/plugins demo; \
	else \
	  rm -rf out/demo-save out/demo-shots; mkdir -p out/demo-shots out/demo-save; \
	  echo "No display found: running the demo headless; screenshots go to out/demo-shots/"; \
	  sed "s|@OUT@|$$(pwd)/out/demo-shots|g" demo/headless-input.txt > out/demo-input.txt; \
	  $(RELEASE)/kalvoret --headless --input out/demo-input.txt --exit-after 60000 --autoclick 1500 \
	    --save-dir "$$(pwd)/out/demo-save" --plugin-dir $(RELEASE)/plugins demo; \
	  ls out/demo-shots; \
	fi

test: setup $(CHECK)/build.ninja
	cmake --build $(CHECK) -j $(JOBS)
	cd $(CHECK) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) --timeout 600

bench: setup $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)
	@echo "benchmarks: $(RELEASE)/bench/bench_*"

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON -DKV_FUZZ=ON -DKV_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS)

install: build
	./dist/install.sh $(RELEASE) "$(DESTDIR)" "$(PREFIX)"

# Removes what `make install` with the same DESTDIR and PREFIX recorded, and nothing else.
uninstall:
	./dist/uninstall.sh $(RELEASE) "$(DESTDIR)" "$(PREFIX)"

clean:
	rm -rf build out
