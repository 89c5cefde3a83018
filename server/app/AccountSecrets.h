#pragma once

#include <string>
#include <string_view>

namespace pv::server
{

/// The per-account secrets that sign commands: each login issues a fresh random one, the client sends it
/// back with every command that acts for the account, and the store keeps only its SHA-256 hash, so a
/// stolen database lets nobody act for an account.
class AccountSecrets
{
public:
    /// A new secret: 32 bytes from the kernel's random source as 64 lower-case hexadecimal digits. Throws
    /// std::runtime_error when no random bytes can be had.
    static std::string Generate();
    /// The hash under which a secret is stored: SHA-256 as 64 lower-case hexadecimal digits.
    static std::string Hash(std::string_view secret);

    static constexpr std::size_t kSecretBytes = 32;
};

} // namespace pv::server
