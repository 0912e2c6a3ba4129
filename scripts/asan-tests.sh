#!/usr/bin/env bash
# Every windowless test under AddressSanitizer and UndefinedBehaviorSanitizer:
# a clang build of its own (build-asan), outside the test command, then
# `ctest -LE "gui|memcheck"` there (the memcheck tests run valgrind, which
# cannot run over the sanitizers' runtime). Each process that reports writes
# its report into out/asan/ (asan.<pid>, ubsan.<pid>); the script lists them
# at the end and fails when there is one, or when a test fails.
#
# The bundle is a shared module linked with --no-undefined, so every program
# takes clang's shared sanitizer runtime (-shared-libasan), found through an
# rpath to clang's runtime folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="$(nproc 2>/dev/null || echo 2)"
reports="$root/out/asan"

"$root/scripts/install-deps.sh"

runtime="$(clang++ -print-runtime-dir)"
link="-shared-libasan -Wl,-rpath,$runtime"
flags="-O1 -g1 -DNDEBUG"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARMELO_SANITIZE=address,undefined \
    -DQUARMELO_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link"
cmake --build "$build" --parallel "$jobs"

rm -rf "$reports"
mkdir -p "$reports"
# Undefined behaviour is reported and the run goes on, so one run finds all of
# it; an address fault ends its process, which fails its test.
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/ubsan:suppressions=$root/Tests/Sanitizers/ubsan-suppressions.txt${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Reports about the libraries the program uses, each explained in its file.
export LSAN_OPTIONS="suppressions=$root/Tests/Sanitizers/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

status=0
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 1800 -LE "gui|memcheck" || status=1

if compgen -G "$reports/*" >/dev/null; then
    echo "Sanitizer reports (out/asan):" >&2
    ls "$reports" >&2
    status=1
fi
exit "$status"
