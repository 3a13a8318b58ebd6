# The Windows build without Qt: the plain-C++ logic and the Windows
# implementations of the system layer, for 32-bit Windows.
include(SourceLists)
kivo_read_source_lists("${CMAKE_CURRENT_LIST_DIR}")
add_library(kivo_logic_win STATIC
    ${KIVO_SOURCES_PORTABLE} ${KIVO_SOURCES_WIN} ${KIVO_SOURCES_WIN_ADAPTERS})
target_include_directories(kivo_logic_win PUBLIC "${CMAKE_CURRENT_LIST_DIR}"
                           PRIVATE "${CMAKE_BINARY_DIR}/generated")
target_link_libraries(kivo_logic_win PUBLIC kivo_common ${KIVO_WINDOWS_SYSTEM_LIBRARIES})
# One self-contained .exe each: no MinGW runtime DLLs to carry to Wine.
target_link_options(kivo_logic_win INTERFACE -static -static-libgcc -static-libstdc++)
