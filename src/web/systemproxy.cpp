#include "web/systemproxy.h"

#include "web/httpclient.h"

std::optional<std::string> systemProxyFor(const std::string& address)
{
    // The HTTP client's reading, the one its own requests follow. Without
    // the client there is no reading to share: straight to the host.
    if (HttpClient* client = httpClient())
        return client->proxyFor(address);
    return std::string();
}
