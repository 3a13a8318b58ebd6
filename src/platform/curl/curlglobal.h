#pragma once

#include <curl/curl.h>

#include <mutex>

// libcurl's global set-up, once per process, before the first handle.
inline void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
