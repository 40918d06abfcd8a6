# SPDX-License-Identifier: MIT
# Installing into a desktop and packaging for Debian. Included last from the top
# CMakeLists.txt, after every install rule exists, as CPack requires.
#   cmake --install build --prefix /usr/local      # binary, menu entry, icons, metainfo
#   cd build && cpack -G DEB                        # naksuri_<version>_<arch>.deb
include(GNUInstallDirs)
add_subdirectory(${PROJECT_SOURCE_DIR}/resources/desktop ${PROJECT_BINARY_DIR}/resources/desktop)

# The manual page and the changelog go in compressed without a time stamp, as
# Debian's policy asks, so the same sources always give the same package.
set(docs ${PROJECT_SOURCE_DIR}/docs)
set(compressed)
foreach(pair "naksuri.1|${docs}/naksuri.1" "changelog|${docs}/debian/changelog")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 source)
    set(gz ${PROJECT_BINARY_DIR}/docs/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
        COMMAND gzip -9n -c ${source} > ${gz}
        DEPENDS ${source}
        COMMENT "Compressing ${name}")
    list(APPEND compressed ${gz})
endforeach()
add_custom_target(naksuri_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/docs/naksuri.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/docs/changelog.gz ${docs}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/naksuri)

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME naksuri)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Naksurin tekijät")
set(CPACK_PACKAGE_CONTACT "Naksurin tekijät <naksuri@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tiny Finnish egg timer that stays on top")
set(CPACK_PACKAGE_DESCRIPTION "\
Naksuri is a small countdown timer with a Finnish user interface: a minutes
field, a seconds field and three buttons in a window that stays above every
other window. At zero it plays the WAV file you chose.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories in the package as dpkg expects them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries (Qt, libsndfile, the sound server's client, the C++ runtime) are
# found by dpkg-shlibdeps; the fonts are named by hand, since the windows are
# laid out for their metrics and nothing links against them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
# The Wayland platform plugin is the fallback when a session has no XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
