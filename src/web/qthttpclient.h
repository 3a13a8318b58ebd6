#pragma once

// The HTTP client on Qt Network: what the module kivo_http_client holds on
// Linux, and what the Windows program links in.

#include "web/httpclient.h"

class QtHttpClient : public HttpClient
{
public:
    std::unique_ptr<HttpSession> newSession(ProxyLoginSource logins) override;
    std::optional<std::string> proxyFor(const std::string& address) override;
};
