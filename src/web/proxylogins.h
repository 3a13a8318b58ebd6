#pragma once

// Logins for proxies that ask for one (407), for this run only: kept in
// memory, never written or logged. The user is asked once per proxy per
// run; Qt's requests and libcurl's take the same answer.

#include "web/httpclient.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class ProxyLogins final
{
public:
    ProxyLogins();
    ProxyLogins(const ProxyLogins&) = delete;
    ProxyLogins& operator=(const ProxyLogins&) = delete;

    // The user's answer for a proxy ("host:port") that names its realm;
    // nothing when the user cancels. The system's dialogue unless a test
    // answers in the user's place.
    std::function<std::optional<ProxyLogin>(const QString& proxy, const QString& realm)> ask;

    // The login given for this proxy in this run; from any thread.
    std::optional<ProxyLogin> known(const std::string& proxy) const;
    // On the user-interface thread: the known login, else the user's answer
    // the first time this proxy asks in this run, else nothing.
    std::optional<ProxyLogin> obtain(const std::string& proxy, const QString& realm);
    // For the HTTP client's requests: obtain() on the user-interface thread.
    ProxyLoginSource source()
    {
        return [this](const std::string& proxy, const QString& realm) {
            return obtain(proxy, realm);
        };
    }

private:
    mutable std::mutex m_lock;
    std::map<std::string, ProxyLogin> m_logins;
    std::set<std::string> m_asked;
};

// "host:port" of a proxy as libcurl is given it ("http://host:port").
std::string proxyHostPort(const std::string& curlProxy);
