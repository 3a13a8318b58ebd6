# Every host, address, key and password the program uses is a setting of the
# build. The defaults point at kivo-demo-services on 127.0.0.1, so a fresh
# checkout runs end to end; a packager sets the real values when configuring:
#   cmake --preset release -DKIVO_SOFTWARE_FILE_SERVER=http://files.example.net:88 ...

set(KIVO_DEMO_PORT 18088 CACHE STRING "Port of kivo-demo-services on 127.0.0.1")
set(_demo "http://127.0.0.1:${KIVO_DEMO_PORT}")

# A setting still at the default it was given follows that default when the
# default changes (KIVO_DEMO_PORT changed in an existing build folder); a
# value the packager set stays as it is.
function(kivo_setting name default doc)
    set(_previous "$CACHE{_KIVO_DEFAULT_${name}}")
    if(DEFINED CACHE{${name}} AND DEFINED CACHE{_KIVO_DEFAULT_${name}}
       AND "$CACHE{${name}}" STREQUAL "${_previous}" AND NOT "${default}" STREQUAL "${_previous}")
        set(${name} "${default}" CACHE STRING "${doc}" FORCE)
    else()
        set(${name} "${default}" CACHE STRING "${doc}")
    endif()
    set(_KIVO_DEFAULT_${name} "${default}" CACHE INTERNAL "")
endfunction()

kivo_setting(KIVO_SOFTWARE_FILE_SERVER "${_demo}"
    "Software file server, scheme host and port (real deployment: plain HTTP on port 88)")
kivo_setting(KIVO_IMAGE_STORE_HOST "${_demo}"
    "Operating-system image store, scheme and host (real deployment: HTTPS)")
kivo_setting(KIVO_SECOND_FILE_HOST "${_demo}"
    "Second file host, scheme and host (plain HTTP)")
kivo_setting(KIVO_VENDOR_DOWNLOAD_HOSTS "${_demo};${_demo};${_demo}"
    "Vendor download hosts (HTTPS), three entries: QQ, 企点, 微信")
kivo_setting(KIVO_SHARE_SITE "${_demo}"
    "File-sharing site, scheme and host")
kivo_setting(KIVO_FORUM_HOST "${_demo}"
    "Forum host of the tagline page, scheme and host")
kivo_setting(KIVO_FORUM_THREAD_ID "4417826" "Thread number of the tagline page")
kivo_setting(KIVO_FORUM_POST_ID "52730651" "Post number of the tagline page")
kivo_setting(KIVO_WEB_SITE_ADDRESS "${_demo}/site/" "Home page of the program's web site")
kivo_setting(KIVO_CONTACT_PAGE_ADDRESS
    "${_demo}/contact/chat?sigt=kivo0demo0sigt&sigu=kivo0demo0sigu&tuin=100000001"
    "Contact page (web chat), with the query keys sigt, sigu and tuin")
kivo_setting(KIVO_DESIGN_SITE_ADDRESS "${_demo}/design/" "The maker's design site")
kivo_setting(KIVO_MUSIC_SITE_BASE "${_demo}" "Music site, scheme and host")
kivo_setting(KIVO_STOP_ADDRESS "http://kivo-music-stop.invalid/"
    "Address that loads nothing, used to stop the music (a host that cannot exist)")
kivo_setting(KIVO_UPDATE_BASE_ADDRESS "${_demo}/" "Base address of the update service")
kivo_setting(KIVO_UPDATE_APP_PATH "kivo" "Application path segment on the update service")
kivo_setting(KIVO_SOFTWARE_ID "kivo-launcher" "Software identifier sent to the update service")
kivo_setting(KIVO_UPDATE_DOWNLOAD_ADDRESS "${_demo}/kivo/download/kivo-launcher.exe"
    "Address of the new build's executable")
kivo_setting(KIVO_CATALOGUE_FEED_ADDRESS "${_demo}/catalogue/feed.ini"
    "Signed catalogue feed (its signature at the same address + .sig); empty: none")
kivo_setting(KIVO_UPDATE_PUBLIC_KEY ""
    "Ed25519 public key (64 hexadecimal digits, as kivo-update-tool keygen prints it) that update downloads must be signed with; \"demo\": the demo key of this build folder; empty: the demo key in test builds, an error in release builds")
