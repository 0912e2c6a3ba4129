#!/usr/bin/env bash
# Builds everything (plug-in, tools, tests, benchmarks) and runs every test;
# the ThreadSanitizer runs and timed fuzzing of every fuzz target
# (scripts/fuzz.sh) depend on the machine and two settings below. It needs nothing
# from the main command: it installs the packages and fonts and builds every
# test program itself (reusing the main command's build folder and compiler
# cache when they are there). At the end it prints how long each stage took.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARMELO_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

# Runs a stage and keeps its name and length for the summary printed when
# the command ends, also when a stage stops it. `timed` keeps the shell's
# exit-on-error inside the stage (no `||` around the stage itself), so a
# failing step stops the stage as it did before the timing.
stage_names=()
stage_starts=()
stage_ends=()
timed() {
  local name="$1"
  shift
  stage_names+=("$name")
  stage_starts+=("$SECONDS")
  stage_ends+=("")
  local status=0
  "$@"
  status=$?   # reached after a failure only where the caller checks the status
  stage_ends[-1]="$SECONDS"
  return "$status"
}
print_stage_times() {
  [ "${#stage_names[@]}" -gt 0 ] || return 0
  echo
  echo "Stage times:"
  local i end note
  for i in "${!stage_names[@]}"; do
    end="${stage_ends[$i]:-$SECONDS}"
    note=""
    [ -n "${stage_ends[$i]}" ] || note=" (stopped the command)"
    printf '  %-32s %3d min %02d s%s\n' "${stage_names[$i]}" $(((end - stage_starts[i]) / 60)) \
      $(((end - stage_starts[i]) % 60)) "$note"
  done
  printf '  %-32s %3d min %02d s\n' "whole command" $((SECONDS / 60)) $((SECONDS % 60))
}
trap print_stage_times EXIT

build_release() {
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" --parallel "$jobs"
}
timed "set-up and build (Release)" build_release

