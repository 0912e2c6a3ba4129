#!/usr/bin/env bash
# Makes the skinned gallery tests' installation as the main command makes
# one: the built bundle copied into <home>/.vst3 and the built-in skins drawn
# at full size into <home>'s shared artwork store, the bundle naming it.
#
#   install-skin-store.sh <built QUARMELO.vst3> <quarmelo-skin-artwork> <home>
#
# The window tests run in several shares at once and each share runs this
# first: a lock lets one install while the others wait, and an installation
# made from the same bundle and generator is kept as it is, since tests of
# another share may be reading it.
set -euo pipefail

bundle_src="$1"
generator="$2"
home="$3"

mkdir -p "$home"
exec 9>"$home.lock"
flock 9

stamp="$home/installed-from"
bundle="$home/.vst3/QUARMELO.vst3"
made_from="$(cat "$generator" "$bundle_src/Contents/x86_64-linux/QUARMELO.so" | sha256sum)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$made_from" ] && [ -d "$bundle" ]; then
    echo "kept the installation at $home"
    exit 0
fi

rm -f "$stamp"
rm -rf "$bundle"
mkdir -p "$home/.vst3"
cp -R "$bundle_src" "$bundle"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$generator" install --bundle "$bundle"
echo "$made_from" > "$stamp"
