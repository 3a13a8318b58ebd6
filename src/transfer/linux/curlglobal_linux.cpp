/*
 * Binds libcurl at run time and hands its functions out as one table. loadCurl() fills the table
 * on its first call and returns null if that failed; curlApi() returns it without loading
 * anything, so loadCurl() must have succeeded before its pointers or setProxyLogin() are used.
 */
#include "transfer/curlglobal.h"

#include <dlfcn.h>

#include <mutex>

namespace {

CurlApi g_api{};
// Stays null after a failed load, and for good: the once_flag is spent, so later calls don't
// retry.
const CurlApi* g_loaded = nullptr;

template <typename F>
bool resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const CurlApi* loadCurl()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The library's soname, stable across libcurl 7 and 8. It is never
        // closed: libcurl keeps global state for the life of the process.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        // Filled locally first, so a missing symbol leaves g_api all null, not half set.
        CurlApi api{};
        const bool ok = resolve(library, "curl_global_init", api.global_init)
                        && resolve(library, "curl_easy_init", api.easy_init)
                        && resolve(library, "curl_easy_setopt", api.easy_setopt)
                        && resolve(library, "curl_easy_perform", api.easy_perform)
                        && resolve(library, "curl_easy_getinfo", api.easy_getinfo)
                        && resolve(library, "curl_easy_cleanup", api.easy_cleanup)
                        && resolve(library, "curl_slist_append", api.slist_append)
                        && resolve(library, "curl_slist_free_all", api.slist_free_all);
        if (!ok || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return;
        g_api = api;
        g_loaded = &g_api;
    });
    return g_loaded;
}

void setProxyLogin(CURL* curl, const std::string& user, const std::string& password)
{
    if (user.empty())
        return; // no signed-in user's login to offer here
    curlApi().easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
    curlApi().easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
    // Lets libcurl choose among the methods the proxy offers; its default is Basic alone.
    curlApi().easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
}

const CurlApi& curlApi()
{
    return g_api;
}
