# transfer/: the transfer facility and the text fetch.
kivo_sources(PORTABLE fetchtext.h)
kivo_sources(LOGIC curlglobal.h fetchtext_curl.cpp transfer.cpp transfer.h transfer_curl.cpp)
# libcurl opened at first use on Linux, linked in on Windows.
kivo_sources(LINUX linux/curlglobal_linux.cpp)
kivo_sources(WIN_LOGIC win/curlglobal_win.cpp)
# The 32-bit adapters have no libcurl: texts come through the system's WinINet.
kivo_sources(WIN_ADAPTERS win/fetchtext_win.cpp)
list(APPEND KIVO_WINDOWS_SYSTEM_LIBRARIES wininet)
