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

const CurlApi& curlApi()
{
    static const CurlApi api{curl_global_init, curl_easy_init,   curl_easy_setopt,
                             curl_easy_perform, curl_easy_getinfo, curl_easy_cleanup,
                             curl_slist_append, curl_slist_free_all};
    return api;
}
