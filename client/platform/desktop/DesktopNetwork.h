#pragma once
// Whether a network connection is usable now, judged from this machine: the account server runs here (its
// host is a loopback name or address, this machine's name or one of its interface addresses), or a network
// interface other than loopback is up and has an address. A web page has one interface, "browser", up while
// the browser is online.

#include <string>
#include <string_view>
#include <vector>

namespace DesktopNetwork
{
/// One address of one network interface.
struct InterfaceAddress
{
    std::string name;    ///< interface name, e.g. "eth0"
    std::string address; ///< numeric IPv4 or IPv6 address
    bool up = false;     ///< administratively up and running
    bool loopback = false;
};

/// The IPv4 and IPv6 addresses of this machine's interfaces (getifaddrs); empty when it fails.
std::vector<InterfaceAddress> ListInterfaces();

/// This machine's host name; empty when unknown.
std::string LocalHostName();

/// Host of an address such as "http://127.0.0.1:8080/path" or "https://[::1]/x" ("127.0.0.1", "::1");
/// empty when there is none.
std::string HostOfUrl(std::string_view url);

/// Whether host names this machine.
bool IsThisMachine(std::string_view host, const std::vector<InterfaceAddress>& interfaces,
                   std::string_view localHostName);

/// The usability rule above, for the account server address accountUrl.
bool IsUsable(std::string_view accountUrl, const std::vector<InterfaceAddress>& interfaces,
              std::string_view localHostName);
} // namespace DesktopNetwork
