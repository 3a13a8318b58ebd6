# The suites that need no browser engine, built for Windows and run under
# 64-bit Wine (the toolchain's emulator) on the test display. Every suite
# shares one Wine prefix in the build folder, made once per run; Wine takes
# the system code page from the locale (zh_CN: 936, as on the users'
# systems), compiled into the build folder without changing the machine.
set(_prefix "${CMAKE_BINARY_DIR}/wineprefix")
set(KIVO_WINE_ENVIRONMENT
    "WINEPREFIX=${_prefix}" "WINEARCH=win64" "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"
    # Wine passes no QT_* variable to Windows programs; this one arrives as
    # QT_FORCE_STDERR_LOGGING, so the suites' output reaches CTest.
    "WINEQT_FORCE_STDERR_LOGGING=1"
    "LOCPATH=${CMAKE_BINARY_DIR}/locale" "LANG=zh_CN.UTF-8" "LC_ALL=zh_CN.UTF-8")

file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/locale")
add_test(NAME chinese_locale
         COMMAND localedef -i zh_CN -f UTF-8 "${CMAKE_BINARY_DIR}/locale/zh_CN.UTF-8")
add_test(NAME wine_prefix
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/win/make_prefix.sh" "${_prefix}")
set_tests_properties(chinese_locale wine_prefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_prefix PROPERTIES DEPENDS chinese_locale TIMEOUT 300
                     ENVIRONMENT "${KIVO_WINE_ENVIRONMENT}")

foreach(_suite catalogue profile downloadname cataloguefeed music updatelogic transfer
        transportcipher)
    kivo_add_test(tst_${_suite} unit/tst_${_suite}.cpp)
endforeach()
foreach(_suite mainwindow cataloguepages settings videoandreminders updatewindow)
    kivo_add_test(tst_${_suite} gui/tst_${_suite}.cpp)
endforeach()
kivo_add_test(tst_downloads e2e/tst_downloads.cpp)
kivo_add_test(tst_feedtrust e2e/tst_feedtrust.cpp)

# The program itself, pressed with real input: the file arrives in the
# user's Downloads folder through the system's save dialogue.
add_test(NAME windows_program_download
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/win/program_download.sh" "${CMAKE_BINARY_DIR}"
                 ${KIVO_DEMO_PORT})
set_tests_properties(windows_program_download PROPERTIES FIXTURES_REQUIRED wine
    ENVIRONMENT "${KIVO_WINE_ENVIRONMENT}" TIMEOUT 180 RUN_SERIAL TRUE)