# The thread hand-overs under ThreadSanitizer: a second build of only what the
# concurrency tests need. An editor-like thread plays notes and reads the
# scope, turns every One Note setter, or replaces sample sets, while an audio
# thread renders or adopts them; and the instrumented bundle under a host's
# threads (audio threads of several instances, the host's own thread, the
# plug-in's message thread).
tsan_build="${QUARMELO_TSAN_BUILD_DIR:-$root/build-tsan}"
# It is optimised lightly and carries line tables only: reports still name
# file and line, and the JUCE modules compile in half the time.
tsan_flags="-O1 -g1 -DNDEBUG"
build_tsan() {
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$tsan_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$tsan_flags" \
    -DQUARMELO_SANITIZE=thread
cmake --build "$tsan_build" --parallel "$jobs" --target \
    plugin_processor_concurrency_tests onenote_processor_stress_tests state_samples_tests \
    quarmelo_bank_tests quarmelo_content_review_tests e2e_host_thread_tests quarmelo_skin_container_tests \
    quarmelo_retained_skin_art_tests quarmelo_expansion_skin_list_tests quarmelo_skin_reload_job_tests \
    quarmelo_skin_package_tests quarmelo_skin_optics_keyboard_tests quarmelo_skin_effects_loading_tests \
    quarmelo_editor_shell_tests quarmelo_skin_interaction_tests quarmelo_content_removal_tests \
    quarmelo_matrix_macro_artwork_tests \
    quarmelo_editor_skin_status_tests \
    quarmelo_lfo_editor_tests quarmelo_onenote_editor_tests quarmelo_skin_capture_tests quarmelo_skin_session_tests \
    quarmelo_skin_effects_real_board_tests quarmelo_effects_display_composition_tests \
    quarmelo_skin_effects_session_tests \
    quarmelo_skin_session_real_page_tests quarmelo_content_import_panel_tests \
    quarmelo_editor_content_import_tests quarmelo_editor_skins_tests \
    quarmelo_state_tests plugin_unload_while_busy_tests
}
# The runs in this order; the first failure stops the command.
run_tsan_tests() {
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$tsan_build/Tests/Plugin/Processor/plugin_processor_concurrency_tests"
"$tsan_build/Tests/OneNote/onenote_processor_stress_tests"
"$tsan_build/Tests/State/Samples/state_samples_tests" --gtest_filter='OneShotPublicationStress.*'
# The bank import worker against the manager's timer, second drops, a
# manager destroyed mid-import, two instances on the one worker.
"$tsan_build/Tests/State/Banks/quarmelo_bank_tests" --gtest_filter='BankImportJob.*'
# Four art decoding threads while another thread turns the cancel test over.
"$tsan_build/Tests/UI/Skin/quarmelo_skin_container_tests" --gtest_filter='OpaqueArtDecodeStress.*'
# Two content reviews at once on the content workers with a catalogue
# refresh, and plans let go of while their staging is being deleted.
"$tsan_build/Tests/State/ContentReview/quarmelo_content_review_tests" --gtest_filter='ContentReviewThreads.*'
# Installations, skin removals and bank imports racing for the library lock
# on threads and across processes, with catalogue reads and refreshes.
"$tsan_build/Tests/State/ContentRemoval/quarmelo_content_removal_tests" --gtest_filter='LibraryRace.*'
# Skin packages: requests and cancels in quick succession, eight threads
# loading one key, loaders destroyed mid-load, deleters racing the
# destruction pool's teardown.
"$tsan_build/Tests/UI/Skin/quarmelo_skin_package_tests" \
    --gtest_filter='PackageConcurrencyStress.*:DeferredDestruction.*:PackageLoader.*:PackageCache.*'
# Keyboard loads on four threads at once under the process-wide keyboard
# mutex, each with four decoding threads of its own.
"$tsan_build/Tests/UI/Skin/quarmelo_skin_optics_keyboard_tests" --gtest_filter='KeyboardArtConcurrency.*'
# Effects skins: shared loads of one order and of others, re-selections from
# packages other threads show, replaced views freed on the destroyer, a
# large rotary corrected on several threads, and a reorder whose views load,
# tiles rebuild and pedals correct side by side.
"$tsan_build/Tests/UI/Skin/quarmelo_skin_effects_loading_tests" \
    --gtest_filter='EffectsLoadingConcurrency.*:OrderRailCorrection.ALargeControl*:EffectsSkinLoading.SwappingTwoPedals*'
# Matrix macro artwork: pages that close while the artwork thread reads
# and posts their load, and the next page's load behind it.
"$tsan_build/Tests/UI/Skin/quarmelo_matrix_macro_artwork_tests" --gtest_filter='MatrixMacroLoader.*'
"$tsan_build/Tests/EndToEnd/HostThreads/e2e_host_thread_tests"
# Retained skin art: keeping and adopting on one thread while instances come
# and go on another (clearing the store at zero) and batches are let go of
# on the disposal thread.
"$tsan_build/Tests/UI/Skin/quarmelo_retained_skin_art_tests" \
    --gtest_filter='RetainedSkinArtThreads.*:SkinArtDisposal.*'
# Expansion skin list and removal jobs of several editors on their pools
# while windows close, results reaching the message thread.
"$tsan_build/Tests/UI/Skin/quarmelo_expansion_skin_list_tests" \
    --gtest_filter='ExpansionSkinJobs.JobsOfSeveralEditors*:ExpansionSkinJobs.AClosedEditor*'
# The editor's skin commands over the real list and removal jobs: several
# editors' refreshes and removals on their pools while windows close, the
# completions reaching the message thread.
"$tsan_build/Tests/Plugin/Editor/quarmelo_editor_skin_status_tests" --gtest_filter='RealSkinJobs.*'
# Skin reload jobs on the metadata pool while the message thread moves the
# editors' generation tokens on and closes the editors.
"$tsan_build/Tests/UI/SkinReload/quarmelo_skin_reload_job_tests" --gtest_filter='SkinReloadThreads.*'
# The skin session's projection worker on its pool against a fast poster:
# coalesced requests, generation changes, sessions stopping mid-warp.
"$tsan_build/Tests/UI/SkinSession/quarmelo_skin_capture_tests" --gtest_filter='ProjectionWorkerThreads.*'
# The editor's skins against the reload and disposal pools: real reload jobs
# for every page switch and quick reload while the message thread moves the
# generation on, and the art of each family no longer shown freed on the
# disposal thread.
"$tsan_build/Tests/Plugin/EditorSkins/quarmelo_editor_skins_tests" --gtest_filter='EditorSkinThreads.*'
# The main-page skin session's side of that worker and its 20 Hz tick in a
# window: requests coalescing, stale results dropped, a session destroyed
# while its job still warps.
xvfb-run -a "$tsan_build/Tests/UI/SkinSession/quarmelo_skin_session_tests" \
    --gtest_filter='NativeSkinWorkerLink.*:SessionTick.*'
# The editor's 30 Hz refresh and its commands against a rendering audio
# thread, with the editor shown in a window on a virtual X server.
xvfb-run -a "$tsan_build/Tests/Plugin/Editor/quarmelo_editor_shell_tests" --gtest_filter='RealWindowEditorThreads.*'
# The main-page skin session's projection worker against its 20 Hz tick over
# the real editor in a window on a virtual X server: a sounding chord makes
# every tick post while the worker warps (coalesced requests), reloads move
# the generation on under running jobs, and sessions are destroyed mid-job.
xvfb-run -a "$tsan_build/Tests/UI/SkinSession/quarmelo_skin_session_real_page_tests" \
    --gtest_filter='RealWindowSkinSessionThreads.*'
# The effects skin session's load and composition jobs on the effects pools
# against its 20 Hz tick over the real pedal board in a window: pedals
# dropped through the picture while snapshots load, displays changing every
# round, and sessions destroyed while their jobs run.
xvfb-run -a "$tsan_build/Tests/UI/SkinSession/Effects/quarmelo_skin_effects_real_board_tests" \
    --gtest_filter='RealWindowEffectsSessionThreads.*'
# The effects board's composition job on the effects pool against a poster
# of rising generations that takes outputs as the tick does, then stopped
# mid-job so the job frees the shared worker.
"$tsan_build/Tests/UI/SkinSession/Effects/quarmelo_effects_display_composition_tests" \
    --gtest_filter='EffectsCompositionThreads.*:JobRig.PostingStartsOneJobOnTheEffectsPool'
# The effects skin session's load job against its ticks on small boards: two
# loads in a row, loads finishing mid-drag, snapshots cancelled or failing,
# and a session destroyed while its load waits in the pool.
xvfb-run -a "$tsan_build/Tests/UI/SkinSession/Effects/quarmelo_skin_effects_session_tests" \
    --gtest_filter='EffectsSessionWindow.*Load*:EffectsSessionWindow.DroppingAPedalBack*:EffectsSessionWindow.AFailedSnapshot*:EffectsSessionWindow.ThePreviousArrangement*'
# The LFO panel publishing ten thousand shape edits while LFO-modulated notes
# render: no torn shape reaches the engine.
"$tsan_build/Tests/UI/LfoEditor/quarmelo_lfo_editor_tests" --gtest_filter='LfoShapeStress.*'
# MIDI export cards opened and closed two hundred times while their
# preparations run on the content workers and post their results back.
"$tsan_build/Tests/UI/OneNote/quarmelo_onenote_editor_tests" --gtest_filter='MidiExportCardThreads.*'
# Content import cards cancelled, retried, replaced and destroyed two
# hundred times while their inspections and installations run on the
# content workers and post progress and results back.
"$tsan_build/Tests/UI/ContentImport/quarmelo_content_import_panel_tests" --gtest_filter='ContentImportThreads.*'
# The editor's import handling while two hundred installations finish on the
# content workers as their panels are kept, cancelled and replaced, or
# destroyed.
"$tsan_build/Tests/Plugin/EditorContentImport/quarmelo_editor_content_import_tests" \
    --gtest_filter='EditorContentImportThreads.*'
# The shared worker pools stopped with the last instance while jobs run and
# wait in their queues, then started again; and instances released at once
# while a bank import, a content review and a skin load run.
"$tsan_build/Tests/State/quarmelo_state_tests" --gtest_filter='WorkerPools.*:JobFailure.*'
"$tsan_build/Tests/Plugin/Processor/plugin_unload_while_busy_tests"
}
# The instrumented build is about as large as the plug-in's own, and the
# runs are slow under instrumentation: on two cores the two stages alone
# take longer than the rest of this command. They run when
# QUARMELO_TSAN_IN_TESTS=1, or with "auto" (the default) on machines with at
# least four cores; with 0, or on smaller machines, the command says they
# were left out.
tsan_wanted="${QUARMELO_TSAN_IN_TESTS:-auto}"
case "$tsan_wanted" in
  auto) if [ "$jobs" -ge 4 ]; then tsan_wanted=1; else tsan_wanted=0; fi ;;
  0 | 1) ;;
  *) echo "QUARMELO_TSAN_IN_TESTS must be 0, 1 or auto, not '$tsan_wanted'" >&2; exit 2 ;;
