# The suites that need no browser engine, built for Windows and run under
# 64-bit Wine (the toolchain's emulator) on the test display. Every suite
# shares one Wine prefix in the build folder, made once per run; Wine takes
# the system code page from the locale (zh_CN: 936, as on the users'
# systems), compiled into the build folder without changing the machine.
set(_prefix "${CMAKE_BINARY_DIR}/wineprefix")
set(KIVO_WINE_ENVIRONMENT
    "WINEPREFIX=${_prefix}" "WINEARCH=win64" "WINEDEBUG=-all"
    # The ";" escaped: CTest splits its environment list at a bare one.
    "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d"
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

foreach(_suite catalogue packagefinder profile downloadname cataloguefeed music updatelogic
        transfer transportcipher fetchtext)
    kivo_add_test(tst_${_suite} unit/tst_${_suite}.cpp)
endforeach()
# Stands in for the new build in the replacement script's run.
add_executable(win_newbuild win/newbuild.cpp)
target_link_options(win_newbuild PRIVATE -static -static-libgcc -static-libstdc++)
add_dependencies(tst_updatelogic win_newbuild)
# Reads a window's texts from outside (the save dialogue's type list).
add_executable(win_windowtexts win/windowtexts.cpp)
target_link_options(win_windowtexts PRIVATE -municode)
add_dependencies(tst_fetchtext kivo-demo-services)
foreach(_suite mainwindow cataloguepages settings videoandreminders updatewindow browserbox)
    kivo_add_test(tst_${_suite} gui/tst_${_suite}.cpp)
endforeach()
# The browser box once more with the system's web control switched off: the
# program says so once and goes on.
add_test(NAME tst_browserbox_without_web_control
         COMMAND tst_browserbox aMissingEngineIsToldOnceAndLogged)
string(REPLACE "WINEDLLOVERRIDES=" "WINEDLLOVERRIDES=ieframe=\\;" _without_control
       "${KIVO_WINE_ENVIRONMENT}")
set_tests_properties(tst_browserbox_without_web_control PROPERTIES FIXTURES_REQUIRED wine
    ENVIRONMENT "${_without_control}" RESOURCE_LOCK display TIMEOUT 120
    # Skipped would mean the control was there after all: not what is tested.
    FAIL_REGULAR_EXPRESSION "SKIP")
kivo_add_test(tst_downloads e2e/tst_downloads.cpp)
kivo_add_test(tst_feedtrust e2e/tst_feedtrust.cpp)

# Behind a real proxy named in the user's Internet settings: the download
# box's, the feed's and the update's requests go through it. The proxy runs
# on the Linux side, started around the suite (an open one: the case of a
# proxy that asks for a login is Linux's).
foreach(_case "tst_downloads;aProxyTheSystemNamesCarriesTheDownloads"
              "tst_updatewindow;theUpdateGoesThroughTheSystemsProxy:an open proxy")
    list(GET _case 0 _suite)
    list(GET _case 1 _function)
    add_test(NAME ${_suite}_behind_a_proxy
             COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/win/with_proxy.sh"
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${_suite}> ${_function})
    set_tests_properties(${_suite}_behind_a_proxy PROPERTIES FIXTURES_REQUIRED wine
        ENVIRONMENT "${KIVO_WINE_ENVIRONMENT}" RESOURCE_LOCK display TIMEOUT 180
        # Skipped would mean the suite did not see the proxy: not what is tested.
        FAIL_REGULAR_EXPRESSION "SKIP")
endforeach()

# The program itself, pressed with real input: the file arrives in the
# user's Downloads folder through the system's save dialogue.
add_test(NAME windows_program_download
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/win/program_download.sh" "${CMAKE_BINARY_DIR}"
                 ${KIVO_DEMO_PORT})
set_tests_properties(windows_program_download PROPERTIES FIXTURES_REQUIRED wine
    ENVIRONMENT "${KIVO_WINE_ENVIRONMENT}" TIMEOUT 180 RUN_SERIAL TRUE)

# The portable program updates itself from the demo services (the Windows
# build's, under Wine): plain, in a folder whose name holds "%" and blanks
# under a name with them, and refused for a name the script cannot hold.
set(_update_cases
    "plain|program|kivo-launcher.exe|replaced"
    "percent_and_blanks|Kivo 100% a%TEMP%b 程序|kivo launcher 100%.exe|replaced"
    "outside_gbk|program|한국.exe|refused")
foreach(_case IN LISTS _update_cases)
    string(REPLACE "|" ";" _case "${_case}")
    list(GET _case 0 _name)
    list(GET _case 1 _folder)
    list(GET _case 2 _program)
    list(GET _case 3 _expect)
    add_test(NAME windows_update_end_to_end_${_name}
             COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/win/update_end_to_end.sh" "${CMAKE_BINARY_DIR}"
                     ${KIVO_DEMO_PORT} "${_folder}" "${_program}" ${_expect})
    set_tests_properties(windows_update_end_to_end_${_name} PROPERTIES FIXTURES_REQUIRED wine
        ENVIRONMENT "${KIVO_WINE_ENVIRONMENT}" TIMEOUT 240 RUN_SERIAL TRUE)
endforeach()

# The installer: installed by a normal user, run from Program Files, removed.
add_test(NAME windows_installer
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/win/installer.sh" "${CMAKE_BINARY_DIR}"
                 ${KIVO_DEMO_PORT})
set_tests_properties(windows_installer PROPERTIES FIXTURES_REQUIRED wine
    ENVIRONMENT "${KIVO_WINE_ENVIRONMENT}" TIMEOUT 300 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
