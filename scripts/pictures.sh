#!/usr/bin/env bash
# The picture gallery: every editor, panel, skin and tour picture, written to
# out/ for review by eye. It first runs the main command (scripts/build-and-demo.sh:
# build, install, demo; quick when nothing changed), since most pictures are
# taken of the installed bundle under the installed skins, then builds the
# picture tools and the three window test programs that photograph.
# Every editor scenario used here is also checked by the window tests
# (ctest -L gui), through the build tree's bundle and through a bundle
# installed with its skins as the main command installs it; this command
# only keeps their pictures.
#
# What it writes (<W>x<H> is each of the three reference sizes, 1210x679,
# 768x431 and 2304x1293, where a line says so):
#
#   look-sheet@1x.png, look-sheet@2x.png      the editor's drawing operations on one sheet
#   main-page-1536x872.png, main-page-1383x785.png
#                                             the synth page alone, at its design size and
#                                             as a 1210-wide window shows it
#   envelope-panel-276x470.png, envelope-panel-552x940.png,
#   envelope-panel-filter-276x470.png, envelope-expanded-784x740.png,
#   lfo-panel-276x470.png, lfo-panel-552x940.png
#                                             the companion envelope panel, its expanded
#                                             editor and the compact LFO panel
#   tour/<situation>.jpg, tour/<situation>.png
#                                             the welcome tour's pictures as the plug-in
#                                             embeds them, with a PNG of each
#   tour-step-00-1210x679.png ... tour-step-18-2304x1293.png
#                                             steps of the welcome tour
#   synth-, fx-, matrix-, routing-<W>x<H>.png the four pages through the installed bundle
#   matrix-reopen-<W>x<H>.png, matrix-reopen-closed-<W>x<H>.png
#                                             the matrix page restored from a saved project,
#                                             and the synth page its CLOSE shows
#   envelope-editor-<W>x<H>.png               the expanded envelope editor, decay dragged,
#                                             undone and redone
#   lfo-editor-<W>x<H>.png, lfo-shape-menu-<W>x<H>.png
#                                             the large LFO editor with a drawn shape, and
#                                             with its SHAPE menu open
#   oneshot-browse-<W>x<H>.png, oneshot-edit-<W>x<H>.png
#                                             oscillator 1's one-shot panel with a factory
#                                             sample, then its edit page with START dragged
#   scope-waveform-, scope-lissajous-, scope-ribbon-, oscillator-previews-<W>x<H>.png
#                                             a chord held: the output scope's three views
#                                             and the oscillator previews
#   settings-menu-1210x679.png, settings-menu-beside-1210x679.png,
#   interface-125-1512x849.png, tour-1210x679.png, about-1210x679.png
#                                             the settings menu open (and beside the window),
#                                             Interface size > 125%, the welcome tour on a
#                                             fresh installation, the About panel
#   one-note-mood-menu-, one-note-part-editor-, one-note-export-card-<W>x<H>.png
#                                             One Note's mood menu, part editor card and
#                                             MIDI export card
#   preset-browser-, preset-browser-search-, preset-browser-types-,
#   preset-browser-library-actions-, preset-save-card-, preset-save-card-error-<W>x<H>.png
#                                             the preset browser on a library of the run's
#                                             own, and the save card after a refused and a
#                                             done save
#   skins/expansion.trelm.verdigris.quarmeloskin, skins/<skin>-main.png,
#   skins/<skin>-knobs.png, skins/<skin>-effects.png, skins/matrix-macros.png,
#   skins/expansion.trelm.verdigris-preview.png
#                                             the sample expansion skin and contact sheets
#                                             of every skin (README, "Built-in skins")
#   skin-<skin>-synth-<W>x<H>.png, skin-<skin>-fx-<W>x<H>.png
#                                             the synth page and the pedal board under
#                                             silver-console, ember-walnut, black-console
#   skin-vector-1210x679.png, skin-menu-ember-walnut-1210x679.png,
#   skin-menu-ember-walnut-fx-1210x679.png    no skin root (vector mode), and Ember Walnut
#                                             chosen from the settings menu
#   content-import-review-, content-import-audio-kind-, content-import-done-<W>x<H>.png
#                                             a bank, a loose WAV and an expansion skin
#                                             dropped on the editor: the bank's review, the
#                                             WAV's kind question, the imported skin shown
#   skin-session-silver-console-, skin-session-black-console-<W>x<H>.png
#                                             the synth page photographed under the skin
#                                             session with a chord held
#   effects-session-<skin>-default.png, -mid-drag.png, -after-drop.png
#                                             the pedal board photographed under the silver,
#                                             Ember and Black boards
#
# Every scenario keeps its settings and fixtures in a temporary folder of its
# own, never in the user's.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/scripts/build-and-demo.sh"

