# SPDX-License-Identifier: MIT
# Includes name the folder a header lives in ("desktop/WindowFrame.h"), and a
# library's headers reach only what links it. Each library offers its headers
# from an include folder of its own in the build, holding links to them under
# the folder's path in the source tree; headers it keeps to itself are not
# linked there, and files beside them include them by their bare name.
function(naksuri_public_headers target folder)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS ARGN)
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