kivo_setting(KIVO_DEFAULT_TRANSPORT_KEY "KIVOLAUNCHERUPDATE,NOTESKY"
    "Transport key of the update service: 26 characters, upper-case letters and one comma")
kivo_setting(KIVO_PACKAGE_PASSWORD "设计" "Archive password that one catalogue entry copies")
kivo_setting(KIVO_SEARCH_HOME_ADDRESS "${_demo}" "Home page of a web search engine (host only)")
kivo_setting(KIVO_PARSE_SERVICE_ADDRESS "${_demo}"
    "Video parsing service, scheme and host (real deployment: HTTPS)")
set(_sites "")
foreach(_i RANGE 1 8)
    math(EXPR _port "${KIVO_DEMO_PORT} + 10 + ${_i}")
    list(APPEND _sites "http://127.0.0.1:${_port}/")
endforeach()
kivo_setting(KIVO_VIDEO_SITE_ADDRESSES "${_sites}" "Eight video site home pages, path /")
kivo_setting(KIVO_TRANSFER_PASSWORD "guest@example.com"
    "Password of an anonymous file-transfer login (member 5 of the transfer task)")

# Without a real key, the build makes a demo signing key of its own, once per
# build folder: the secret seed stays in the build folder (readable by its
# owner only) for kivo-demo-services, and is never part of the sources.
set(KIVO_DEMO_KEY_FILE "")
set(_update_key "${KIVO_UPDATE_PUBLIC_KEY}")
# A build for users (a release type, or no tests) never trusts a key nobody
# chose: without a real key it stops, unless the demo key is asked for by name.
set(_release_build OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" OR NOT KIVO_BUILD_TESTS)
    set(_release_build ON)
endif()
if(_update_key STREQUAL "demo")
    set(_update_key "")
elseif(_update_key STREQUAL "")
    if(_release_build AND NOT CMAKE_CROSSCOMPILING AND NOT KIVO_FUZZ)
        message(FATAL_ERROR "KIVO_UPDATE_PUBLIC_KEY is not set: a release build needs the "
            "publisher's public key (kivo-update-tool keygen prints it), or "
            "-DKIVO_UPDATE_PUBLIC_KEY=demo for a build that trusts this folder's demo key")
    endif()
elseif(NOT _update_key MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "KIVO_UPDATE_PUBLIC_KEY is not a public key: 64 hexadecimal digits "
        "expected, as kivo-update-tool keygen prints it")
else()
    string(LENGTH "${_update_key}" _key_length)
    if(NOT _key_length EQUAL 64)
        message(FATAL_ERROR "KIVO_UPDATE_PUBLIC_KEY has ${_key_length} hexadecimal digits; "
            "a public key has 64, as kivo-update-tool keygen prints it")
    endif()
    string(TOLOWER "${_update_key}" _update_key)
endif()
# The Windows adapters' build has no update to check. A cross build of the
# program makes the key with the machine's own compiler.
if(_update_key STREQUAL "" AND NOT KIVO_WINDOWS_ADAPTERS)
    set(KIVO_DEMO_KEY_FILE "${CMAKE_BINARY_DIR}/demo-update-signing.key")
    if(NOT EXISTS "${KIVO_DEMO_KEY_FILE}" AND CMAKE_CROSSCOMPILING)
        set(_maker "${CMAKE_BINARY_DIR}/demokey/demokey")
        file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/demokey")
        execute_process(COMMAND c++ -std=c++17 -o "${_maker}"
                "${CMAKE_CURRENT_LIST_DIR}/demokey.cpp" -lsodium
            RESULT_VARIABLE _compile_result ERROR_VARIABLE _compile_output)
        if(_compile_result EQUAL 0)
            execute_process(COMMAND "${_maker}" RESULT_VARIABLE _run_result
                OUTPUT_VARIABLE _demo_key)
        endif()
        if(NOT _compile_result EQUAL 0 OR NOT _run_result EQUAL 0)
            message(FATAL_ERROR "cannot make the demo update key: ${_compile_output}")
        endif()
    elseif(NOT EXISTS "${KIVO_DEMO_KEY_FILE}")
        find_package(PkgConfig REQUIRED)
        pkg_check_modules(_demo_sodium REQUIRED libsodium)
        try_run(_run_result _compile_result "${CMAKE_BINARY_DIR}/demokey"
            SOURCES "${CMAKE_CURRENT_LIST_DIR}/demokey.cpp"
            LINK_LIBRARIES ${_demo_sodium_LINK_LIBRARIES}
            COMPILE_OUTPUT_VARIABLE _compile_output
            RUN_OUTPUT_VARIABLE _demo_key)
        if(NOT _compile_result OR NOT _run_result EQUAL 0)
            message(FATAL_ERROR "cannot make the demo update key: ${_compile_output}")
        endif()
    endif()
    if(NOT EXISTS "${KIVO_DEMO_KEY_FILE}")
        file(WRITE "${KIVO_DEMO_KEY_FILE}" "${_demo_key}")
        file(CHMOD "${KIVO_DEMO_KEY_FILE}" PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
    file(READ "${KIVO_DEMO_KEY_FILE}" _demo_key)
    string(REGEX REPLACE "^[0-9a-f]+ ([0-9a-f]+).*$" "\\1" _update_key "${_demo_key}")
endif()

# C string literal of a CMake value.
function(kivo_c_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(kivo_c_string_list out values)
    set(items "")
    foreach(v IN LISTS values)
        kivo_c_string(lit "${v}")
        list(APPEND items "${lit}")
    endforeach()
    list(JOIN items ", " joined)
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()

list(LENGTH KIVO_VENDOR_DOWNLOAD_HOSTS _n)
if(NOT _n EQUAL 3)
    message(FATAL_ERROR "KIVO_VENDOR_DOWNLOAD_HOSTS needs exactly 3 entries")
endif()
list(LENGTH KIVO_VIDEO_SITE_ADDRESSES _n)
if(NOT _n EQUAL 8)
    message(FATAL_ERROR "KIVO_VIDEO_SITE_ADDRESSES needs exactly 8 entries")
endif()

kivo_c_string(KIVO_LIT_EFFECTIVE_UPDATE_KEY "${_update_key}")
set(_demo_key_path "${KIVO_DEMO_KEY_FILE}")
if(CMAKE_CROSSCOMPILING AND WIN32 AND _demo_key_path)
    # The cross build's demo services run under Wine, where this machine's
    # root is drive Z:.
    string(REPLACE "/" "\\" _demo_key_path "Z:${_demo_key_path}")
endif()
kivo_c_string(KIVO_LIT_DEMO_KEY_FILE "${_demo_key_path}")
foreach(_name SOFTWARE_FILE_SERVER IMAGE_STORE_HOST SECOND_FILE_HOST SHARE_SITE FORUM_HOST
        FORUM_THREAD_ID FORUM_POST_ID WEB_SITE_ADDRESS CONTACT_PAGE_ADDRESS DESIGN_SITE_ADDRESS
        MUSIC_SITE_BASE STOP_ADDRESS UPDATE_BASE_ADDRESS UPDATE_APP_PATH SOFTWARE_ID
        UPDATE_DOWNLOAD_ADDRESS CATALOGUE_FEED_ADDRESS UPDATE_PUBLIC_KEY DEFAULT_TRANSPORT_KEY PACKAGE_PASSWORD
        SEARCH_HOME_ADDRESS PARSE_SERVICE_ADDRESS TRANSFER_PASSWORD)
    kivo_c_string(KIVO_LIT_${_name} "${KIVO_${_name}}")
endforeach()
kivo_c_string_list(KIVO_LIT_VENDOR_DOWNLOAD_HOSTS "${KIVO_VENDOR_DOWNLOAD_HOSTS}")
kivo_c_string_list(KIVO_LIT_VIDEO_SITE_ADDRESSES "${KIVO_VIDEO_SITE_ADDRESSES}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/kivo_build_config.h.in"
    "${CMAKE_BINARY_DIR}/generated/kivo_build_config.h" @ONLY)
