/*
 * Computes a script's SHA-1 once, at construction, over the same text that SCRIPT LOAD later
 * sends, so both sides arrive at the same name.
 */
#include "server/redis/RedisScript.h"

#include <array>
#include <openssl/evp.h>
#include <stdexcept>

namespace pv::server
{

RedisScript::RedisScript(std::string source) : m_source(std::move(source))
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(m_source.data(), m_source.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("SHA-1 failed");
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < size; ++i)
    {
        // High half first: byte 0xA7 becomes "a7", and 20 bytes give 40 digits.
        m_sha.push_back(kDigits[digest[i] >> 4]);
        m_sha.push_back(kDigits[digest[i] & 15]);
    }
}

} // namespace pv::server
