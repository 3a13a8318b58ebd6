# Each source folder keeps its own lists beside its code (<folder>.cmake),
# sorted by what the files need to build:
#   PORTABLE      plain C++ without Qt or third-party libraries: every target,
#                 32-bit Windows and the fuzzers included
#   LOGIC         plain C++ that needs libcurl, libsodium or threads
#   QT            Qt code
#   LINUX, WIN    plain C++ for one system (WIN: also the 32-bit adapters)
#   LINUX_QT, WIN_QT   Qt code for one system
#   WIN_LOGIC     plain C++ for the Windows program only (libcurl)
#   WIN_ADAPTERS  only the 32-bit adapters' build (it has no libcurl)
#   ENGINE_MODULE the browser-engine module, the one binary that links Qt WebEngine
#   HTTP_CLIENT   the HTTP client on Qt Network: the HTTP module on Linux, the
#                 program itself on Windows
#   HTTP_MODULE   the HTTP module's entry (Linux), the one binary there that links Qt Network

set(KIVO_SOURCE_FOLDERS config system transfer web ui catalogue music update app windows)
set(KIVO_SOURCE_KINDS PORTABLE LOGIC QT LINUX WIN LINUX_QT WIN_QT WIN_LOGIC WIN_ADAPTERS
    ENGINE_MODULE HTTP_CLIENT HTTP_MODULE)

# kivo_sources(KIND file...), called from a folder's list file: its paths are
# relative to that file.
macro(kivo_sources kind)
    if(NOT "${kind}" IN_LIST KIVO_SOURCE_KINDS)
        message(FATAL_ERROR "kivo_sources: unknown kind ${kind}")
    endif()
    foreach(_file ${ARGN})
        list(APPEND KIVO_SOURCES_${kind} "${CMAKE_CURRENT_LIST_DIR}/${_file}")
    endforeach()
endmacro()

# Reads every folder's list file under src into KIVO_SOURCES_<KIND>.
macro(kivo_read_source_lists src)
    foreach(_kind ${KIVO_SOURCE_KINDS})
        set(KIVO_SOURCES_${_kind})
    endforeach()
    # The Windows system libraries the folders' code calls.
    set(KIVO_WINDOWS_SYSTEM_LIBRARIES)
    foreach(_folder ${KIVO_SOURCE_FOLDERS})
        include("${src}/${_folder}/${_folder}.cmake")
    endforeach()
endmacro()
