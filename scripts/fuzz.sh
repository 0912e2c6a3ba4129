#!/usr/bin/env bash
# Timed fuzzing of every libFuzzer target, all together within a budget
# (default 300 seconds), in a clang build of its own. Each target starts from
# a copy of its seed corpus; a finding leaves a crash-* file in out/fuzz/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
budget="${QUARMELO_FUZZ_SECONDS:-300}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARMELO_FUZZ=ON \
    -DQUARMELO_BUILD_BENCHMARKS=OFF

# target, seed corpus, largest input, optional dictionary
targets=(
    "Tests/Fuzz/fuzz_oneshot_payload Tests/Fuzz/corpus/payload 65536"
    "Tests/Fuzz/fuzz_audio_file_inspection Tests/Fuzz/corpus/audio 262144"
    "Tests/Fuzz/fuzz_host_state Tests/Fuzz/corpus/hoststate 262144"
    "Tests/Fuzz/Presets/quarmelo_fuzz_preset_reader Tests/Fuzz/Presets/corpus 65536"
    "Tests/Fuzz/Banks/quarmelo_fuzz_bank_import Tests/Fuzz/Banks/corpus/import 262144"
    "Tests/Fuzz/Banks/quarmelo_fuzz_expansion_skin Tests/Fuzz/Banks/corpus/skin 65536"
    "Tests/Fuzz/Skin/quarmelo_fuzz_strict_json Tests/Fuzz/Skin/corpus/strict-json 65536"
    "Tests/Fuzz/Skin/quarmelo_fuzz_skin_store Tests/Fuzz/Skin/corpus/store 16384"
    "Tests/Fuzz/Content/quarmelo_fuzz_content_archive Tests/Fuzz/Content/corpus/archive 262144 Tests/Fuzz/Content/library.dict"
    "Tests/Fuzz/Content/quarmelo_fuzz_library_manifest Tests/Fuzz/Content/corpus/manifest 65536 Tests/Fuzz/Content/library.dict"
)

names=()
for entry in "${targets[@]}"; do
    read -r binary _ _ <<<"$entry"
    names+=("$(basename "$binary")")
done
cmake --build "$build" --parallel "$jobs" --target "${names[@]}"

seconds=$(( budget / ${#targets[@]} ))
out="$root/out/fuzz"
mkdir -p "$out"

for entry in "${targets[@]}"; do
    read -r binary seeds length dictionary <<<"$entry"
    corpus="$(mktemp -d)"
    cp "$root/$seeds"/* "$corpus/"
    extra=()
    if [[ -n "${dictionary:-}" ]]; then
        extra+=("-dict=$root/$dictionary")
    fi
    echo "fuzzing $(basename "$binary") for ${seconds}s"
    (cd "$out" && "$build/$binary" -max_total_time="$seconds" -max_len="$length" -rss_limit_mb=2048 \
        -timeout=30 "${extra[@]}" "$corpus")
    rm -rf "$corpus"
done
