#pragma once

// The proxy the system names for an address: on Linux the desktop's
// settings (a script included) and http_proxy, https_proxy and no_proxy; on
// Windows the user's Internet settings (manual, a configuration script,
// detection). Qt's requests follow it by themselves; libcurl's are given
// this one reading, so that every request of the program takes the same
// way. Loopback addresses are never sent through a proxy.

#include <optional>
#include <string>

// As libcurl writes it: "http://host:port", "socks5h://host:port", or ""
// for a direct connection; nullopt for an address Qt cannot read.
std::optional<std::string> systemProxyFor(const std::string& address);
