# Compile settings shared by every target of the project.
add_library(kivo_common INTERFACE)
target_compile_features(kivo_common INTERFACE cxx_std_20)
target_compile_definitions(kivo_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS
)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(kivo_common INTERFACE -Wall -Wextra -Wpedantic -Wshadow
        -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual)
    if(KIVO_WERROR)
        target_compile_options(kivo_common INTERFACE -Werror)
    endif()
endif()
set(CMAKE_CXX_EXTENSIONS OFF)

# Sanitizer builds are presets, not separate code: "address,undefined" or "thread".
set(KIVO_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
if(KIVO_SANITIZE)
    target_compile_options(kivo_common INTERFACE -fsanitize=${KIVO_SANITIZE}
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(kivo_common INTERFACE -fsanitize=${KIVO_SANITIZE})
endif()
