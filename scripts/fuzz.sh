#!/usr/bin/env bash
# Timed fuzzing of the libFuzzer targets in a clang build of its own
# (build-fuzz). The targets are the ones the build lists in fuzz-targets.txt
# (cmake/QuarmeloFuzz.cmake): a new target needs no change here. Each starts
# from a copy of its seed corpus, in an empty home folder.
#
# How long and how many at once, all optional:
#   QUARMELO_FUZZ_SECONDS             wall-clock budget of the whole run
#                                     (120 when no per-target time is given)
#   QUARMELO_FUZZ_SECONDS_PER_TARGET  seconds each target fuzzes; with a total
#                                     as well, each gets the smaller of this
#                                     and its share of the total
#   QUARMELO_FUZZ_JOBS                targets fuzzing at once (default: cores)
#   QUARMELO_FUZZ_TARGETS             names of the targets to run, separated by
#                                     spaces (default: every target)
#   QUARMELO_FUZZ_KEEP_GOING=1        a target goes on after a finding, for its
#                                     whole time, keeping every input that fails
# The test command uses the short default. A long campaign, every target ten
# minutes, three at a time:
#   QUARMELO_FUZZ_SECONDS_PER_TARGET=600 QUARMELO_FUZZ_JOBS=3 \
#       QUARMELO_FUZZ_KEEP_GOING=1 nice -n 10 scripts/fuzz.sh
#
# Any finding (crash, sanitizer report, leak, timeout, out-of-memory) fails
# the script and leaves the input that caused it in out/fuzz/;
# Tests/Fuzz/README.md says how to keep it as a regression seed. Each target's
# executions and findings are printed at the end and kept in
# out/fuzz/summary.tsv.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
out="$root/out/fuzz"
per_target="${QUARMELO_FUZZ_SECONDS_PER_TARGET:-}"
budget="${QUARMELO_FUZZ_SECONDS:-}"
[[ -n "$per_target" || -n "$budget" ]] || budget=120
jobs="${QUARMELO_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
keep_going="${QUARMELO_FUZZ_KEEP_GOING:-0}"

require_count() {
    local name=$1 value=$2
    if [[ -n "$value" && ! "$value" =~ ^[1-9][0-9]*$ ]]; then
        echo "$name must be a whole number of at least 1, not '$value'" >&2
        exit 2
    fi
}
require_count QUARMELO_FUZZ_SECONDS "$budget"
require_count QUARMELO_FUZZ_SECONDS_PER_TARGET "$per_target"
require_count QUARMELO_FUZZ_JOBS "$jobs"

"$root/scripts/install-deps.sh"

# Only the libraries the fuzzers link are built, lightly optimised and with
# line tables only: reports still name file and line, and the instrumented
# JUCE modules compile in about half the time.
flags="-O1 -g1 -DNDEBUG"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARMELO_FUZZ=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
    -DQUARMELO_BUILD_BENCHMARKS=OFF >/dev/null

wanted=" ${QUARMELO_FUZZ_TARGETS:-} "
names=() programs=() corpora=() lengths=() dictionaries=()
while IFS=$'\t' read -r name program corpus length dictionary; do
    [[ -n "$name" ]] || continue
    [[ "$wanted" == "  " || "$wanted" == *" $name "* ]] || continue
    names+=("$name") programs+=("$program") corpora+=("$corpus") lengths+=("$length")
    dictionaries+=("${dictionary:-}")
