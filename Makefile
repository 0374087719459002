# Two entry points for a fresh Debian 12 machine: `make run` and `make test`.
BUILD      ?= build
FUZZBUILD  ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
GENERATOR  := -G Ninja
# CI (CI=true) builds with every warning an error.
WERROR     := $(if $(filter true,$(CI)),ON,OFF)

.PHONY: all deps build run test fuzz clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DCRONSAGE_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run-app.sh $(BUILD)/app

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Parser and reader fuzzers under address and undefined-behaviour sanitizers.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	    -DCRONSAGE_FUZZ=ON -DCRONSAGE_SANITIZE=ON -DCRONSAGE_WERROR=$(WERROR)
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzzers
	tools/run-fuzzers.sh $(FUZZBUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(FUZZBUILD)