cmake --build "$build" --parallel "$jobs" --target \
    quarmelo-look-sheet quarmelo-main-page-picture quarmelo-panel-pictures quarmelo-tour-pictures \
    quarmelo-tour-steps quarmelo_skin_session_real_page_tests quarmelo_skin_effects_real_board_tests \
    e2e_editor_content_import_tests

bundle="$HOME/.vst3/QUARMELO.vst3"
host="$build/Tools/HeadlessHost/quarmelo-host"
out="$root/out"
mkdir -p "$out" "$out/skins"

# A virtual X server for each program that opens a window.
in_window() { xvfb-run -a -s "-screen 0 2400x1400x24" "$@"; }
editor() { in_window "$host" editor --bundle="$bundle" --out-dir="$out" "$@"; }

# Drawn without a window.
"$build/Tools/LookSheet/quarmelo-look-sheet" --out="$out"
"$build/Tools/MainPagePicture/quarmelo-main-page-picture" --out="$out"
"$build/Tools/PanelPictures/quarmelo-panel-pictures" --out="$out"
"$build/Tools/TourPictures/quarmelo-tour-pictures" --out="$out/tour" --review="$out/tour"
"$build/Tools/TourSteps/quarmelo-tour-steps" --out="$out"

# The editor through the installed bundle, at the three reference sizes.
for page in synth fx matrix routing; do
    editor --sizes --page="$page"
done
for scenario in matrix-reopen envelope-editor lfo-editor lfo-shape-menu oneshot-edit \
    scope-waveform scope-lissajous scope-ribbon oscillator-previews \
    one-note-mood-menu one-note-part-editor one-note-export-card preset-browser preset-save-card; do
    editor --sizes --scenario="$scenario"
done
# The periphery at the standard size.
for scenario in settings-menu interface-125 tour about; do
    editor --width=1210 --scenario="$scenario"
done

# The skins: the sample expansion and contact sheets, then the editor under
# each built-in skin the main command installed.
skin_artwork="$build/Tools/SkinArtwork/quarmelo-skin-artwork"
in_window "$skin_artwork" expansion --out "$out/skins/expansion.trelm.verdigris.quarmeloskin"
in_window "$skin_artwork" contact-sheet --out "$out/skins" --bundle "$bundle" \
    --expansion "$out/skins/expansion.trelm.verdigris.quarmeloskin"
for skin in silver-console ember-walnut black-console; do
    for page in synth fx; do
        editor --sizes --scenario="skin-$skin-$page"
    done
done
for scenario in skin-vector skin-menu-ember-walnut; do
    editor --width=1210 --scenario="$scenario"
done

# The window test programs that photograph, with full-size skins.
QUARMELO_SCREENSHOT_DIR="$out" in_window "$build/Tests/EndToEnd/Editor/e2e_editor_content_import_tests"
QUARMELO_SCREENSHOT_DIR="$out" in_window "$build/Tests/UI/SkinSession/quarmelo_skin_session_real_page_tests" \
    --gtest_filter='*RealWindowSkinSession.AtEachWindowSize*'
QUARMELO_SCREENSHOT_DIR="$out" in_window "$build/Tests/UI/SkinSession/Effects/quarmelo_skin_effects_real_board_tests" \
    --gtest_filter='*RealWindowEffectsSession.ThePhotograph*:*RealWindowEffectsSession.APedalMidDrag*:*RealWindowEffectsSession.PedalsDropped*'
echo "Pictures written to $out"