done <"$build/fuzz-targets.txt"
count=${#names[@]}
if (( count == 0 )); then
    echo "no fuzz target to run (the build lists none, or none is named in QUARMELO_FUZZ_TARGETS)" >&2
    exit 2
fi
for name in ${QUARMELO_FUZZ_TARGETS:-}; do
    [[ " ${names[*]} " == *" $name "* ]] || { echo "no fuzz target named $name" >&2; exit 2; }
done

cmake --build "$build" --parallel "$jobs" --target "${names[@]}"

# Every target gets the same time. A total budget is shared out by rounds of
# one target per job, less a few seconds each for loading the seeds and the
# closing leak check, so the whole run ends within it.
slots=$(( jobs < count ? jobs : count ))
rounds=$(( (count + slots - 1) / slots ))
seconds=${per_target:-0}
if [[ -n "$budget" ]]; then
    share=$(( budget / rounds - 5 ))
    (( share >= 1 )) || share=1
    (( seconds > 0 && seconds < share )) || seconds=$share
fi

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
started="$work/started"
touch "$started"
echo "fuzzing $count targets, $slots at a time, ${seconds}s each$([[ -z "$budget" ]] || echo " (budget ${budget}s)")"

# One target: a fresh copy of its seeds, libFuzzer's own limits for a hang
# (one input over 25 s) and for memory (2 GiB, one allocation included).
# Going on after a finding takes libFuzzer's fork mode, which restarts the
# fuzzing process after each failing input and keeps the corpus it grew.
fuzz_one() {
    local i=$1 corpus="$work/corpus-${names[$1]}"
    mkdir -p "$corpus"
    cp -R "${corpora[$i]}/." "$corpus/"
    local extra=()
    [[ -z "${dictionaries[$i]}" ]] || extra+=("-dict=${dictionaries[$i]}")
    [[ "$keep_going" != 1 ]] || extra+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    "${programs[$i]}" "${extra[@]}" -max_total_time="$seconds" -max_len="${lengths[$i]}" \
        -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/${names[$i]}-" "$corpus" >"$out/${names[$i]}.log" 2>&1
}

# Executions of a finished run: libFuzzer's closing statistics, or in fork
# mode the count on its last progress line.
executions() {
    local log=$1 count
    count=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)
    [[ -n "$count" ]] || count=$(grep -o '^#[0-9]*' "$log" | tr -d '#' | tail -n 1 || true)
    echo "${count:-0}"
}

# The inputs a target left in out/fuzz during this run.
findings_of() {
    find "$out" -maxdepth 1 -type f -name "$1-*" -newer "$started" | sort
}

summary="$out/summary.tsv"
printf 'target\tseconds\texecutions\texecutions per second\tfindings\n' >"$summary"
failed=()
declare -A began=()
report() {
    local i=$1 status=$2 name=${names[$1]} runs found elapsed
    runs=$(executions "$out/$name.log")
    found=$(findings_of "$name" | wc -l)
    elapsed=$(( SECONDS - began[$i] ))
    (( elapsed >= 1 )) || elapsed=1
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$elapsed" "$runs" "$(( runs / elapsed ))" "$found" >>"$summary"
    if (( status == 0 && found == 0 )); then
        echo "  $name: clean, $runs executions"
        return
    fi
    failed+=("$name")
    echo "  $name: FINDING, $runs executions, $found failing inputs (log: out/fuzz/$name.log)" >&2
    findings_of "$name" | sed 's/^/    /' >&2
    grep -m 3 -E '^(==[0-9]+==ERROR|SUMMARY:|.*runtime error:)' "$out/$name.log" | sed 's/^/    /' >&2 || true
}

# A pool of jobs: a target starts as soon as one before it has finished.
declare -A running=()
next=0
while (( next < count || ${#running[@]} > 0 )); do
    while (( next < count && ${#running[@]} < slots )); do
        began[$next]=$SECONDS
        fuzz_one "$next" &
        running[$!]=$next
        next=$(( next + 1 ))
    done
    status=0
    wait -n -p done_pid "${!running[@]}" || status=$?
    report "${running[$done_pid]}" "$status"
    unset "running[$done_pid]"
done

echo
column -t -s $'\t' "$summary" 2>/dev/null || cat "$summary"
if (( ${#failed[@]} > 0 )); then
    echo "fuzzing found faults in: ${failed[*]}; the inputs are in out/fuzz/" >&2
    exit 1
fi
echo "fuzzing: no findings"
