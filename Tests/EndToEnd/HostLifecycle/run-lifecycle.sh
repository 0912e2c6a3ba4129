#!/usr/bin/env bash
# Runs the lifecycle host over the built bundle on an X server of its own,
# started here without a window manager, so no window manager's atoms exist
# before the plug-in loads: the host checks that they do not.
#
#   run-lifecycle.sh <vst3_lifecycle_host> <bundle> <scratch folder> <mode>
#                    [<quarmelo-skin-artwork> <quarmelo-factory-presets> <python3>]
#
# plain runs every close order several times; memcheck runs each order once
# under valgrind's memcheck, where an invalid access, a read of an undefined
# byte or memory definitely lost fails the run. The scratch folder stands in for the user's
# home and configuration folders.
#
# run-loops runs the host in each of its run loop's readings of unregister:
# each close order on the bare server, then with the window manager's atoms
# made before the plug-in loads, two instances' editors open at once and
# closed in either order, and the host's loop kept going two seconds after
# the editor closed while top-level windows come and go. run-loops-memcheck
# runs each reading under memcheck once, with a pair of editors and the two
# seconds after them.
#
# busy and busy-memcheck unload the plug-in while it works, 50 times and
# under memcheck twice: the user library holds thousands of presets to scan,
# the skins drawn by quarmelo-skin-artwork load as the editor opens, and a
# bank folder of a hundred presets dropped on the editor is under review, or
# being imported, when the host closes and unloads everything. The presets
# are copies of those quarmelo-factory-presets installs; under memcheck the
# library and the skins are smaller. Any thread
# JUCE had to kill ("killing thread" on the error stream) fails the run too.
set -euo pipefail

host="${1:?vst3_lifecycle_host}"
bundle="${2:?bundle folder}"
scratch="${3:?scratch folder}"
mode="${4:?plain, memcheck, run-loops, run-loops-memcheck, busy or busy-memcheck}"
skin_artwork="${5:-}"
factory_presets="${6:-}"
python="${7:-python3}"

rm -rf "$scratch"
mkdir -p "$scratch/home"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_STATE_HOME="$scratch/home/.local/state"
while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^QUARMELO_' || true)
cd "$scratch"

# A fresh server, whatever DISPLAY the caller has; the picture check needs
# 24-bit colour.
server=(xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp")

memcheck=(valgrind --error-exitcode=1 --track-origins=yes --leak-check=full)

require_valgrind() {
    if ! command -v valgrind > /dev/null; then
        echo "valgrind is missing: scripts/install-deps.sh installs it" >&2
        exit 1
    fi
}

# The user library with presets to scan, the bank to drop and the skins.
#   prepare_busy_library <scan copies> <bank copies> <skin scale> [<bank presets>]
prepare_busy_library() {
    if [ ! -x "$skin_artwork" ] || [ ! -x "$factory_presets" ]; then
        echo "the busy modes need quarmelo-skin-artwork and quarmelo-factory-presets" >&2
        exit 2
    fi
    "$factory_presets" install --library "$scratch/factory" > "$scratch/factory.log"
    "$python" "$(dirname "${BASH_SOURCE[0]}")/busy-library.py" "$scratch/factory/items" \
        "$scratch/library/User/Scan" "$1" "$scratch/Bank" "$2" ${4:+"$4"}
    "$skin_artwork" write --out "$scratch/skins" --scale "$3" > "$scratch/skins.log"
    export QUARMELO_PRESET_USER_FOLDER="$scratch/library/User"
    export QUARMELO_SKIN_ROOT="$scratch/skins"
}

# Runs the host unloading while busy; fails on a thread JUCE killed.
run_busy() {
    local status=0
    "$@" 2> "$scratch/stderr.log" || status=$?
    cat "$scratch/stderr.log" >&2
    if grep -q "killing thread" "$scratch/stderr.log"; then
        echo "FAIL a thread of the plug-in was killed at the unload" >&2
        status=1
    fi
    return "$status"
}

busy_host=("$host" "$bundle" --drop="$scratch/Bank" --library="$scratch/library")

case "$mode" in
    plain)
        "${server[@]}" "$host" "$bundle" --cycles=3 --seconds=2 --expect-bare-server
        ;;
    memcheck)
        require_valgrind
        "${server[@]}" "${memcheck[@]}" --errors-for-leak-kinds=definite \
            "$host" "$bundle" --cycles=1 --seconds=3 --min-colours=2 --expect-bare-server
        ;;
    run-loops)
        for reading in all-entries first-entry; do
            runs=(
                "--expect-bare-server"
                "--wm-atoms --orders=removed-first,frame-first"
                "--expect-bare-server --editors=2 --orders=removed-first,frame-first"
                "--expect-bare-server --linger=2 --orders=removed-first,frame-first"
            )
            for run in "${runs[@]}"; do
                echo "== run loop $reading: $run"
                # shellcheck disable=SC2086 # each run is a list of options
                "${server[@]}" "$host" "$bundle" --run-loop="$reading" --cycles=1 --seconds=1 $run
            done
        done
        ;;
    run-loops-memcheck)
        require_valgrind
        for reading in all-entries first-entry; do
            "${server[@]}" "${memcheck[@]}" --errors-for-leak-kinds=definite \
                "$host" "$bundle" --run-loop="$reading" --editors=2 --linger=2 --cycles=1 --seconds=3 \
                --min-colours=2 --orders=removed-first,frame-first --expect-bare-server
        done
        ;;
    busy)
        prepare_busy_library 10 1 0.5
        run_busy "${server[@]}" "${busy_host[@]}" --cycles=25 --orders=frame-first,window-first
        ;;
    busy-memcheck)
        require_valgrind
        # A bank of eight presets: under memcheck the review and the
        # installation of all of them outlast the job bound.
        prepare_busy_library 1 1 0.25 8
        run_busy "${server[@]}" "${memcheck[@]}" --errors-for-leak-kinds=definite,indirect \
            "${busy_host[@]}" --cycles=2 --orders=window-first --job-bound=900
        ;;
    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac
