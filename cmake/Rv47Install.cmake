# What `cmake --install` puts where, and the Debian package built from it
# (`cpack -G DEB` in the build folder).
#
#   bin/rv47, bin/rv47ctl, bin/rv47-radio-sim
#   share/applications/org.rv47.rv47.desktop
#   share/metainfo/org.rv47.rv47.metainfo.xml
#   share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/rv47.png
#   share/icons/hicolor/scalable/apps/rv47.svg
#   share/man/man1/rv47ctl.1.gz

# Identity of the program towards desktops and software centres. The id names
# the desktop file and the metainfo file and must never change once released.
set(RV47_APP_ID "org.rv47.rv47")
# Date of the release RV47_VERSION; moves with the version.
set(RV47_RELEASE_DATE "2026-12-18")
set(RV47_SCREENSHOT_BASE_URL "https://rv47.example/docs"
    CACHE STRING "Web folder holding screenshot-en.png and screenshot-zh.png (the docs folder)")
set(RV47_PACKAGE_MAINTAINER "RV47 maintainers <maintainers@rv47.example>"
    CACHE STRING "Maintainer field of the Debian package")

# Programs, as far as they are part of this build.
foreach(program rv47 rv47ctl rv47-radio-sim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

if(UNIX AND NOT APPLE)
    set(rv47_res ${CMAKE_SOURCE_DIR}/resources)

    # Icon in the hicolor theme: the drawing, and the renders for the small
    # sizes where a scaled drawing would blur.
    install(FILES ${rv47_res}/icons/rv47.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48 256)
        install(FILES ${rv47_res}/icons/rv47-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME rv47.png)
    endforeach()

    install(FILES ${rv47_res}/${RV47_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

    configure_file(${rv47_res}/${RV47_APP_ID}.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/packaging/${RV47_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${RV47_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # Man page, compressed as Debian wants it; -n keeps the build reproducible.
    string(SUBSTRING "${RV47_RELEASE_DATE}" 0 7 RV47_RELEASE_MONTH)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/rv47ctl.1.in
                   ${CMAKE_BINARY_DIR}/packaging/rv47ctl.1 @ONLY)
    set(rv47_man ${CMAKE_BINARY_DIR}/packaging/rv47ctl.1.gz)
    add_custom_command(
        OUTPUT ${rv47_man}
        COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/rv47ctl.1
        DEPENDS ${CMAKE_BINARY_DIR}/packaging/rv47ctl.1
        COMMENT "Compressing the rv47ctl man page"
        VERBATIM)
    add_custom_target(rv47_man_page ALL DEPENDS ${rv47_man})
    install(FILES ${rv47_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "rv47")
set(CPACK_PACKAGE_VERSION "${RV47_VERSION}")
set(CPACK_PACKAGE_CONTACT "${RV47_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programming software for the RV47 handheld radio")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "hamradio")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads the configuration memory of an RV47 handheld two-way radio over a
serial programming cable, edits its channels (frequencies, CTCSS/DCS tones,
power, bandwidth, scan list) and radio-wide settings, keeps configurations
in .tw data files and writes them back to the radio. English and Chinese
user interface.

Also contains rv47ctl, a command-line tool for the data files, and
rv47-radio-sim, a radio simulator on a pseudo-terminal.")
# The Qt libraries come from the programs themselves (dpkg-shlibdeps). The
# Chinese texts need a CJK font, and Qt's own texts (message-box buttons, file
# dialogs) their translations; the program runs without either, in English
# buttons and with boxes for the Chinese characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
