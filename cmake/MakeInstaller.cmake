# Makes the Windows installer (cmake -P): installs the program's folder into
# a stage, lists its files for the uninstaller, and runs makensis.
#   -DBUILD=<build folder> -DSCRIPT=<.nsi> -DOUTFILE=<setup.exe>
#   -DVERSION=<x.y.z> -DARCH=<x86_64|i686> -DMAKENSIS=<makensis>
#   -DHELP_LINK=<address> -DABOUT_LINK=<address> (the uninstall entry's links)
set(_stage "${BUILD}/installer/stage")
file(REMOVE_RECURSE "${BUILD}/installer")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${_stage}"
                        --component program --strip
                RESULT_VARIABLE _result OUTPUT_QUIET)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "installing the program's folder into ${_stage} failed")
endif()

# What the uninstaller removes: each installed file, then each folder,
# deepest first (RMDir removes a folder only when it is empty).
file(GLOB_RECURSE _files RELATIVE "${_stage}" "${_stage}/*")
file(GLOB_RECURSE _all RELATIVE "${_stage}" LIST_DIRECTORIES true "${_stage}/*")
set(_deletes "")
foreach(_file IN LISTS _files)
    string(REPLACE "/" "\\" _file "${_file}")
    string(APPEND _deletes "Delete \"$INSTDIR\\${_file}\"\n")
endforeach()
set(_dirs "")
foreach(_entry IN LISTS _all)
    if(IS_DIRECTORY "${_stage}/${_entry}")
        list(APPEND _dirs "${_entry}")
    endif()
endforeach()
list(SORT _dirs)
list(REVERSE _dirs)
set(_rmdirs "")
foreach(_dir IN LISTS _dirs)
    string(REPLACE "/" "\\" _dir "${_dir}")
    string(APPEND _rmdirs "RMDir \"$INSTDIR\\${_dir}\"\n")
endforeach()
# The installed size, in KiB as the uninstall entry gives it.
set(_bytes 0)
foreach(_file IN LISTS _files)
    file(SIZE "${_stage}/${_file}" _size)
    math(EXPR _bytes "${_bytes} + ${_size}")
endforeach()
math(EXPR _size_kb "(${_bytes} + 1023) / 1024")
file(WRITE "${BUILD}/installer/files.nsh" "${_deletes}")
file(WRITE "${BUILD}/installer/dirs.nsh" "${_rmdirs}")

execute_process(COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8
                        "-DSTAGE=${_stage}" "-DFILES=${BUILD}/installer/files.nsh"
                        "-DDIRS=${BUILD}/installer/dirs.nsh" "-DVERSION=${VERSION}"
                        "-DARCH=${ARCH}" "-DOUTFILE=${OUTFILE}" "-DSIZE_KB=${_size_kb}"
                        "-DHELP_LINK=${HELP_LINK}" "-DABOUT_LINK=${ABOUT_LINK}" "${SCRIPT}"
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "makensis failed")
endif()
