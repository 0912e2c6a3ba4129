#!/usr/bin/env bash
# Builds the plug-in in Release, installs the VST3 bundle where Linux hosts
# look for it (~/.vst3) and renders the demo through the installed bundle.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target Quarmelo_VST3 quarmelo-host quarmelo-factory-presets factory-oneshots quarmelo-look-sheet quarmelo-main-page-picture quarmelo-panel-pictures quarmelo-tour-pictures quarmelo-tour-steps quarmelo-skin-artwork quarmelo_skin_session_real_page_tests quarmelo_skin_effects_real_board_tests e2e_editor_content_import_tests --parallel "$jobs"

bundle_src="$build/Source/Plugin/Quarmelo_artefacts/Release/VST3/QUARMELO.vst3"
install_dir="$HOME/.vst3"
mkdir -p "$install_dir"
rm -rf "$install_dir/QUARMELO.vst3"
cp -R "$bundle_src" "$install_dir/"
echo "Installed $install_dir/QUARMELO.vst3"
# The factory one-shots, synthesised (the same bytes on every machine) into the
# folder the instrument reads them from: QUARMELO_ONESHOT_LIBRARY when set,
# else the user's data folder.
"$build/Tools/FactoryOneShots/factory-oneshots" \
    --out="${QUARMELO_ONESHOT_LIBRARY:-${XDG_CONFIG_HOME:-$HOME/.config}/Trelm Audio/QUARMELO/OneShots}"
# The factory content library (presets, index, installation id) where the
# instrument finds it: QUARMELO_PRESET_FACTORY_FOLDER, else the user's data folder.
"$build/Tools/FactoryPresets/quarmelo-factory-presets" install

host="$build/Tools/HeadlessHost/quarmelo-host"
out="$root/out"
mkdir -p "$out"

"$host" info --bundle="$install_dir/QUARMELO.vst3"
# Four chords (Am F C G) through the default sound; fails when nothing is heard.
"$host" render --bundle="$install_dir/QUARMELO.vst3" --out="$out/demo.wav" --rate=48000 --block=512 --expect-sound
# One Note: C3 held for one pass of a phrase of each mood (out/onenote-<mood>.wav).
"$host" onenote --bundle="$install_dir/QUARMELO.vst3" --mood=all --out-dir="$out" --rate=48000 --block=512
# The editor's drawing operations on one sheet, at pixel scales 1 and 2, for
# review by eye (out/look-sheet@1x.png, out/look-sheet@2x.png).
"$build/Tools/LookSheet/quarmelo-look-sheet" --out="$out"
# The synth page alone, at its design size and at the scale a 1210-wide editor
# window shows it (out/main-page-1536x872.png, out/main-page-1383x785.png).
"$build/Tools/MainPagePicture/quarmelo-main-page-picture" --out="$out"
# The companion envelope panel and its expanded editor and the compact LFO
# panel, as the artboard draws them (out/envelope-panel-276x470.png,
# out/envelope-panel-552x940.png, out/envelope-panel-filter-276x470.png,
# out/envelope-expanded-784x740.png, out/lfo-panel-276x470.png,
# out/lfo-panel-552x940.png).
"$build/Tools/PanelPictures/quarmelo-panel-pictures" --out="$out"
# The welcome tour's pictures as the plug-in embeds them, with a PNG of each
# for review by eye (out/tour/<situation>.jpg, out/tour/<situation>.png).
"$build/Tools/TourPictures/quarmelo-tour-pictures" --out="$out/tour" --review="$out/tour"
# Steps of the welcome tour over the tour pictures the build embeds
# (out/tour-step-00-1210x679.png ... out/tour-step-18-2304x1293.png).
"$build/Tools/TourSteps/quarmelo-tour-steps" --out="$out"
# The instrument's editor, opened through the installed bundle as a host opens
# it, on a virtual X server, at the three reference sizes: the synth page
# (out/synth-1210x679.png, out/synth-768x431.png, out/synth-2304x1293.png),
# the effects pedal board (out/fx-<W>x<H>.png), the modulation matrix page
# (out/matrix-<W>x<H>.png) and the oscillator routing page
# (out/routing-<W>x<H>.png) at the same sizes.
for page in synth fx matrix routing; do
    xvfb-run -a -s "-screen 0 2400x1400x24" \
        "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --page="$page" --out-dir="$out"
