/*
 * Creates login secrets and the hashes they are stored under, sharing one helper that turns bytes
 * into hexadecimal text. Neither function keeps state between calls.
 */
#include "server/app/AccountSecrets.h"

#include <array>
#include <cerrno>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/random.h>

namespace pv::server
{
namespace
{
std::string Hex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i)
    {
        // High half first: byte 0xA7 becomes 'a' then '7'.
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}
} // namespace

std::string AccountSecrets::Generate()
{
    std::array<unsigned char, kSecretBytes> bytes{};
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so each round continues behind those
    // already filled. A call interrupted by a signal is repeated; other failures throw, so a
    // partly zero buffer never becomes a secret.
    while (filled < bytes.size())
    {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw std::runtime_error("no random bytes for an account secret");
        filled += static_cast<std::size_t>(got);
    }
    return Hex(bytes.data(), bytes.size());
}

std::string AccountSecrets::Hash(std::string_view secret)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(secret.data(), secret.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest.data(), size);
}

} // namespace pv::server
