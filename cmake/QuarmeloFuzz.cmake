# Fuzz targets of the readers of outside bytes (files a user drops, states a
# host restores, payloads inside them).
#
# Each target is one entry point, LLVMFuzzerTestOneInput, declared once with
# quarmelo_add_fuzz_target. Every build replays its seed corpus through that
# entry point as a ctest test. A clang build configured with -DQUARMELO_FUZZ=ON
# also makes it a libFuzzer program, and lists it in fuzz-targets.txt at the
# top of the build folder, which scripts/fuzz.sh reads: a new target needs no
# change to the script.

option(QUARMELO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(QUARMELO_FUZZ_REPLAY_SOURCE "${PROJECT_SOURCE_DIR}/Tests/Support/FuzzCorpusReplay.cpp")
set(QUARMELO_FUZZ_TARGET_LIST "${PROJECT_BINARY_DIR}/fuzz-targets.txt")

if(QUARMELO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUARMELO_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # The readers are instrumented: the plug-in's shared code, which compiles
    # JUCE's modules (their XML, JSON, ZIP and audio readers among them) and
    # whose flags every layer built on JUCE takes (state, presets, samples,
    # skins), and the fuzz programs. Coverage guides the fuzzer through them,
    # and the sanitizers see a fault there. Undefined behaviour stops the run,
    # so it counts as a finding like a crash does. The plain sound engine
    # libraries read no outside bytes and stay uninstrumented, which spares
    # much of the build.
    # Signed overflow alone stays recoverable, so that the one known case in
    # JUCE's own JSON number reader (it counts the digits of a decimal part in
    # an int; the value is only ever compared against limits) can be
    # suppressed by name (Tests/Fuzz/ubsan-suppressions.txt); any other
    # overflow still stops the run, through UBSAN_OPTIONS=halt_on_error=1.
    set(QUARMELO_FUZZ_INSTRUMENT
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
        -fsanitize-recover=signed-integer-overflow -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# quarmelo_add_fuzz_target(<name>
#     SOURCES <files>    the entry point and any helpers of its own
#     [LIBS <targets>]   libraries beyond the plug-in's shared code
#     CORPUS <folder>    seed inputs (relative to the calling folder), or
#     SEEDS_FROM <writer> <subfolder>
#                        seeds a program of the project writes at build time
#                        (`<writer> <folder>` fills <folder>/<subfolder>), for
#                        formats whose seeds are made by the test writers
#     [DICT <files>]     libFuzzer dictionaries for the timed run; more than
#                        one are joined into one file in the build folder
#     MAX_LEN <bytes>    the largest input a timed run makes
#     LABEL <label>)     the replay test's label; every replay also carries "fuzz"
#
# Makes the test <name>_replay in every build and, with QUARMELO_FUZZ, the
# libFuzzer program <name>.
function(quarmelo_add_fuzz_target name)
    cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN;LABEL" "SOURCES;LIBS;SEEDS_FROM;DICT" ${ARGN})
    foreach(required SOURCES MAX_LEN LABEL)
        if(NOT ARG_${required})
            message(FATAL_ERROR "quarmelo_add_fuzz_target(${name}) needs ${required}")
        endif()
    endforeach()
    if(ARG_SEEDS_FROM)
        quarmelo_written_fuzz_seeds(corpus seeds_target ${ARG_SEEDS_FROM})
    elseif(ARG_CORPUS)
        get_filename_component(corpus "${ARG_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT IS_DIRECTORY "${corpus}")
            message(FATAL_ERROR "quarmelo_add_fuzz_target(${name}): no seed corpus at ${corpus}")
        endif()
    else()
        message(FATAL_ERROR "quarmelo_add_fuzz_target(${name}) needs CORPUS or SEEDS_FROM")
    endif()
    quarmelo_fuzz_dictionary(dictionary ${name} ${ARG_DICT})

    # The replay's test is named after the target (fuzz_bank_import replays
    # as FuzzBankImport.EverySeedRunsClean), so every replay has a name of its own.
    string(REPLACE "_" ";" words "${name}")
    set(suite "")
    foreach(word IN LISTS words)
        string(SUBSTRING "${word}" 0 1 first)
        string(SUBSTRING "${word}" 1 -1 rest)
        string(TOUPPER "${first}" first)
        string(APPEND suite "${first}${rest}")
    endforeach()

    quarmelo_add_test(${name}_replay
        LABEL ${ARG_LABEL}
        EXTRA_LABEL fuzz
        FILTER "${suite}.*"
        SOURCES "${QUARMELO_FUZZ_REPLAY_SOURCE}" ${ARG_SOURCES}
        LIBS ${ARG_LIBS})
    quarmelo_link_juce(${name}_replay)
    target_compile_definitions(${name}_replay PRIVATE
        QUARMELO_FUZZ_CORPUS="${corpus}"
        QUARMELO_FUZZ_REPLAY_SUITE=${suite})
    if(ARG_SEEDS_FROM)
        add_dependencies(${name}_replay ${seeds_target})
    endif()

    if(QUARMELO_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        quarmelo_configure_target(${name})
        target_compile_options(${name} PRIVATE ${QUARMELO_FUZZ_INSTRUMENT})
        quarmelo_link_juce(${name})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        if(ARG_SEEDS_FROM)
            add_dependencies(${name} ${seeds_target})
        endif()
        set_property(GLOBAL APPEND PROPERTY QUARMELO_FUZZ_TARGETS
            "${name}\t$<TARGET_FILE:${name}>\t${corpus}\t${ARG_MAX_LEN}\t${dictionary}")
    endif()
endfunction()

# Sets <result_var> to the one dictionary file libFuzzer is given: nothing,
# the single file named, or the named files joined (libFuzzer takes one).
function(quarmelo_fuzz_dictionary result_var name)
    set(files "")
    foreach(file IN LISTS ARGN)
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "quarmelo_add_fuzz_target(${name}): no dictionary at ${file}")
        endif()
        list(APPEND files "${file}")
    endforeach()
    list(LENGTH files count)
    if(count LESS 2)
        set(${result_var} "${files}" PARENT_SCOPE)
        return()
    endif()
    set(joined "")
    foreach(file IN LISTS files)
        file(READ "${file}" text)
        string(APPEND joined "${text}\n")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    endforeach()
    set(dictionary "${CMAKE_CURRENT_BINARY_DIR}/${name}.dict")
    file(WRITE "${dictionary}" "${joined}")
    set(${result_var} "${dictionary}" PARENT_SCOPE)
endfunction()

# Seeds that a program of the project writes: `<writer> <folder>` fills one
# subfolder per target, once per build of the writer. Sets <corpus_var> to the
# target's subfolder and <target_var> to the step that writes them.
function(quarmelo_written_fuzz_seeds corpus_var target_var writer subfolder)
    set(root "${CMAKE_CURRENT_BINARY_DIR}/seeds-${writer}")
    set(step ${writer}_written)
    if(NOT TARGET ${step})
        add_custom_command(OUTPUT "${root}.stamp"
            COMMAND ${CMAKE_COMMAND} -E rm -rf "${root}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${root}"
            COMMAND ${writer} "${root}"
            COMMAND ${CMAKE_COMMAND} -E touch "${root}.stamp"
            DEPENDS ${writer}
            VERBATIM)
        add_custom_target(${step} DEPENDS "${root}.stamp")
    endif()
    set(${corpus_var} "${root}/${subfolder}" PARENT_SCOPE)
    set(${target_var} ${step} PARENT_SCOPE)
endfunction()

# Run once every folder has declared its targets: instruments the shared
# code, and writes one line per target,
# "name<TAB>program<TAB>seed corpus<TAB>largest input<TAB>dictionary or nothing".
function(quarmelo_write_fuzz_target_list)
    target_compile_options(Quarmelo PRIVATE ${QUARMELO_FUZZ_INSTRUMENT})
    # The bundle's module too, for the targets that load it as a host does:
    # its entry point and JUCE's wrapper are instrumented like the shared
    # code, and it takes the sanitizers' runtime from the fuzz program that
    # loads it, so it may leave their symbols undefined.
    target_compile_options(Quarmelo_VST3 PRIVATE ${QUARMELO_FUZZ_INSTRUMENT})
    get_target_property(module_link_options Quarmelo_VST3 LINK_OPTIONS)
    list(REMOVE_ITEM module_link_options "-Wl,--no-undefined")
    set_target_properties(Quarmelo_VST3 PROPERTIES LINK_OPTIONS "${module_link_options}")
    get_property(entries GLOBAL PROPERTY QUARMELO_FUZZ_TARGETS)
    list(JOIN entries "\n" lines)
    file(GENERATE OUTPUT "${QUARMELO_FUZZ_TARGET_LIST}" CONTENT "${lines}\n")
endfunction()

if(QUARMELO_FUZZ)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL quarmelo_write_fuzz_target_list)
endif()
