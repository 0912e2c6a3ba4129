#!/usr/bin/env bash
# The main command: installs the Debian packages and fonts, builds the plug-in
# and the few tools installing needs, installs the VST3 bundle where Linux
# hosts look for it (~/.vst3), the factory one-shots and presets and the
# built-in skins, and renders the demo and the One Note phrases through the
# installed bundle. It runs no test and draws no picture: the tests are
# scripts/test.sh, the picture gallery scripts/pictures.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
# Only what installing and the demo need: the bundle, the host that renders
# through it, the factory content writers and the skin artwork generator.
cmake --build "$build" --parallel "$jobs" --target \
    Quarmelo_VST3 quarmelo-host quarmelo-factory-presets factory-oneshots quarmelo-skin-artwork

bundle_src="$build/Source/Plugin/Quarmelo_artefacts/Release/VST3/QUARMELO.vst3"
install_dir="$HOME/.vst3"
bundle="$install_dir/QUARMELO.vst3"
mkdir -p "$install_dir"
rm -rf "$bundle"
cp -R "$bundle_src" "$install_dir/"
echo "Installed $bundle"
# The factory one-shots, synthesised (the same bytes on every machine) into the
# folder the instrument reads them from: QUARMELO_ONESHOT_LIBRARY when set,
# else the user's data folder.
"$build/Tools/FactoryOneShots/factory-oneshots" \
    --out="${QUARMELO_ONESHOT_LIBRARY:-${XDG_CONFIG_HOME:-$HOME/.config}/Trelm Audio/QUARMELO/OneShots}"
# The factory content library (presets, index, installation id) where the
# instrument finds it: QUARMELO_PRESET_FACTORY_FOLDER, else the user's data folder.
"$build/Tools/FactoryPresets/quarmelo-factory-presets" install
# The built-in skins (Zivare Viduvor, Ember Walnut, Black Console) and the
# matrix page's macro knobs, drawn at full size by the project's own generator
# into a shared artwork store in the user's data folder ("Trelm Audio/QUARMELO
# Artwork/<digest of its inventory>"), checked with the plug-in's own loaders;
# the installed bundle gets only the reference file naming the store. An
# unchanged store is reused in seconds; stores no installed bundle names are
# deleted. The generator draws the live pages, so it needs an X server.
xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build/Tools/SkinArtwork/quarmelo-skin-artwork" install --bundle "$bundle"

host="$build/Tools/HeadlessHost/quarmelo-host"
out="$root/out"
mkdir -p "$out"

"$host" info --bundle="$bundle"
# Four chords (Am F C G) through the default sound; fails when nothing is heard.
"$host" render --bundle="$bundle" --out="$out/demo.wav" --rate=48000 --block=512 --expect-sound
# One Note: C3 held for one pass of a phrase of each mood (out/onenote-<mood>.wav).
"$host" onenote --bundle="$bundle" --mood=all --out-dir="$out" --rate=48000 --block=512
