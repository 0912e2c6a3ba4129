#!/usr/bin/env bash
# Instructions per block of one patch through the real bundle, split into the
# voices, the effects, the master stages and the processor's own work, with the
# call tree of the processor's work. Counts, unlike timings, hold on a loaded
# machine.
#
#   Benchmarks/Plugin/block-instructions.sh <build dir> <patch>[+modulation][+age][+performance] [blocks] [smallest node]
set -euo pipefail

build="${1:?build directory}"
patch="${2:?patch, e.g. simple or worst+modulation}"
blocks="${3:-100}"
smallest="${4:-1000}"
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/profile" \
    "$build/Benchmarks/Plugin/plugin_block_instructions" "$patch" "$blocks" 2>/dev/null
python3 "$here/block_instructions.py" "$out/profile" "$blocks" "$smallest"
