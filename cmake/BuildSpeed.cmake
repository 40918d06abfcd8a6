# SPDX-License-Identifier: MIT
# What keeps a fresh build short on a small machine.
#
# Most of a compile here is spent parsing Qt's widget headers, again for every file.
# A precompiled header does that once: one for the program's Qt code (desktop,
# components, windows, app), one for the Qt tests (the same plus QtTest). The other targets
# reuse one of them, which works because they all see the same Qt defines and
# flags. (CMake adds -Winvalid-pch: a header that does not fit is a warning, an
# error under NAKSURI_WERROR, instead of a silently slow build.)

set(naksuri_qt_headers
    <QApplication> <QCoreApplication> <QDialog> <QFile> <QKeyEvent> <QLabel> <QLineEdit>
    <QObject> <QPointer> <QPushButton> <QString> <QTimer> <QToolButton> <QWidget>)

#   naksuri_precompiled_headers(BUILD target HEADERS header... [REUSE target...])
function(naksuri_precompiled_headers)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "BUILD" "HEADERS;REUSE")
    target_precompile_headers(${arg_BUILD} PRIVATE ${arg_HEADERS})
    foreach(user IN LISTS arg_REUSE)
        target_precompile_headers(${user} REUSE_FROM ${arg_BUILD})
    endforeach()
endfunction()

# Test code is compiled far more often than it runs, and its own speed is not what
# it measures: it is built without optimisation (a third less compile time), while
# the program's libraries it links are built as they ship.
function(naksuri_test_code target)
    target_compile_options(${target} PRIVATE -O0)
endfunction()

# gold links the test executables, with their debug information, in a third of
# the time of the default linker; it is part of binutils, so it is there wherever
# g++ is. (clang's sanitizer runtimes, for the fuzzers, want the default linker.)
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold NAKSURI_HAS_GOLD)
if(NAKSURI_HAS_GOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=gold)
endif()

# Libraries of many small files are compiled as a few larger ones: each file
# otherwise pays again for loading the headers and emitting the same inline Qt
# code.
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
