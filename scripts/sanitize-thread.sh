#!/usr/bin/env bash
# Builds the program and its tests with ThreadSanitizer in build-tsan and runs the whole test
# suite there: the in-process solver's parallel runs, and whole runs with
# -threads 2. Any ThreadSanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizers="-fsanitize=thread -fno-omit-frame-pointer"
# -O1 keeps the instrumented suite fast enough for CI; the build type still gives debug info.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 $sanitizers" \
      -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build build-tsan -j2
# A report ends the process at once with exit status 66, a test binary and a kerfel run under
# test alike, so that no test can pass over it.
export TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1
ctest --test-dir build-tsan --output-on-failure -j2
