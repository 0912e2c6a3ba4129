#!/usr/bin/env bash
# Runs the lifecycle host over the built bundle on an X server of its own,
# started here without a window manager, so no window manager's atoms exist
# before the plug-in loads: the host checks that they do not.
#
#   run-lifecycle.sh <vst3_lifecycle_host> <bundle> <scratch folder> plain|memcheck
#
# plain runs every close order several times; memcheck runs each order once
# under valgrind's memcheck, where an invalid access, a read of an undefined
# byte or memory definitely lost fails the run. The scratch folder stands in for the user's
# home and configuration folders.
set -euo pipefail

host="${1:?vst3_lifecycle_host}"
bundle="${2:?bundle folder}"
scratch="${3:?scratch folder}"
mode="${4:?plain or memcheck}"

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

case "$mode" in
    plain)
        "${server[@]}" "$host" "$bundle" --cycles=3 --seconds=2 --expect-bare-server
        ;;
    memcheck)
        if ! command -v valgrind > /dev/null; then
            echo "valgrind is missing: scripts/install-deps.sh installs it" >&2
            exit 1
        fi
        "${server[@]}" valgrind --error-exitcode=1 --track-origins=yes \
            --leak-check=full --errors-for-leak-kinds=definite \
            "$host" "$bundle" --cycles=1 --seconds=3 --min-colours=2 --expect-bare-server
        ;;
    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac
