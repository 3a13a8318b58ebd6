#pragma once

#include <curl/curl.h>

#include <string>

// libcurl is opened on first use rather than linked: linked, it loads its
// TLS, Kerberos, LDAP and SSH libraries at every start of the program
// (about 5 ms and 4 MB here) although most runs never fetch anything.
struct CurlApi
{
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* curl);
    CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* curl);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
};

// Opens libcurl and runs its global set-up, once per process. Null when the
// library cannot be loaded: every transfer then fails as unreachable.
const CurlApi* loadCurl();

// The loaded library; only after loadCurl() returned it.
const CurlApi& curlApi();

// The proxy login of a request: the user's, where a proxy asked for one
// (any scheme the proxy names); else, where the system has one, the
// signed-in user's (Negotiate or NTLM through the system's security
// support, as the system's own clients do), and nothing elsewhere.
void setProxyLogin(CURL* curl, const std::string& user, const std::string& password);
