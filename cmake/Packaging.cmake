# Installation and the Debian package: the program, its browser-engine and
# HTTP client modules in a private folder (the program looks in ../lib/kivo-launcher/
# beside its own), a desktop entry, an icon and AppStream metadata.

include(GNUInstallDirs)

set(KIVO_APP_ID io.kivo.launcher)

install(TARGETS kivo-launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kivo_browser_engine)
    # Not CMAKE_INSTALL_LIBDIR: on Debian that gains a multiarch part, and
    # the program finds the module at one fixed place relative to itself.
    install(TARGETS kivo_browser_engine LIBRARY DESTINATION lib/kivo-launcher)
endif()
if(TARGET kivo_http_client)
    install(TARGETS kivo_http_client LIBRARY DESTINATION lib/kivo-launcher)
endif()
install(FILES packaging/${KIVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${KIVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/kivo-launcher.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME ${KIVO_APP_ID}.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo-launcher)
set(CPACK_PACKAGE_VENDOR "Kivo")
set(CPACK_PACKAGE_CONTACT "Kivo team <team@kivo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Catalogue of software packages for designers and office users")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Libraries the program and the module link come from dpkg-shlibdeps; the
# rest is used without linking: libcurl is opened at the first transfer,
# Qt needs its X11 platform plugin, and the Chinese texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcurl4, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2, xdg-utils")
include(CPack)