esac
if [ "$tsan_wanted" = 1 ]; then
  timed "ThreadSanitizer build" build_tsan
  timed "ThreadSanitizer tests" run_tsan_tests
else
  echo "ThreadSanitizer runs left out on this $jobs-core machine: set QUARMELO_TSAN_IN_TESTS=1 to run them."
fi

# Timed fuzzing of every reader of outside bytes, all targets together within
# the fuzz script's budget, in a clang build of its own. A finding fails the
# test command, after the test run below has reported too. That build
# instruments the JUCE modules as well, which takes about half an hour on two
# cores, more than the test command can spare there. For now it runs when
# QUARMELO_FUZZ_IN_TESTS=1 (or "auto": on machines with at least four cores);
# by default the command says it was left out.
fuzz_status=0
fuzz_wanted="${QUARMELO_FUZZ_IN_TESTS:-0}"
if [ "$fuzz_wanted" = auto ]; then
  if [ "$jobs" -ge 4 ]; then fuzz_wanted=1; else fuzz_wanted=0; fi
fi
if [ "$fuzz_wanted" = 1 ]; then
  timed "timed fuzzing" "$root/scripts/fuzz.sh" || fuzz_status=$?
else
  echo "Timed fuzzing left out: run scripts/fuzz.sh on its own, or set QUARMELO_FUZZ_IN_TESTS=1 (or auto, for machines with four cores or more)."
