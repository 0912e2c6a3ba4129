#!/usr/bin/env bash
# Builds everything (plug-in, tools, tests, benchmarks) and runs every test.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"

# The processor's thread hand-overs under ThreadSanitizer: a second build of
# only what the concurrency test needs, with an editor-like thread playing
# notes and reading the scope while the audio thread renders.
tsan_build="${QUARMELO_TSAN_BUILD_DIR:-$root/build-tsan}"
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARMELO_SANITIZE=thread
cmake --build "$tsan_build" --target plugin_processor_concurrency_tests --parallel "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "$tsan_build/Tests/Plugin/Processor/plugin_processor_concurrency_tests"

# Every test of the Release build; its summary closes the run.
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900
