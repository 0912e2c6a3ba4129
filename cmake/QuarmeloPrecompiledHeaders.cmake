# Precompiled headers for everything built on JUCE. Parsing the framework's
# headers is most of the time of a typical editor file (about 5 s of 10 s),
# so each build folder parses them once per kind of target and every file
# of that kind loads the result:
#   - the layers below the editor read the core modules only: loading the
#     whole framework (about 300 MB of compiler state) costs a small file
#     more than it saves;
#   - the editor's layers, the plug-in's shared code and the tools' libraries
#     read the whole framework;
#   - programs are compiled as position-independent executables, which a
#     library's header does not suit, so they have one of their own;
#   - the tests are programs compiled with other flags that also read
#     GoogleTest.
# A file sees the same declarations as before: every header in a set is one
# it would include anyway, or harmless to see early.
#
# Only GCC builds use them. GCC checks on every use that a precompiled header
# suits the file's flags and macros and otherwise reads the headers as text
# (-Winvalid-pch says so in the log); clang instead stops with an error, and
# its builds (the sanitized and fuzz builds) compile the headers as before.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(quarmelo_pch_default ON)
else()
    set(quarmelo_pch_default OFF)
endif()
option(QUARMELO_PRECOMPILED_HEADERS "Precompile the framework's headers (GCC only)" ${quarmelo_pch_default})

set(QUARMELO_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch")

# The targets that own the precompiled headers. Each compiles one empty file
# with the flags of the targets that reuse its header.
function(quarmelo_add_pch_owners)
    if(NOT QUARMELO_PRECOMPILED_HEADERS)
        return()
    endif()
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/quarmelo_pch_owner.cpp")
    file(WRITE "${empty}" "// Owns a precompiled header; compiles nothing of its own.\n")

    add_library(quarmelo_juce_core_pch OBJECT "${empty}")
    quarmelo_apply_juce_layer_flags(quarmelo_juce_core_pch)
    target_precompile_headers(quarmelo_juce_core_pch PRIVATE "${QUARMELO_PCH_DIR}/JuceCoreHeaders.h")

    add_library(quarmelo_juce_pch OBJECT "${empty}")
    quarmelo_apply_juce_layer_flags(quarmelo_juce_pch)
    target_precompile_headers(quarmelo_juce_pch PRIVATE "${QUARMELO_PCH_DIR}/JuceFrameworkHeaders.h")

    add_library(quarmelo_juce_program_pch OBJECT "${empty}")
    quarmelo_configure_target(quarmelo_juce_program_pch)
    quarmelo_apply_juce_usage(quarmelo_juce_program_pch)
    quarmelo_compile_as_program(quarmelo_juce_program_pch)
    target_precompile_headers(quarmelo_juce_program_pch PRIVATE "${QUARMELO_PCH_DIR}/JuceFrameworkHeaders.h")

    if(QUARMELO_BUILD_TESTS)
        find_package(GTest REQUIRED)
        add_library(quarmelo_juce_test_pch OBJECT "${empty}")
        quarmelo_apply_test_flags(quarmelo_juce_test_pch)
        quarmelo_apply_juce_usage(quarmelo_juce_test_pch)
        quarmelo_compile_as_program(quarmelo_juce_test_pch)
        target_link_libraries(quarmelo_juce_test_pch PRIVATE GTest::gtest GTest::gmock)
        target_precompile_headers(quarmelo_juce_test_pch PRIVATE "${QUARMELO_PCH_DIR}/JuceTestHeaders.h")
    endif()
endfunction()

# An owner whose header programs read is compiled as their files are. The
# shared code asks its users for position-independent code, so the owner
# keeps that setting's -fPIC and overrides it with -fPIE, which comes later.
function(quarmelo_compile_as_program owner)
    target_compile_options(${owner} PRIVATE -fPIE)
endfunction()

# Lets a target built on JUCE read the precompiled header of its kind;
# CORE_ONLY for a layer whose files read the non-graphical modules only.
function(quarmelo_use_juce_pch target)
    cmake_parse_arguments(ARG "CORE_ONLY" "" "" ${ARGN})
    if(NOT QUARMELO_PRECOMPILED_HEADERS OR QUARMELO_FUZZ)
        return()
    endif()
    get_target_property(is_test ${target} QUARMELO_IS_TEST)
    get_target_property(type ${target} TYPE)
    if(is_test AND TARGET quarmelo_juce_test_pch)
        set(owner quarmelo_juce_test_pch)
    elseif(type STREQUAL "EXECUTABLE")
        set(owner quarmelo_juce_program_pch)
    elseif(ARG_CORE_ONLY)
        set(owner quarmelo_juce_core_pch)
    else()
        set(owner quarmelo_juce_pch)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
