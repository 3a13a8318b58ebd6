#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// Limits of one fetch. The platform defaults of the HTTP stack we stand in
// for are very long; these are sane ones: give up on a host that does not
// answer within the connect time, and on a transfer that sends nothing for
// the stall time.
struct FetchTimeouts
{
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds stall{30000};
    // The most bytes the caller takes; a longer body fails (empty text), so
    // that a hostile server cannot fill the memory. 0: no limit.
    std::size_t maxBytes = 0;
    // The whole fetch, however the server trickles (0: no limit), and a flag
    // that ends it early (the program is closing). Both give empty text.
    std::chrono::milliseconds total{0};
    const std::atomic<bool>* abort = nullptr;
    // The proxy the system names for the address, as libcurl writes it (""
    // for none); nullopt leaves it to libcurl's reading of the environment.
    std::optional<std::string> proxy = std::nullopt;
    // The login that proxy asked for, if it did (never logged or written).
    std::string proxyUser = {};
    std::string proxyPassword = {};
    // Set when the proxy asked for a login it was not given (407).
    bool* proxyRefused = nullptr;
};

// Called between blocks of the body, so that a caller on the user-interface
// thread can keep its windows painting.
using EventPump = void (*)();

// HTTP GET of address, always from the server, never from a cache. Every
// "\" in the address becomes "/" first. One attempt; the status is not
// examined, so an error page's body comes back like any other. Returns the
// body up to its first zero byte; the bytes read so far when the transfer
// breaks off; empty text when nothing could be fetched. Only http and https
// addresses are fetched (also across redirects).
std::string fetchText(std::string address, const FetchTimeouts& timeouts = {},
                      EventPump pumpEvents = nullptr);
