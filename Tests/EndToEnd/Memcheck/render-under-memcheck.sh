#!/usr/bin/env bash
# Short renders of the built bundle through the headless host under valgrind's
# memcheck: a read of an undefined byte or an invalid memory access anywhere on
# the way (loading, parameters, MIDI, modulation, voices, effects) fails the run.
#
#   render-under-memcheck.sh <quarmelo-host> <bundle> <scratch folder>
#
# The scratch folder is emptied first and stands in for the user's home and
# configuration folders, so the instance never reads or writes the real ones.
set -euo pipefail

host="${1:?quarmelo-host}"
bundle="${2:?bundle folder}"
scratch="${3:?scratch folder}"

if ! command -v valgrind > /dev/null; then
    echo "valgrind is missing: scripts/install-deps.sh installs it" >&2
    exit 1
fi

rm -rf "$scratch"
mkdir -p "$scratch/home"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_STATE_HOME="$scratch/home/.local/state"
# The instrument's own location variables would lead it back out of the
# scratch home; without them every location is derived inside it.
while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^QUARMELO_' || true)
cd "$scratch"

# An A minor chord held for one beat at 120 BPM (480 ticks a beat); the host
# adds a 2 s tail, so each render is 2.5 s of audio.
{
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'    # format 0, one track, 480 ticks a beat
    printf 'MTrk\x00\x00\x00\x25'                             # 37 bytes of events
    printf '\x00\x90\x2d\x64\x00\x90\x39\x64\x00\x90\x3c\x64\x00\x90\x40\x64'     # notes 45 57 60 64 on
    printf '\x83\x60\x80\x2d\x00\x00\x80\x39\x00\x00\x80\x3c\x00\x00\x80\x40\x00' # and off 480 ticks later
    printf '\x00\xff\x2f\x00'                                 # end of track
} > chord.mid

render() {
    local name="$1"
    shift
    echo "== $name"
    valgrind --error-exitcode=1 --track-origins=yes \
        "$host" render --bundle="$bundle" --midi=chord.mid --out="$name.wav" --block=256 --expect-sound "$@"
}

# The processor hands its voices their records by two roads: the patch as it
# stands when nothing modulates it, and a record per voice moved by the LFOs
# and the matrix (here an LFO on the cutoff, which changes it every block).
# Unison copies and the reverb bring their own code in.
# Both run even when the first fails, so one run reports every finding.
status=0
render plain-patch || status=1
render modulated "--set=LFO 1 Depth=0.5" "--set=OSC 1 Voices=0.5" "--set=OSC 1 Unison=0.5" "--set=Reverb Active=1" || status=1
exit "$status"
