# SPDX-License-Identifier: MIT
# Instrumented builds, included right after project() so that every target that
# follows (core, sound, desktop, components, windows, app, tests) is built the same way.
#   NAKSURI_SANITIZE  AddressSanitizer (with leak checking) and UndefinedBehaviorSanitizer;
#                     scripts/test --sanitize builds into build-sanitize/ and runs the suite.
#   NAKSURI_FUZZ      the same sanitizers plus libFuzzer coverage, for the fuzz targets in
#                     tests/fuzz (clang only); scripts/test --fuzz builds into build-fuzz/.
option(NAKSURI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(NAKSURI_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang)" OFF)

if(NAKSURI_SANITIZE OR NAKSURI_FUZZ)
    # Undefined behaviour stops the program at once, so a test cannot pass over it;
    # frame pointers give whole stacks in the reports at little cost.
    set(naksuri_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                -fno-omit-frame-pointer)
    add_compile_options(${naksuri_sanitizer_flags})
    add_link_options(${naksuri_sanitizer_flags})
endif()

if(NAKSURI_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "NAKSURI_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage feedback for the code under test; the fuzz executables add -fsanitize=fuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