fi

# Every test of the Release build, memory checks under valgrind among them.
# The editor tests that need a real window (label `gui`) run on a virtual X
# server of their own; both runs go ahead even when the first fails, and the
# closing summary names each, with the fuzz run's outcome.
status=0
timed "ctest without a window" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 -LE gui || status=1
# The window tests run in one share per core, each share on a virtual X
# server of its own: on a shared server the windows of two tests overlap and
# one test's synthetic pointer presses can land in the other's window. The
# shares take every n-th test, so each has some of the long ones.
run_window_share() {
  local share="$1" shares="$2"
  # A distinct first display number per share keeps two servers starting at
  # once from choosing the same free one.
  xvfb-run -a -n $((90 + 10 * share)) \
      ctest --test-dir "$build" --output-on-failure --timeout 900 -L gui -I "$share,,$shares" 2>&1 |
    sed -u "s/^/[window tests $share\/$shares] /"
}
run_window_tests() {
  local shares="$jobs" share status=0 pids=()
  for ((share = 1; share <= shares; share++)); do
    ( set -o pipefail; run_window_share "$share" "$shares" ) &
    pids+=("$!")
  done
  for share in "${!pids[@]}"; do
    wait "${pids[$share]}" || status=1
  done
  return "$status"
}
gui_status=0
timed "ctest in a window (gui)" run_window_tests || gui_status=1

echo
echo "Tests without a window: $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
echo "Tests in a window (Xvfb): $([ "$gui_status" -eq 0 ] && echo passed || echo FAILED)"
echo "ThreadSanitizer runs: $([ "$tsan_wanted" = 1 ] && echo passed || echo "left out")"
if [ "$fuzz_wanted" = 1 ]; then
  echo "Timed fuzzing: $([ "$fuzz_status" -eq 0 ] && echo "no findings" || echo "FAILED (see out/fuzz/)")"
fi
[ "$status" -eq 0 ] && [ "$gui_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
