# The Windows program is one file: Qt is built as static libraries (its
# platform, style, TLS and icon plugins linked in, which Qt's CMake does for
# a static build) and every executable links the compiler's runtime
# statically, so kivo-launcher.exe, the tools and the test suites need no
# DLL beside them. `cmake --install` makes the folder users get: the .exe.
get_filename_component(_qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
if(EXISTS "${_qt_prefix}/bin/Qt6Core.dll")
    message(FATAL_ERROR "${_qt_prefix} is a shared Qt: the Windows program links Qt statically "
                        "(scripts/build-qt-windows.sh)")
endif()

# `cmake --build <build> --target installer` makes kivo-launcher-setup.exe
# in the build folder (NSIS; Debian's nsis package).
find_program(KIVO_MAKENSIS makensis)
if(KIVO_MAKENSIS)
    add_custom_target(installer
        COMMAND "${CMAKE_COMMAND}" "-DBUILD=${CMAKE_BINARY_DIR}"
                "-DSCRIPT=${PROJECT_SOURCE_DIR}/packaging/windows/kivo-launcher.nsi"
                "-DOUTFILE=${CMAKE_BINARY_DIR}/kivo-launcher-setup.exe"
                "-DVERSION=${PROJECT_VERSION}" "-DARCH=${KIVO_MINGW_ARCH}"
                "-DMAKENSIS=${KIVO_MAKENSIS}"
                "-DHELP_LINK=${KIVO_CONTACT_PAGE_ADDRESS}" "-DABOUT_LINK=${KIVO_WEB_SITE_ADDRESS}"
                -P "${PROJECT_SOURCE_DIR}/cmake/MakeInstaller.cmake"
        DEPENDS kivo-launcher
        COMMENT "Making kivo-launcher-setup.exe"
        VERBATIM)
endif()
