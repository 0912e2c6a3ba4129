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

# A static library of plain C++ (no JUCE) built from an explicit list of files.
function(quarmelo_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    quarmelo_configure_target(${target})
    if(ARG_LIBS)
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# The listed sources that exist. Several people grow the tree at once, so a
# list may name a file that is still being written; it is left out with a
# warning instead of stopping everyone's configure step.
function(quarmelo_existing_sources out)
    set(existing "")
    foreach(source IN LISTS ARGN)
        if(IS_ABSOLUTE "${source}")
            set(path "${source}")
        else()
            set(path "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
        endif()
        if(EXISTS "${path}")
            list(APPEND existing "${path}")
        else()
            message(WARNING "Leaving out missing source ${path}")
        endif()
    endforeach()
    if(NOT existing)
        # Nothing written yet: an empty unit keeps the target (and whatever the
        # list file does with it) valid until the first source lands.
        set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/empty_unit.cpp")
        file(WRITE "${placeholder}" "// No sources yet.\n")
        set(existing "${placeholder}")
    endif()
    set(${out} "${existing}" PARENT_SCOPE)
endfunction()

# A GoogleTest executable registered with ctest. Test names carry the
# subsystem label so `ctest -L <label>` runs one group.
function(quarmelo_add_test target)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    find_package(GTest REQUIRED)
    quarmelo_existing_sources(sources ${ARG_SOURCES})
    add_executable(${target} ${sources})
    quarmelo_configure_target(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    include(GoogleTest)
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${ARG_LABEL}")
endfunction()

# A Google Benchmark executable; not part of ctest.
function(quarmelo_add_benchmark target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    quarmelo_existing_sources(sources ${ARG_SOURCES})
    add_executable(${target} ${sources})
    quarmelo_configure_target(${target})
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