done
# The matrix page restored from a saved project in a new instance, checked to
# look as the chrome opens it, and the synth page its CLOSE shows
# (out/matrix-reopen-<W>x<H>.png, out/matrix-reopen-closed-<W>x<H>.png).
xvfb-run -a -s "-screen 0 2400x1400x24" \
    "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario=matrix-reopen --out-dir="$out"
# The expanded envelope editor opened from the synth page, its amp envelope's
# decay handle dragged, undone and redone, at the same sizes
# (out/envelope-editor-<W>x<H>.png).
xvfb-run -a -s "-screen 0 2400x1400x24" \
    "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario=envelope-editor --out-dir="$out"
# The large LFO editor opened from the synth page with points added and a
# segment bent, undone and redone, and with its SHAPE menu open
# (out/lfo-editor-<W>x<H>.png, out/lfo-shape-menu-<W>x<H>.png).
for scenario in lfo-editor lfo-shape-menu; do
    xvfb-run -a -s "-screen 0 2400x1400x24" \
        "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario="$scenario" --out-dir="$out"
done
# Oscillator 1's one-shot panel with a factory sample loaded, then its edit page
# with START dragged (out/oneshot-browse-<W>x<H>.png, out/oneshot-edit-<W>x<H>.png).
xvfb-run -a -s "-screen 0 2400x1400x24" \
    "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario=oneshot-edit --out-dir="$out"
# The synth page with a chord held: the output scope as the classic trace, the
# lissajous and the ribbon visualiser, and the three oscillator previews
# (out/scope-waveform-<W>x<H>.png, out/scope-lissajous-<W>x<H>.png,
# out/scope-ribbon-<W>x<H>.png, out/oscillator-previews-<W>x<H>.png).
for scenario in scope-waveform scope-lissajous scope-ribbon oscillator-previews; do
    xvfb-run -a -s "-screen 0 2400x1400x24" \
        "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario="$scenario" --out-dir="$out"
done
# The editor's periphery at the standard size: the settings menu open
# (out/settings-menu-1210x679.png), the window after choosing Interface size >
# 125% (out/interface-125-1512x849.png), the welcome tour at its first step on
# a fresh installation of the run's own (out/tour-1210x679.png) and the About
# panel (out/about-1210x679.png). The scenarios keep their settings and
# fixtures in a temporary folder, never in the user's.
for scenario in settings-menu interface-125 tour about; do
    xvfb-run -a -s "-screen 0 2400x1400x24" \
        "$host" editor --bundle="$install_dir/QUARMELO.vst3" --width=1210 --scenario="$scenario" --out-dir="$out"
done
# One Note switched on from the synth page, with its mood menu open, with
# its part editor card open and with its MIDI export card open from EXPORT
# MIDI (out/one-note-mood-menu-<W>x<H>.png, out/one-note-part-editor-<W>x<H>.png,
# out/one-note-export-card-<W>x<H>.png).
for scenario in one-note-mood-menu one-note-part-editor one-note-export-card; do
    xvfb-run -a -s "-screen 0 2400x1400x24" \
        "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario="$scenario" --out-dir="$out"
done
# The preset browser opened from the synth page's preset name on a factory
# library and settings of the run's own: searched, loaded with Down and
# Return and starred, in its Types view and with LIBRARY ACTIONS clicked
# (out/preset-browser-<W>x<H>.png, out/preset-browser-search-<W>x<H>.png,
# out/preset-browser-types-<W>x<H>.png,
# out/preset-browser-library-actions-<W>x<H>.png); and the save card after a
# save without a name and again after a save (out/preset-save-card-<W>x<H>.png,
# out/preset-save-card-error-<W>x<H>.png).
for scenario in preset-browser preset-save-card; do
    xvfb-run -a -s "-screen 0 2400x1400x24" \
        "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario="$scenario" --out-dir="$out"
