# Helpers shared by every part of the build.

# Warnings and floating-point rules for the project's own code. Contraction
# into FMA is off everywhere so that seeded, deterministic code gives the same
# bits on every build.
function(quarmelo_configure_target target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wno-unused-parameter -ffp-contract=off)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/Source")
    if(QUARMELO_SANITIZE)
        target_compile_options(${target} PUBLIC -fsanitize=${QUARMELO_SANITIZE} -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=${QUARMELO_SANITIZE})
    endif()
endfunction()

# Compiles the target's own files in batches, one compile per batch, when
# QUARMELO_UNITY_BUILD is on. Most of a compile here is parsing the same
# JUCE and standard headers, so a batch pays for them once instead of once
# per file. Files with compile options of their own stay single (CMake leaves
# them out), and so does a file marked SKIP_UNITY_BUILD_INCLUSION. A batch
# names its files by absolute path, so its compiler-cache entries serve this
# clone's folder only.
function(quarmelo_use_unity_build target)
    if(QUARMELO_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_MODE BATCH
            UNITY_BUILD_BATCH_SIZE ${QUARMELO_UNITY_BUILD_BATCH_SIZE})
        # The tests' X server helper includes Xlib, whose macros (None, Bool,
        # Status) would break the files batched after it.
        set_source_files_properties("${PROJECT_SOURCE_DIR}/Tests/UI/Controls/BareXServerAtoms.cpp"
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

# A static library of plain C++ (no JUCE) built from an explicit list of files.
function(quarmelo_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    quarmelo_require_sources(${target} ${ARG_SOURCES})
    add_library(${target} STATIC ${ARG_SOURCES})
    quarmelo_configure_target(${target})
    quarmelo_use_unity_build(${target})
    if(ARG_LIBS)
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# A layer of the instrument built on JUCE's classes (MIDI buffers, value trees,
# files). It is an object library: its objects go into the plug-in's shared
# code, which compiles the JUCE modules once, and it is compiled with that
# code's JUCE headers, definitions and flags so both agree on every class.
function(quarmelo_add_juce_layer target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    quarmelo_require_sources(${target} ${ARG_SOURCES})
    add_library(${target} OBJECT ${ARG_SOURCES})
    quarmelo_configure_target(${target})
    quarmelo_use_unity_build(${target})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Quarmelo,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Quarmelo,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:Quarmelo,COMPILE_OPTIONS>)
    target_link_libraries(${target}
        PUBLIC ${ARG_LIBS}
        PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
endfunction()

# Stops the configure step when a target lists a source that is not there. A
# missing file is a mistake in the list (a typo, a file not yet added to git),
# and a target quietly built without it fails later and far less clearly.
function(quarmelo_require_sources target)
    foreach(source IN LISTS ARGN)
        if(IS_ABSOLUTE "${source}")
            set(path "${source}")
        else()
            set(path "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
        endif()
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "${target} lists a source that does not exist: ${path}")
        endif()
    endforeach()
endfunction()

# A GoogleTest executable registered with ctest. Test names carry the
# subsystem label so `ctest -L <label>` runs one group. Every program runs
# with the shared test main, which gives the process a home of its own.
# EXTRA_LABEL <label> FILTER <gtest filter> gives the tests that the filter
# names a second label beside the program's own. FIXTURES_REQUIRED <name>
# runs every test of the program after the fixture's set-up test.
function(quarmelo_add_test target)
    cmake_parse_arguments(ARG "" "LABEL;EXTRA_LABEL;FILTER;FIXTURES_REQUIRED" "SOURCES;LIBS" ${ARGN})
    find_package(GTest REQUIRED)
    quarmelo_require_sources(${target} ${ARG_SOURCES})
    add_executable(${target} ${ARG_SOURCES})
    quarmelo_configure_target(${target})
    quarmelo_use_unity_build(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock quarmelo_test_main)
    # The tests' own files are compiled lightly optimised, which cuts their
    # build time by a third or more; the code under test keeps its own flags in
    # its libraries, and without fast-math the numbers are the same at every
    # level.
    target_compile_options(${target} PRIVATE -O1)
    include(GoogleTest)
    set(fixtures "")
    if(ARG_FIXTURES_REQUIRED)
        set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES_REQUIRED}")
    endif()
    if(ARG_EXTRA_LABEL)
        if(NOT ARG_FILTER)
            message(FATAL_ERROR "quarmelo_add_test(${target}): EXTRA_LABEL needs a FILTER")
        endif()
        gtest_discover_tests(${target}
            DISCOVERY_TIMEOUT 120
            TEST_FILTER "-${ARG_FILTER}"
            PROPERTIES LABELS "${ARG_LABEL}" ${fixtures})
        gtest_discover_tests(${target}
            DISCOVERY_TIMEOUT 120
            TEST_FILTER "${ARG_FILTER}"
            TEST_LIST ${target}_EXTRA_LABELLED
            PROPERTIES LABELS "${ARG_LABEL}" ${fixtures})
        # Discovered tests take one label through PROPERTIES (a list is cut
        # at its first element), so the second is set once they are known.
        set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_extra_labels.cmake")
        file(WRITE "${labels_script}"
            "foreach(test IN LISTS ${target}_EXTRA_LABELLED)\n"
            "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABEL};${ARG_EXTRA_LABEL}\")\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
    else()
        gtest_discover_tests(${target}
            DISCOVERY_TIMEOUT 120
            PROPERTIES LABELS "${ARG_LABEL}" ${fixtures})
    endif()
endfunction()

# A Google Benchmark executable; not part of ctest.
function(quarmelo_add_benchmark target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    quarmelo_require_sources(${target} ${ARG_SOURCES})
    add_executable(${target} ${ARG_SOURCES})
    quarmelo_configure_target(${target})
    quarmelo_use_unity_build(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Links a console program or test against the plug-in's shared code, which
# holds the compiled JUCE modules, so JUCE is built once for everything.
function(quarmelo_link_juce target)
    target_link_libraries(${target} PRIVATE Quarmelo)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Quarmelo,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Quarmelo,COMPILE_DEFINITIONS>)
endfunction()
