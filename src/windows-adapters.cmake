# The Windows build without Qt: the plain-C++ logic and the Windows
# implementations of the platform adapters, for 32-bit Windows.
set(_src "${CMAKE_CURRENT_LIST_DIR}")
include(${_src}/portable-logic.cmake)
add_library(kivo_logic_win STATIC
    ${KIVO_PORTABLE_LOGIC_SOURCES}
    ${KIVO_WINDOWS_PLATFORM_SOURCES}
    # This build has no libcurl: texts come through the system's WinINet.
    # (Its own time limits are not kept everywhere, so the program fetches
    # with libcurl, as it transfers.)
    ${_src}/transfer/win/fetchtext_win.cpp
)
target_include_directories(kivo_logic_win PUBLIC "${_src}" PRIVATE "${CMAKE_BINARY_DIR}/generated")
target_link_libraries(kivo_logic_win PUBLIC kivo_common ${KIVO_WINDOWS_PLATFORM_LIBRARIES})
# One self-contained .exe each: no MinGW runtime DLLs to carry to Wine.
target_link_options(kivo_logic_win INTERFACE -static -static-libgcc -static-libstdc++)