done
# The built-in skins (Zivare Viduvor, Ember Walnut, Black Console) and the
# matrix page's macro knobs, drawn at full size by the project's own generator
# into a shared artwork store in the user's data folder ("Trelm Audio/QUARMELO
# Artwork/<digest of its inventory>"), checked with the plug-in's own loaders;
# the installed bundle gets only the reference file naming the store. An
# unchanged store is reused in seconds; stores no installed bundle names are
# deleted. Then the sample expansion as a skin install file and contact sheets
# of every skin for review by eye (out/skins/, described under "Built-in
# skins" below).
skin_artwork="$build/Tools/SkinArtwork/quarmelo-skin-artwork"
xvfb-run -a -s "-screen 0 1600x1000x24" "$skin_artwork" install --bundle "$install_dir/QUARMELO.vst3"
mkdir -p "$out/skins"
xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$skin_artwork" expansion --out "$out/skins/expansion.trelm.verdigris.quarmeloskin"
xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$skin_artwork" contact-sheet --out "$out/skins" --bundle "$install_dir/QUARMELO.vst3" \
    --expansion "$out/skins/expansion.trelm.verdigris.quarmeloskin"
# The editor as a host shows it under each built-in skin the install above
# placed, through the installed bundle at the three reference sizes: the synth
# page and the pedal board, each waited for until the skin shows and the
# band's loading status is gone (out/skin-<skin>-synth-<W>x<H>.png and
# out/skin-<skin>-fx-<W>x<H>.png for silver-console, ember-walnut and
# black-console). Then, at the standard size, the editor without a skin root
# in vector mode (out/skin-vector-1210x679.png) and "Ember Walnut" chosen from
# the settings menu over the silver console (out/skin-menu-ember-walnut-1210x679.png
# and its pedal board, out/skin-menu-ember-walnut-fx-1210x679.png). The skin
# choice lives in settings of the run's own, never the user's.
for skin in silver-console ember-walnut black-console; do
    for page in synth fx; do
        xvfb-run -a -s "-screen 0 2400x1400x24" \
            "$host" editor --bundle="$install_dir/QUARMELO.vst3" --sizes --scenario="skin-$skin-$page" --out-dir="$out"
    done
done
for scenario in skin-vector skin-menu-ember-walnut; do
    xvfb-run -a -s "-screen 0 2400x1400x24" \
        "$host" editor --bundle="$install_dir/QUARMELO.vst3" --width=1210 --scenario="$scenario" --out-dir="$out"
done
# The editor's content import: the real-window test writes a bank of three
# presets needing three one-shots, a loose WAV and a generated expansion skin,
# and quarmelo-host drops them on the editor at the three reference sizes in a
# user folder of the run's own: the bank's review, the WAV's kind question and
# the imported skin shown (out/content-import-review-<W>x<H>.png,
# out/content-import-audio-kind-<W>x<H>.png, out/content-import-done-<W>x<H>.png).
QUARMELO_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 2400x1400x24" \
    "$build/Tests/EndToEnd/Editor/e2e_editor_content_import_tests"
# The synth page photographed: the skin session over the real editor with the
# generated Zivare Viduvor (silver-console) and Black Console skins at their installed size, a
# chord held so the scope and the keys show it, at the three reference sizes
# (out/skin-session-<skin>-<W>x<H>.png). The session's real-window test draws
# them in a home and skin root of its own.
QUARMELO_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 2400x1400x24" \
    "$build/Tests/UI/SkinSession/quarmelo_skin_session_real_page_tests" \
    --gtest_filter='*RealWindowSkinSession.AtEachWindowSize*'
# The pedal board photographed: the effects skin session over the real
# editor's pedal board with the generated silver (translated pedals), Ember
# (grounded pedals with a drop marker) and Black pedal boards at their
# installed size, at the default order, mid-drag and after a drop through the
# picture (out/effects-session-<skin>-default.png, -mid-drag.png,
# -after-drop.png).
QUARMELO_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 2400x1400x24" \
    "$build/Tests/UI/SkinSession/Effects/quarmelo_skin_effects_real_board_tests" \
    --gtest_filter='*RealWindowEffectsSession.ThePhotograph*:*RealWindowEffectsSession.APedalMidDrag*:*RealWindowEffectsSession.PedalsDropped*'
