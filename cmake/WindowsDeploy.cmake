# The Windows program's folder: the program, Qt's DLLs with the plugins it
# loads (the platform, the native style, HTTPS over Schannel) and the
# compiler's runtime DLLs, all beside the .exe where Windows looks first.
# The build folder's bin/ is laid out the same way, so the program and the
# test suites run from there; `cmake --install` makes the folder users get.
get_filename_component(_qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
set(_qt_files
    bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Network.dll
    plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll
    plugins/tls/qschannelbackend.dll plugins/imageformats/qico.dll)
set(_runtime)
foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${_dll}
        OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_path}")
        find_file(_found_${_dll} ${_dll} PATHS /usr/${CMAKE_LIBRARY_ARCHITECTURE}
            PATH_SUFFIXES lib bin NO_CACHE)
        set(_path "${_found_${_dll}}")
    endif()
    if(IS_ABSOLUTE "${_path}" AND EXISTS "${_path}")
        list(APPEND _runtime "${_path}")
    endif()
endforeach()
if(NOT _runtime MATCHES "libstdc")
    message(FATAL_ERROR "the compiler's runtime DLLs were not found")
endif()

set(_bin "${CMAKE_BINARY_DIR}/bin")
foreach(_file IN LISTS _qt_files)
    get_filename_component(_dir "${_file}" DIRECTORY)
    string(REGEX REPLACE "^(bin|plugins/)" "" _dir "${_dir}")
    if(_dir STREQUAL "")
        set(_dir .)
    endif()
    file(COPY "${_qt_prefix}/${_file}" DESTINATION "${_bin}/${_dir}")
    install(FILES "${_qt_prefix}/${_file}" DESTINATION "${_dir}" COMPONENT program)
endforeach()
file(COPY ${_runtime} DESTINATION "${_bin}")
install(FILES ${_runtime} DESTINATION . COMPONENT program)
# The test suites load QtTest too; users never do.
file(COPY "${_qt_prefix}/bin/Qt6Test.dll" DESTINATION "${_bin}")
# `cmake --install --strip` strips the program; the DLLs too (libstdc++
# alone is 24 MB with its symbols).
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE _dlls \"\${CMAKE_INSTALL_PREFIX}/*.dll\")
        foreach(_dll IN LISTS _dlls)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${_dll}\")
        endforeach()
    endif()" COMPONENT program)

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
                -P "${PROJECT_SOURCE_DIR}/cmake/MakeInstaller.cmake"
        DEPENDS kivo-launcher
        COMMENT "Making kivo-launcher-setup.exe"
        VERBATIM)
endif()
