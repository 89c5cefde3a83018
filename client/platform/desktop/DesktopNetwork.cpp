/*
 * Decides from local facts alone whether the account server can be reached, without sending
 * anything. IsUsable takes the host out of the server's address and asks IsThisMachine about it; a
 * server on this machine is usable even with every interface down. Otherwise it looks for an
 * interface that is up, is not loopback and has an address. The interface list and host name are
 * passed in, so the rules themselves do not query the system.
 */
#include "client/platform/desktop/DesktopNetwork.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace
{
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Numeric address in one canonical spelling, so "::0001" and "::1" compare equal; empty when not numeric.
std::string CanonicalAddress(std::string_view text)
{
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string host(text);
    std::array<char, INET6_ADDRSTRLEN> buffer{};
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return ::inet_ntop(AF_INET, &v4, buffer.data(), buffer.size()) ? std::string(buffer.data()) : "";
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return ::inet_ntop(AF_INET6, &v6, buffer.data(), buffer.size()) ? std::string(buffer.data()) : "";
    return "";
}

bool IsLoopbackAddress(std::string_view text)
{
    const std::string host(text);
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
    {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            return v6.s6_addr[12] == 127;
    }
    return false;
}
} // namespace

namespace DesktopNetwork
{
#ifdef __EMSCRIPTEN__
// A web page sees no interfaces, only whether the browser is online: that is its one interface.
std::vector<InterfaceAddress> ListInterfaces()
{
    const bool online = EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
    return {InterfaceAddress{.name = "browser", .address = "browser", .up = online, .loopback = false}};
}

std::string LocalHostName()
{
    return "";
}
#else
std::vector<InterfaceAddress> ListInterfaces()
{
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* it = list; it; it = it->ifa_next)
    {
        // An interface may come without an address, and other address families have no numeric
        // form to use here.
        if (!it->ifa_addr || (it->ifa_addr->sa_family != AF_INET && it->ifa_addr->sa_family != AF_INET6))
            continue;
        std::array<char, INET6_ADDRSTRLEN> buffer{};
        const void* raw =
            it->ifa_addr->sa_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr)
                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(it->ifa_addr)->sin6_addr);
        if (!::inet_ntop(it->ifa_addr->sa_family, raw, buffer.data(), buffer.size()))
            continue;
        InterfaceAddress entry;
        entry.name = it->ifa_name ? it->ifa_name : "";
        // Copied into the entry's own string, since the buffer ends with this round and the list
        // is freed before the return.
        entry.address = buffer.data();
        // Both flags are needed: an interface that is switched on but not running counts as down.
        entry.up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING);
        entry.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        result.push_back(std::move(entry));
    }
    ::freeifaddrs(list);
    return result;
}

std::string LocalHostName()
{
    std::array<char, 256> buffer{};
    // The last byte is held back and stays zero, so a name that fills the buffer still ends.
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0)
        return "";
    return buffer.data();
}
#endif

std::string HostOfUrl(std::string_view url)
{
    std::string_view rest = url;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // Bracketed addresses are handled before the port is cut, as an IPv6 address has colons of its
    // own. A missing closing bracket gives no host.
    if (!rest.empty() && rest.front() == '[')
    {
        const std::size_t close = rest.find(']');
        return close == std::string_view::npos ? "" : std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

bool IsThisMachine(std::string_view host, const std::vector<InterfaceAddress>& interfaces,
                   std::string_view localHostName)
{
    if (host.empty())
        return false;
    const std::string name = Lower(host);
    if (name == "localhost" || name.ends_with(".localhost") || IsLoopbackAddress(name))
        return true;
    if (!localHostName.empty() && name == Lower(localHostName))
        return true;
    // No name lookup is made: a name that merely resolves to this machine is not recognised and
    // ends here.
    const std::string numeric = CanonicalAddress(name);
    if (numeric.empty())
        return false;
    // Interfaces that are down count too. An interface address that is not numeric, such as
    // "browser", turns empty and cannot equal the numeric host.
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [&](const InterfaceAddress& a) { return CanonicalAddress(a.address) == numeric; });
}

bool IsUsable(std::string_view accountUrl, const std::vector<InterfaceAddress>& interfaces,
              std::string_view localHostName)
{
    if (IsThisMachine(HostOfUrl(accountUrl), interfaces, localHostName))
        return true;
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [](const InterfaceAddress& a) { return a.up && !a.loopback && !a.address.empty(); });
}
} // namespace DesktopNetwork
