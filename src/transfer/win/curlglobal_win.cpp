#include "transfer/curlglobal.h"

// Where libcurl is linked into the program (Windows has no shared copy to
// open), the table points straight at it.
const CurlApi* loadCurl()
{
    static const CurlApi* loaded = [] () -> const CurlApi* {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;
        return &curlApi();
    }();
    return loaded;
}

void setProxyLogin(CURL* curl, const std::string& user, const std::string& password)
{
    if (!user.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        return;
    }
    // An empty name and password stand for the signed-in user (SSPI).
    curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, ":");
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
}

const CurlApi& curlApi()
{
    static const CurlApi api{curl_global_init, curl_easy_init,   curl_easy_setopt,
                             curl_easy_perform, curl_easy_getinfo, curl_easy_cleanup,
                             curl_slist_append, curl_slist_free_all};
    return api;
}
