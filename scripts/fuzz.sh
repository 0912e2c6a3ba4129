#!/usr/bin/env bash
# Timed fuzzing of every libFuzzer target, all together within one budget of
# wall-clock seconds (QUARMELO_FUZZ_SECONDS, 120 by default, at most 300), in
# a clang build of its own (build-fuzz). The targets are the ones the build
# lists in fuzz-targets.txt (cmake/QuarmeloFuzz.cmake): a new target needs no
# change here. Each starts from a copy of its seed corpus; as many run at once
# as there are cores. Any finding (crash, sanitizer report, leak, timeout,
# out-of-memory) fails the script and leaves the input that caused it in
# out/fuzz/; Tests/Fuzz/README.md says how to keep it as a regression seed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
budget="${QUARMELO_FUZZ_SECONDS:-120}"
jobs="$(nproc 2>/dev/null || echo 2)"
out="$root/out/fuzz"

if (( budget < 1 || budget > 300 )); then
    echo "QUARMELO_FUZZ_SECONDS must lie between 1 and 300 (all targets together), not $budget" >&2
    exit 2
fi

"$root/scripts/install-deps.sh"

# Only the libraries the fuzzers link are built, lightly optimised and with
# line tables only: reports still name file and line, and the instrumented
# JUCE modules compile in about half the time.
flags="-O1 -g1 -DNDEBUG"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARMELO_FUZZ=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
    -DQUARMELO_BUILD_BENCHMARKS=OFF >/dev/null

names=() programs=() corpora=() lengths=() dictionaries=()
while IFS=$'\t' read -r name program corpus length dictionary; do
    [[ -n "$name" ]] || continue
    names+=("$name") programs+=("$program") corpora+=("$corpus") lengths+=("$length")
    dictionaries+=("${dictionary:-}")
done <"$build/fuzz-targets.txt"
count=${#names[@]}
if (( count == 0 )); then
    echo "the build lists no fuzz targets" >&2
    exit 2
fi

cmake --build "$build" --parallel "$jobs" --target "${names[@]}"

# The targets run in rounds of one per core; every round gets an equal share
# of the budget, less a few seconds for loading the seeds and the closing
# leak check, so the whole run ends within the budget.
slots=$(( jobs < count ? jobs : count ))
rounds=$(( (count + slots - 1) / slots ))
seconds=$(( budget / rounds - 5 ))
(( seconds >= 1 )) || seconds=1

# The fuzzers run as a user with an empty home, like every test, so nothing
# they touch is the user's own.
work="$(mktemp -d "${TMPDIR:-/tmp}/quarmelo-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state" TMPDIR="$work"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
unset QUARMELO_PRESET_USER_FOLDER QUARMELO_PRESET_FACTORY_FOLDER QUARMELO_PRESET_LEGACY_USER_FOLDER \
    QUARMELO_ONESHOT_LIBRARY QUARMELO_DEFAULT_STATE_FILE QUARMELO_VST3_BUNDLE
# Leaks count as findings; a report names the frames in the project's code.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/Tests/Fuzz/ubsan-suppressions.txt${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

mkdir -p "$out"
echo "fuzzing $count targets, $slots at a time, ${seconds}s each (budget ${budget}s)"

# One target: a fresh copy of its seeds, libFuzzer's own limits for a hang
# (one input over 25 s) and for memory (2 GiB, one allocation included).
fuzz_one() {
    local i=$1 corpus="$work/corpus-${names[$1]}"
    mkdir -p "$corpus"
    cp -R "${corpora[$i]}/." "$corpus/"
    local extra=()
    [[ -z "${dictionaries[$i]}" ]] || extra+=("-dict=${dictionaries[$i]}")
    "${programs[$i]}" "${extra[@]}" -max_total_time="$seconds" -max_len="${lengths[$i]}" \
        -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/${names[$i]}-" "$corpus" >"$out/${names[$i]}.log" 2>&1
}

failed=()
for (( first = 0; first < count; first += slots )); do
    pids=()
    for (( i = first; i < first + slots && i < count; ++i )); do
        fuzz_one "$i" &
        pids+=("$!:$i")
    done
    for entry in "${pids[@]}"; do
        if wait "${entry%%:*}"; then
            i=${entry##*:}
            echo "  ${names[$i]}: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/${names[$i]}.log" | grep -o '[0-9]*$') inputs"
        else
            i=${entry##*:}
            failed+=("${names[$i]}")
            echo "  ${names[$i]}: FINDING (log: out/fuzz/${names[$i]}.log)" >&2
            tail -n 40 "$out/${names[$i]}.log" >&2
        fi
    done
done

if (( ${#failed[@]} > 0 )); then
    echo "fuzzing found faults in: ${failed[*]}; the inputs are in out/fuzz/" >&2
    exit 1
fi
echo "fuzzing: no findings"
